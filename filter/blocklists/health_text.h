#pragma once
// A zone's health as the views show it, in the language given:
// "answering: lists 3% of addresses (12 of 400)", "refusing queries (127.255.255.254),
// set aside until 15:02", "not asked yet", ...
#include <cstdint>
#include <string>

#include "analysis/zone_health.h"
#include "clock/clock.h"
#include "language/texts.h"

namespace vorna::blocklists {

// The share listed as a whole percentage: "3", "<1" for a share that rounds to 0.
std::string sharePercent(std::uint64_t listed, std::uint64_t answered);

// "hh:nn" (or "hh:nn:ss"), with "yyyy/mm/dd " before it when it is not on the day of
// `today`.
std::string timeText(const clock::LocalTime& time, const clock::LocalTime& today, bool seconds);

// The health column; takenAt is when the health was taken.
std::string healthText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt, language::Language language);

// The last-answer column: its time, or nothing when the zone has never answered.
std::string lastAnswerText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt);

}  // namespace vorna::blocklists
