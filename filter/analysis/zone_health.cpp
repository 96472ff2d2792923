/*
 * Each zone's record is found under its lower-case key and created on first note. noteLookup and
 * noteCheck route an answer: silence counts toward or sets Silent, a Failure changes nothing, and
 * a refusal sets Refusing. Anything else stamps lastAnswer and returns the zone to Answering once
 * its pause has passed. Their boolean comes from setAside: true only when the state or refusal
 * code changed.
 */
#include "analysis/zone_health.h"

#include "analysis/blocklists.h"

namespace vorna::analysis {
namespace {

// Whether the answer says something about the address asked (a reply from the list).
bool answersTheName(const dns::Answer& answer) {
  return answer.kind == dns::AnswerKind::Address || answer.kind == dns::AnswerKind::NameError ||
         answer.kind == dns::AnswerKind::NoRecord;
}

}  // namespace

// operator[] creates a default NotAsked record for a zone not seen before.
ZoneHealthBook::Record& ZoneHealthBook::recordOf(const std::string& zone) { return records_[zoneKey(zone)]; }

const ZoneHealthBook::Record* ZoneHealthBook::find(const std::string& zone) const {
  const auto found = records_.find(zoneKey(zone));
  return found == records_.end() ? nullptr : &found->second;
}

bool ZoneHealthBook::setAside(Record& record, ZoneState state, time_point until, std::optional<dns::Ipv4> refusal) {
  // Extending a pause in the same state with the same code is not news, so a zone going silent
  // again reports nothing.
  const bool news = record.state != state || record.refusal != refusal;
  record.state = state;
  record.refusal = refusal;
  record.asideUntil = until;
  return news;
}

void ZoneHealthBook::answering(Record& record, time_point now) {
  // While the pause runs the state stays, so a late answer to a lookup sent earlier does not end
  // it.
  if (now < record.asideUntil) return;
  record.state = ZoneState::Answering;
  record.refusal.reset();
}

bool ZoneHealthBook::noteSilence(Record& record, time_point now) {
  // The third silence in a row sets the zone aside and resets the count, so three more are needed
  // before it is set aside again.
  if (++record.unansweredInARow < kSilentLookupsToSetAside) return false;
  record.unansweredInARow = 0;
  return setAside(record, ZoneState::Silent, now + kSilentListPause);
}

bool ZoneHealthBook::noteRefusal(Record& record, const dns::Answer& answer, time_point now) {
  record.lastAnswer = now;
  return setAside(record, ZoneState::Refusing, now + kRefusingListPause, refusalOf(answer));
}

bool ZoneHealthBook::noteLookup(const std::string& zone, const dns::Answer& answer, bool listed, time_point now) {
  auto& record = recordOf(zone);
  if (answer.saysNothing()) return noteSilence(record, now);
  // Any reply, even a Failure, breaks the run of silences.
  record.unansweredInARow = 0;
  if (answer.kind == dns::AnswerKind::Failure) return false;  // the socket's or the server's, not the list's
  if (refusalOf(answer)) return noteRefusal(record, answer, now);
  record.lastAnswer = now;
  if (answersTheName(answer)) {
    ++record.answered;
    // Only replies about the name (an address, no such name, no record) are counted, whether the
    // zone is set aside or not.
    record.listed += listed ? 1 : 0;
  }
  answering(record, now);
  return false;
}

bool ZoneHealthBook::noteCheck(const std::string& zone, const dns::Answer& answer, bool listsIt, time_point now,
                               time_point recheck) {
  auto& record = recordOf(zone);
  record.unansweredInARow = 0;
  // Even its check unanswered: no later message waits for it.
  if (answer.saysNothing()) return setAside(record, ZoneState::Silent, now + kSilentListPause);
  if (answer.kind == dns::AnswerKind::Failure) return false;
  if (refusalOf(answer)) return noteRefusal(record, answer, now);
  record.lastAnswer = now;
  if (listsIt) return setAside(record, ZoneState::ListsEverything, recheck);
  // A list that stops listing everything is trusted again at once.
  if (record.state == ZoneState::ListsEverything) record.asideUntil = now;
  answering(record, now);
  return false;
}

bool ZoneHealthBook::isSetAside(const std::string& zone, time_point now) const {
  const auto* record = find(zone);
  // A zone never noted is not set aside.
  return record && now < record->asideUntil;
}

bool ZoneHealthBook::isSilent(const std::string& zone, time_point now) const {
  const auto* record = find(zone);
  return record && record->state == ZoneState::Silent && now < record->asideUntil;
}

ZoneHealth ZoneHealthBook::health(const std::string& zone, time_point now, const clock::LocalTime& wallNow) const {
  ZoneHealth health;
  health.zone = zone;
  const auto* record = find(zone);
  if (!record) return health;
  const auto at = [&](time_point when) {
    // Steady times are mapped to wall time by their offset from now, in whole seconds.
    return clock::addSeconds(wallNow, std::chrono::duration_cast<std::chrono::seconds>(when - now).count());
  };
  health.state = record->state;
  health.answered = record->answered;
  health.listed = record->listed;
  health.refusal = record->refusal;
  // A pause that is already over is not shown.
  if (now < record->asideUntil) health.asideUntil = at(record->asideUntil);
  if (record->lastAnswer) health.lastAnswer = at(*record->lastAnswer);
  return health;
}

}  // namespace vorna::analysis
