#include "net/blocklist_service.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vorna::net {
namespace {

constexpr std::uint32_t kLongestKept = 86400;  // a day, whatever the record says
constexpr std::size_t kCacheLimit = 20000;
constexpr const char* kCachedMark = " (cached)";
constexpr const char* kSetAsideMark = " (list set aside: it lists 127.0.0.1)";

// How long an answer is kept: an address for its time to live (a day at most), the two
// answers that say the name is not listed for five minutes, anything else not at all. A
// refusal says nothing of the name: the list may answer once the pause is over.
std::chrono::seconds lifeOf(const dns::Answer& answer) {
  if (analysis::refusalOf(answer)) return std::chrono::seconds(0);
  switch (answer.kind) {
    case dns::AnswerKind::Address: return std::chrono::seconds(std::min(answer.ttl, kLongestKept));
    case dns::AnswerKind::NameError:
    case dns::AnswerKind::NoRecord: return kNegativeAnswerLife;
    default: return std::chrono::seconds(0);
  }
}

}  // namespace

// One message's analysis: its own order of answers and its own guard view, over the
// zones that were not set aside when it came.
struct BlocklistService::Analysis {
  std::shared_ptr<const std::string> message;
  analysis::BlocklistOrder order;
  std::vector<bool> builtIn;  // per zone of the order: one of the sixteen
  std::optional<std::size_t> blockedAddress;  // index of the first address in an IP block
  std::vector<std::optional<std::pair<dns::Answer, bool>>> answers;  // answer, cached
  std::vector<std::optional<bool>> setAside;  // per zone of the order: its guard's word
  VerdictHandler done;
  std::optional<analysis::ContentMatches> content;
  bool finished = false;

  analysis::Verdict contentVerdict() const {
    return content ? analysis::contentVerdict(*content) : analysis::contentVerdict(*message);
  }

  Analysis(std::shared_ptr<const std::string> text, std::vector<std::string> addresses, std::vector<std::string> zones,
           std::optional<std::size_t> blocked, VerdictHandler handler)
      : message(std::move(text)), order(std::move(addresses), std::move(zones)), blockedAddress(blocked),
        done(std::move(handler)) {
    for (std::size_t z = 0; z < order.zoneCount(); ++z) builtIn.push_back(analysis::isBuiltInZone(order.zoneOf(z)));
    answers.resize(order.lookupCount());
    setAside.resize(order.zoneCount());
  }
};

BlocklistService::BlocklistService(asio::io_context& io, DnsClient& dns, RowSink rows, const clock::SteadyClock& clock,
                                   const clock::Clock& wall)
    : io_(io), dns_(dns), clock_(clock), wall_(wall), rows_(std::move(rows)), alive_(std::make_shared<bool>(true)),
      refillTimer_(io) {}

BlocklistService::~BlocklistService() { *alive_ = false; }

void BlocklistService::setServer(std::string server, std::uint16_t port) {
  server_ = std::move(server);
  port_ = port;
}

analysis::BlocklistHealth BlocklistService::health() const {
  const auto now = clock_.now();
  analysis::BlocklistHealth health{wall_.localNow(), {}};
  for (const auto& zone : zones_) health.zones.push_back(book_.health(zone, now, health.takenAt));
  return health;
}

void BlocklistService::tell(const std::string& zone) {
  if (!notices_) return;
  const auto at = wall_.localNow();
  notices_({at, book_.health(zone, clock_.now(), at)});
}

void BlocklistService::analyse(std::shared_ptr<const std::string> messageText,
                                      std::vector<std::string> safeAddresses, VerdictHandler done,
                                      std::optional<analysis::ContentMatches> content) {
  if (const auto decided = decideOrStart(std::move(messageText), std::move(safeAddresses), done, std::move(content))) {
    asio::post(io_, [done = std::move(done), verdict = *decided] { done(verdict); });
  }
}

