#include "net/blocklist_service.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vorna::net {
namespace {

constexpr std::uint32_t kLongestKept = 86400;  // a day, whatever the record says
constexpr std::size_t kCacheLimit = 20000;
constexpr const char* kCachedMark = " (cached)";
constexpr const char* kSetAsideMark = " (list set aside: it lists 127.0.0.1)";
constexpr const char* kSilentMark = " (list set aside: it does not answer)";

bool isNegative(const std::string& answer) { return answer == "Name Error" || answer == "Record Unavailable"; }

}  // namespace

struct BlocklistService::Guard {
  enum class State { Unknown, Checking, Known } state = State::Unknown;
  bool setAside = false;
  clock::SteadyClock::time_point checkedAt;
  std::vector<std::function<void(bool)>> waiting;
};

// One message's analysis: its own order of answers and its own guard view.
struct BlocklistService::Analysis {
  std::shared_ptr<const std::string> message;
  analysis::BlocklistOrder order;
  std::optional<std::size_t> blockedAddress;  // index of the first address in an IP block
  std::vector<std::optional<std::pair<std::string, bool>>> answers;  // answer text, cached
  std::array<std::optional<bool>, analysis::kBlocklistCount> setAside{};
  std::array<bool, analysis::kBlocklistCount> silent{};  // not asked: it did not answer lately
  VerdictHandler done;
  std::optional<analysis::ContentMatches> content;
  bool finished = false;

  analysis::Verdict contentVerdict() const {
    return content ? analysis::contentVerdict(*content) : analysis::contentVerdict(*message);
  }

  Analysis(std::shared_ptr<const std::string> text, std::vector<std::string> addresses, std::optional<std::size_t> blocked,
           VerdictHandler handler)
      : message(std::move(text)), order(std::move(addresses)), blockedAddress(blocked), done(std::move(handler)) {
    answers.resize(order.lookupCount());
  }
};

BlocklistService::BlocklistService(asio::io_context& io, DnsClient& dns, RowSink rows, const clock::SteadyClock& clock)
    : io_(io), dns_(dns), clock_(clock), rows_(std::move(rows)), alive_(std::make_shared<bool>(true)) {
  for (std::size_t i = 0; i < analysis::kBlocklistCount; ++i) guards_.push_back(std::make_unique<Guard>());
}

BlocklistService::~BlocklistService() { *alive_ = false; }

void BlocklistService::setServer(std::string server, std::uint16_t port) {
  server_ = std::move(server);
  port_ = port;
}

void BlocklistService::analyse(std::shared_ptr<const std::string> messageText,
                                      std::vector<std::string> safeAddresses, VerdictHandler done,
                                      std::optional<analysis::ContentMatches> content) {
  auto examined = analysis::examineHeader(*messageText, safeAddresses);
  if (examined.decided) {
    asio::post(io_, [done = std::move(done), verdict = *examined.decided] { done(verdict); });
    return;
  }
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
  auto job = std::make_shared<Analysis>(std::move(messageText), std::move(examined.addresses), blocked, std::move(done));
  job->content = content;

  if (job->order.decided()) {  // no address to look up
    asio::post(io_, [this, job] { finish(*job); });
    return;
  }
  for (std::size_t list = 0; list < analysis::kBlocklistCount; ++list) {
    job->silent[list] = silenced(list);
    if (job->silent[list]) {
      job->setAside[list] = false;
      continue;
    }
    whenGuarded(list, [this, job, list](bool setAside) {
      job->setAside[list] = setAside;
      for (std::size_t lookup = list; lookup < job->order.lookupCount(); lookup += analysis::kBlocklistCount) {
        settle(*job, lookup);
      }
    });
  }
  const std::weak_ptr<Analysis> weak = job;
  for (std::size_t lookup = 0; lookup < job->order.lookupCount(); ++lookup) {
    if (job->silent[job->order.listOf(lookup)]) {
      asio::post(io_, [this, job, lookup] {
        job->answers[lookup] = std::make_pair(std::string(), false);
        settle(*job, lookup);
      });
      continue;
    }
    resolve(
        job->order.queryNameOf(lookup),
        [this, job, lookup](const std::string& answer, bool cached) {
          job->answers[lookup] = std::make_pair(answer, cached);
          settle(*job, lookup);
        },
        [weak] {
          const auto wanting = weak.lock();
          return wanting && !wanting->finished;
        });
  }
}

