#pragma once
// How each blocklist zone is doing, from the lookups the filter made, as a typed state
// that only the views turn into text; and the book that keeps it and decides which zones
// are set aside for a while:
//
//   NotAsked ──answer──> Answering <──answer once the pause is over──┐
//      │                   │                                          │
//      ├── 3 lookups in a row unanswered, or its check unanswered ──> Silent (10 minutes)
//      ├── an answer in 127.255.255.0/24 ──────────────────────────> Refusing (an hour)
//      └── its check lists 127.0.0.1 ──────────────────────────────> ListsEverything
//                                                   (until the check says otherwise)
//
// A zone set aside is not asked; an answer that comes while it is set aside (a lookup
// sent before) counts, but leaves the state as it is.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "clock/steady_clock.h"
#include "dns/answer.h"

namespace vorna::analysis {

// A list that lets this many lookups in a row go unanswered is not asked for a while.
inline constexpr int kSilentLookupsToSetAside = 3;
inline constexpr std::chrono::seconds kSilentListPause{600};
inline constexpr std::chrono::seconds kRefusingListPause{3600};

enum class ZoneState {
  NotAsked,         // no answer yet
  Answering,        // it answers
  Silent,           // it left lookups unanswered: set aside for a while
  ListsEverything,  // it lists 127.0.0.1, which no working list does: set aside
  Refusing,         // it answered with a refusal code: set aside for an hour
};

struct ZoneHealth {
  std::string zone;
  ZoneState state = ZoneState::NotAsked;
  std::uint64_t answered = 0;                  // addresses it answered for (its check aside)
  std::uint64_t listed = 0;                    // of those, the ones it listed
  std::optional<dns::Ipv4> refusal;            // Refusing: the code it answered
  std::optional<clock::LocalTime> asideUntil;  // while set aside: when it is asked again
  std::optional<clock::LocalTime> lastAnswer;  // when it last answered

  bool operator==(const ZoneHealth&) const = default;
};

// Every zone of the list, in its order, as it was at one moment.
struct BlocklistHealth {
  clock::LocalTime takenAt;
  std::vector<ZoneHealth> zones;

  bool operator==(const BlocklistHealth&) const = default;
};

// The moment a zone was set aside, told once: when, and its health then.
struct ZoneSetAside {
  clock::LocalTime at;
  ZoneHealth health;
};

class ZoneHealthBook {
 public:
  using time_point = clock::SteadyClock::time_point;

  // A lookup of an address came back with the answer (listed: whether it lists the
  // address). True when this set the zone aside where it was not set aside before for
  // the same reason: the moment to say so, once.
  bool noteLookup(const std::string& zone, const dns::Answer& answer, bool listed, time_point now);
  // The zone's 127.0.0.1 check came back (listsIt: whether the answer lists it); it is
  // checked again at recheck. True as for noteLookup.
  bool noteCheck(const std::string& zone, const dns::Answer& answer, bool listsIt, time_point now, time_point recheck);

  bool isSetAside(const std::string& zone, time_point now) const;
  // Set aside because it left lookups unanswered: what it would answer now is silence.
  bool isSilent(const std::string& zone, time_point now) const;
  // The zone's health now; wallNow is the local time at `now`.
  ZoneHealth health(const std::string& zone, time_point now, const clock::LocalTime& wallNow) const;

 private:
  struct Record {
    ZoneState state = ZoneState::NotAsked;
    std::uint64_t answered = 0;
    std::uint64_t listed = 0;
    std::optional<dns::Ipv4> refusal;
    int unansweredInARow = 0;
    time_point asideUntil{};
    std::optional<time_point> lastAnswer;
  };

  Record& recordOf(const std::string& zone);
  const Record* find(const std::string& zone) const;
  // Sets the zone aside until `until` in a state; true when that is news.
  static bool setAside(Record& record, ZoneState state, time_point until, std::optional<dns::Ipv4> refusal = {});
  static bool noteSilence(Record& record, time_point now);
  // An answer: the zone answers, unless it is still set aside.
  static void answering(Record& record, time_point now);
  static bool noteRefusal(Record& record, const dns::Answer& answer, time_point now);

  std::map<std::string, Record> records_;  // by zone name in lower case
};

}  // namespace vorna::analysis