std::optional<analysis::Verdict> BlocklistService::decideOrStart(std::shared_ptr<const std::string> messageText,
                                                                 std::vector<std::string> safeAddresses,
                                                                 const VerdictHandler& done,
                                                                 std::optional<analysis::ContentMatches> content) {
  auto examined = analysis::examineHeader(*messageText, safeAddresses);
  if (examined.decided) return *examined.decided;
  // Only the addresses up to the first one in an IP block can matter: that one decides
  // once its own lists have passed.
  std::optional<std::size_t> blocked;
  for (std::size_t i = 0; i < examined.addresses.size(); ++i) {
    if (analysis::inBlockedRange(examined.addresses[i])) {
      blocked = i;
      examined.addresses.resize(i + 1);
      break;
    }
  }
  // A zone set aside is not asked, and has no rows: it was told once when set aside.
  std::vector<std::string> asked;
  const auto now = clock_.now();
  for (const auto& zone : zones_) {
    if (!book_.isSetAside(zone, now)) asked.push_back(zone);
  }
  auto job = std::make_shared<Analysis>(std::move(messageText), std::move(examined.addresses), std::move(asked),
                                        blocked, done);
  job->content = std::move(content);

  if (job->order.decided()) {  // no address to look up, or no zone to ask
    job->finished = true;
    return lastSteps(*job);
  }
  const auto zoneCount = job->order.zoneCount();
  for (std::size_t z = 0; z < zoneCount; ++z) {
    // A guard's word known already is taken now: no answer has come yet that it could
    // settle, and a post per zone and message is two wineserver requests under Wine.
    if (const auto known = freshGuard(job->order.zoneOf(z))) {
      job->setAside[z] = *known;
      continue;
    }
    whenGuarded(job->order.zoneOf(z), [this, job, z, zoneCount](bool setAside) {
      job->setAside[z] = setAside;
      for (std::size_t lookup = z; lookup < job->order.lookupCount(); lookup += zoneCount) settle(*job, lookup);
    });
  }
  const std::weak_ptr<Analysis> weak = job;
  for (std::size_t lookup = 0; lookup < job->order.lookupCount(); ++lookup) {
    resolve(
        job->order.queryNameOf(lookup), job->order.zoneOf(lookup), false,
        [this, job, lookup](const dns::Answer& answer, bool cached) {
          job->answers[lookup] = std::make_pair(answer, cached);
          settle(*job, lookup);
        },
        [weak] {
          const auto wanting = weak.lock();
          return wanting && !wanting->finished;
        });
  }
  return std::nullopt;
}

// A lookup whose answer and list guard are both known takes its place in the order;
// the rows that become due are shown, and the verdict is given once the order decides.
void BlocklistService::settle(Analysis& job, std::size_t lookup) {
  if (job.finished || !job.answers[lookup]) return;
  const auto z = job.order.listOf(lookup);
  if (!job.setAside[z]) return;
  const auto& [answer, cached] = *job.answers[lookup];
  const bool setAside = *job.setAside[z];
  analysis::LookupOutcome outcome;
  outcome.listed = !setAside && analysis::listsAddress(answer, job.builtIn[z]);
  outcome.shown = dns::answerRowText(answer) + (cached ? kCachedMark : "") + (setAside ? kSetAsideMark : "") +
                  (outcome.listed ? " (listed by " + job.order.zoneOf(lookup) + ")" : "");
  if (outcome.shown.starts_with(' ')) outcome.shown.erase(0, 1);  // no answer, only a mark
  for (const auto& row : job.order.record(lookup, std::move(outcome))) rows_(row);
  if (!job.order.decided()) return;
  job.finished = true;
  if (const auto listed = job.order.listedAddress()) return job.done(*analysis::addressVerdict(*listed, true));
  if (job.blockedAddress) return job.done(analysis::Verdict{true, std::string(analysis::kBlockList)});
  finish(job);
}

// Past every address: the content rules, then what the user taught.
void BlocklistService::finish(Analysis& job) {
  job.finished = true;
  job.done(lastSteps(job));
}

analysis::Verdict BlocklistService::lastSteps(const Analysis& job) const {
  return analysis::lastSteps(job.contentVerdict(), *job.message, learned_.get());
}

void BlocklistService::resolve(const std::string& queryName, const std::string& zone, bool check,
                               AnswerHandler handler, std::function<bool()> wanted) {
  if (const auto hit = cache_.find(queryName); hit != cache_.end()) {
    if (hit->second.expires > clock_.now()) {
      asio::post(io_, [handler = std::move(handler), answer = hit->second.answer] { handler(answer, true); });
      return;
    }
    cache_.erase(hit);
  }
  auto& asking = inFlight_[queryName];
  asking.waiters.push_back({std::move(handler), std::move(wanted)});
  if (asking.waiters.size() > 1) return;  // already asked
  asking.zone = zone;
  asking.check = check;
  queued_.push_back(queryName);
  pump();
}