// A lookup whose answer and list guard are both known takes its place in the order;
// the rows that become due are shown, and the verdict is given once the order decides.
void BlocklistService::settle(Analysis& job, std::size_t lookup) {
  if (job.finished || !job.answers[lookup]) return;
  const auto list = job.order.listOf(lookup);
  if (!job.setAside[list]) return;
  const auto& [answer, cached] = *job.answers[lookup];
  const bool setAside = *job.setAside[list];
  analysis::LookupOutcome outcome;
  outcome.shown = answer + (cached ? kCachedMark : "") + (setAside ? kSetAsideMark : "") +
                  (job.silent[list] ? kSilentMark : "");
  if (outcome.shown.starts_with(' ')) outcome.shown.erase(0, 1);  // a list not asked has no answer
  outcome.listed = !setAside && analysis::isListedAnswer(answer);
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
  job.done(analysis::lastSteps(job.contentVerdict(), *job.message, learned_.get()));
}

void BlocklistService::resolve(const std::string& queryName, AnswerHandler handler, std::function<bool()> wanted) {
  if (const auto hit = cache_.find(queryName); hit != cache_.end()) {
    if (hit->second.expires > clock_.now()) {
      asio::post(io_, [handler = std::move(handler), answer = hit->second.answer] { handler(answer, true); });
      return;
    }
    cache_.erase(hit);
  }
  auto& waiting = inFlight_[queryName];
  waiting.push_back({std::move(handler), std::move(wanted)});
  if (waiting.size() > 1) return;  // already asked
  queued_.push_back(queryName);
  pump();
}

// Starts queued lookups while the window has room. One whose every asker has its
// verdict already (a listing decided first) is not sent at all.
void BlocklistService::pump() {
  while (running_ < kLookupWindow && !queued_.empty()) {
    const auto queryName = std::move(queued_.front());
    queued_.pop_front();
    auto& waiting = inFlight_[queryName];
    if (std::none_of(waiting.begin(), waiting.end(), [](const Waiter& w) { return w.wanted(); })) {
      inFlight_.erase(queryName);
      continue;
    }
    startLookup(queryName);
  }
}

bool BlocklistService::silenced(std::size_t list) const { return clock_.now() < silence_[list].asideUntil; }

// Counts unanswered lookups in a row per list: a list that keeps silent would cost the
// whole time limit on every message, so it is not asked for a while.
void BlocklistService::noteSilence(const std::string& queryName, const std::string& answer) {
  // The longest zone the name ends with: ".dnsbl.sorbs.net" ends the SPEWS zones too.
  std::optional<std::size_t> list;
  for (std::size_t n = 0; n < analysis::kBlocklistCount; ++n) {
    const auto zone = analysis::kBlocklistZones[n];
    if (queryName.ends_with(zone) && (!list || zone.size() > analysis::kBlocklistZones[*list].size())) list = n;
  }
  if (!list) return;
  auto& quiet = silence_[*list];
  if (!answer.empty()) {
    quiet.inARow = 0;
  } else if (++quiet.inARow >= kSilentLookupsToSetAside) {
    setAsideAsSilent(*list);
  }
}

void BlocklistService::setAsideAsSilent(std::size_t list) {
  silence_[list].inARow = 0;
  silence_[list].asideUntil = clock_.now() + kSilentListPause;
}

void BlocklistService::startLookup(const std::string& queryName) {
  ++running_;
  ++lookupsSent_;
  dns_.lookup(server_, port_, queryName, limit_, [this, alive = alive_, queryName](const DnsResult& result) {
    if (!*alive) return;
    --running_;
    remember(queryName, result);
    noteSilence(queryName, result.answer);
    auto waiters = std::move(inFlight_[queryName]);
    inFlight_.erase(queryName);
    for (auto& waiter : waiters) waiter.handler(result.answer, false);
    pump();
  });
}

void BlocklistService::remember(const std::string& queryName, const DnsResult& result) {
  std::chrono::seconds life{0};
  if (result.answer.rfind("Address: ", 0) == 0) {
    life = std::chrono::seconds(std::min(result.ttl, kLongestKept));
  } else if (isNegative(result.answer)) {
    life = kNegativeAnswerLife;
  }
  if (life.count() == 0) return;
  if (cache_.size() >= kCacheLimit) cache_.clear();
  cache_[queryName] = {result.answer, clock_.now() + life};
}

void BlocklistService::whenGuarded(std::size_t list, std::function<void(bool setAside)> handler) {
  auto& guard = *guards_[list];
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
  resolve(analysis::guardQueryName(list), [this, list](const std::string& answer, bool) {
    auto& checked = *guards_[list];
    checked.state = Guard::State::Known;
    checked.setAside = analysis::isListedAnswer(answer);
    // A list that leaves even this check unanswered is not waited for by later messages.
    if (answer.empty()) setAsideAsSilent(list);
    checked.checkedAt = clock_.now();
    auto waiting = std::move(checked.waiting);
    checked.waiting.clear();
    for (auto& wake : waiting) wake(checked.setAside);
  });
}

}  // namespace vorna::net
