#pragma once
// A zone's health as the views show it, in the language of the texts given:
// "answering: lists 3% of addresses (12 of 400)", "refusing queries (127.255.255.254),
// set aside until 15:02", "not asked yet", ...
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/zone_health.h"
#include "clock/clock.h"

namespace vorna::blocklists {

namespace entries {
inline constexpr int kExit = 22;
inline constexpr int kAdd = 40;
inline constexpr int kRemove = 42;
inline constexpr int kNotWritten = 73;
inline constexpr int kTitle = 90;
inline constexpr int kHeader = 91;
inline constexpr int kUp = 92;
inline constexpr int kDown = 93;
inline constexpr int kRestoreDefaults = 94;
inline constexpr int kBadZoneName = 95;
inline constexpr int kAlreadyListed = 96;
inline constexpr int kListFull = 97;
inline constexpr int kAnsweringShare = 98;
inline constexpr int kSilent = 99;
inline constexpr int kListsEverything = 100;
inline constexpr int kRefusing = 101;
inline constexpr int kNotAsked = 102;
inline constexpr int kSetAsideUntil = 103;
inline constexpr int kAnswering = 104;
}  // namespace entries

using Texts = std::function<std::string(int entry)>;

// The share listed as a whole percentage: "3", "<1" for a share that rounds to 0.
std::string sharePercent(std::uint64_t listed, std::uint64_t answered);

// "hh:nn" (or "hh:nn:ss"), with "yyyy/mm/dd " before it when it is not on the day of
// `today`.
std::string timeText(const clock::LocalTime& time, const clock::LocalTime& today, bool seconds);

// The health column; takenAt is when the health was taken.
std::string healthText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt, const Texts& text);

// The last-answer column: its time, or nothing when the zone has never answered.
std::string lastAnswerText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt);

}  // namespace vorna::blocklists