// Starts queued lookups while the window has room. One whose every asker has its
// verdict already (a listing decided first) is not sent at all. Nor is one of a list set
// aside as silent while it waited (its lookups ahead of it ran out of time): it would
// only wait as long again for the same silence, which its askers take at once.
void BlocklistService::pump() {
  while (running_ < kLookupWindow && !queued_.empty()) {
    const auto queryName = std::move(queued_.front());
    queued_.pop_front();
    auto& asking = inFlight_[queryName];
    if (std::none_of(asking.waiters.begin(), asking.waiters.end(), [](const Waiter& w) { return w.wanted(); })) {
      inFlight_.erase(queryName);
      continue;
    }
    if (!asking.check && book_.isSilent(asking.zone, clock_.now())) {
      const auto waiters = std::exchange(asking.waiters, {});
      inFlight_.erase(queryName);
      for (const auto& waiter : waiters) waiter.handler(dns::Answer::silence(), false);
      continue;
    }
    startLookup(queryName);
  }
}

void BlocklistService::startLookup(const std::string& queryName) {
  ++running_;
  ++lookupsSent_;
  dns_.lookup(server_, port_, queryName, limit_, [this, alive = alive_, queryName](const dns::Answer& answer) {
    if (!*alive) return;
    --running_;
    remember(queryName, answer);
    auto asking = std::move(inFlight_[queryName]);
    inFlight_.erase(queryName);
    // A check is noted by its guard, which knows when it is made again.
    if (!asking.check) {
      const bool listed = analysis::listsAddress(answer, analysis::isBuiltInZone(asking.zone));
      if (book_.noteLookup(asking.zone, answer, listed, clock_.now())) tell(asking.zone);
    }
    for (auto& waiter : asking.waiters) waiter.handler(answer, false);
    // The lookups sent together run out of time together, each a moment after the one
    // before: the queue moves on once they all have, so no lookup goes to a list that
    // the next of them sets aside.
    if (answer.kind == dns::AnswerKind::Silence) return pumpAfterTimeLimits();
    pump();
  });
}

void BlocklistService::pumpAfterTimeLimits() {
  if (refillWaiting_) return;
  refillWaiting_ = true;
  refillTimer_.expires_after(kTimeLimitsTogether);
  refillTimer_.async_wait([this, alive = alive_](std::error_code) {
    if (!*alive) return;
    refillWaiting_ = false;
    pump();
  });
}

void BlocklistService::remember(const std::string& queryName, const dns::Answer& answer) {
  const auto life = lifeOf(answer);
  if (life.count() == 0) return;
  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_[queryName] = {answer, clock_.now() + life};
}

std::optional<bool> BlocklistService::freshGuard(const std::string& zone) const {
  const auto found = guards_.find(analysis::zoneKey(zone));
  if (found == guards_.end()) return std::nullopt;
  const auto& guard = found->second;
  if (guard.state != Guard::State::Known || clock_.now() - guard.checkedAt >= kGuardLife) return std::nullopt;
  return guard.setAside;
}

void BlocklistService::whenGuarded(const std::string& zone, std::function<void(bool setAside)> handler) {
  auto& guard = guards_[analysis::zoneKey(zone)];
  const bool fresh = guard.state == Guard::State::Known && clock_.now() - guard.checkedAt < kGuardLife;
  if (fresh) {
    asio::post(io_, [handler = std::move(handler), setAside = guard.setAside] { handler(setAside); });
    return;
  }
  guard.waiting.push_back(std::move(handler));
  if (guard.state == Guard::State::Checking) return;
  guard.state = Guard::State::Checking;
  // Asked like any other name: through the window, and from the cache while its answer
  // lives (a list that lists 127.0.0.1 stays set aside for that answer's time to live).
  resolve(analysis::guardQueryName(std::string_view(zone)), zone, true, [this, zone](const dns::Answer& answer, bool) {
    auto& checked = guards_[analysis::zoneKey(zone)];
    const auto now = clock_.now();
    checked.state = Guard::State::Known;
    checked.setAside = analysis::listsAddress(answer, analysis::isBuiltInZone(zone));
    checked.checkedAt = now;
    // A list that leaves even this check unanswered is not waited for by later messages.
    if (book_.noteCheck(zone, answer, checked.setAside, now, now + kGuardLife)) tell(zone);
    auto waiting = std::move(checked.waiting);
    checked.waiting.clear();
    for (auto& wake : waiting) wake(checked.setAside);
  });
}

}  // namespace vorna::net
