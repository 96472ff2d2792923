#pragma once
// The header analysis on the engine: the blocklist lookups of a message run together
// (through a bounded window), their answers are put back in the one-after-another order
// (BlocklistOrder), and the verdict completes asynchronously; nothing blocks the engine.
//
// Shared by every analysis, on the engine thread only:
//  - the zone list (the sixteen built-in zones until told otherwise); a change applies
//    from the next message on;
//  - a cache of answers by query name: listings for their time to live, no such name
//    and no address record for five minutes; rows of cached answers say so;
//  - one lookup per query name in flight, whoever asks;
//  - the dead-list guard: before a list is trusted, and again every hour, it is asked
//    for 127.0.0.1, which a working list never lists (RFC 5782 5). A list that lists it
//    is set aside until the next check: its answers count as not listed and its rows
//    say so;
//  - each zone's health (analysis::ZoneHealthBook): a zone that keeps silent, refuses
//    queries or lists everything is set aside for a while and not asked by the messages
//    that come meanwhile; the moment it is set aside is told once (setZoneNotices).
// Everything else belongs to one analysis, so two messages analysed at once never share
// their verdicts or rows.
#include <asio.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/blocklist_order.h"
#include "analysis/learned_step.h"
#include "analysis/verdict.h"
#include "analysis/zone_health.h"
#include "clock/clock.h"
#include "clock/steady_clock.h"
#include "net/dns_client.h"

namespace vorna::net {

inline constexpr std::chrono::milliseconds kBlocklistTimeLimit{3000};
inline constexpr std::chrono::seconds kNegativeAnswerLife{300};
inline constexpr std::chrono::seconds kGuardLife{3600};
// Lookups in flight at once, whatever the number of sessions. All go to one DNS server,
// which drops what its receive buffer cannot hold (256 at once lost some at a server of
// default buffers), and a dropped query costs a resend a second later.
inline constexpr std::size_t kLookupWindow = 64;
// Lookups sent within this of each other are taken to run out of time together.
inline constexpr std::chrono::milliseconds kTimeLimitsTogether{20};

class BlocklistService {
 public:
  using RowSink = std::function<void(const analysis::BlocklistRow& row)>;
  using VerdictHandler = std::function<void(const analysis::Verdict& verdict)>;
  using ZoneNotice = std::function<void(const analysis::ZoneSetAside& setAside)>;

  // The steady clock times the cache, the guard and the pauses (tests pass one they move
  // by hand); the wall clock dates the health the views show.
  BlocklistService(asio::io_context& io, DnsClient& dns, RowSink rows,
                   const clock::SteadyClock& clock = clock::realSteadyClock(),
                   const clock::Clock& wall = clock::systemClock());
  ~BlocklistService();

  // The DNS server the lookups go to (DNSServer, port 53 outside tests).
  void setServer(std::string server, std::uint16_t port = 53);
  void setTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }
  // What the user taught: the last step of every later verdict (none: the fixed rules alone).
  void setLearnedJudge(std::shared_ptr<const analysis::LearnedJudge> judge) { learned_ = std::move(judge); }
  // The zones asked, in order, from the next message on.
  void setZones(std::vector<std::string> zones) { zones_ = std::move(zones); }
  const std::vector<std::string>& zones() const { return zones_; }
  // Called once each time a zone is set aside (silent, refusing, listing everything).
  void setZoneNotices(ZoneNotice notice) { notices_ = std::move(notice); }
  // How each zone of the list is doing now.
  analysis::BlocklistHealth health() const;

  // Analyses one message and calls done with the verdict on the engine thread. The text
  // is shared, not copied: a held message may be large.
  // `content` may carry the content rules' findings, scanned while the message arrived.
  void analyse(std::shared_ptr<const std::string> messageText, std::vector<std::string> safeAddresses,
                      VerdictHandler done, std::optional<analysis::ContentMatches> content = std::nullopt);
  // The same, with the verdict returned at once when no lookup is needed (a safe sender,
  // no address to look up, no zone to ask): done is then never called. Otherwise nothing
  // is returned and done is called later, as by analyse.
  std::optional<analysis::Verdict> decideOrStart(std::shared_ptr<const std::string> messageText,
                                                 std::vector<std::string> safeAddresses, const VerdictHandler& done,
                                                 std::optional<analysis::ContentMatches> content = std::nullopt);
  void analyse(std::string messageText, std::vector<std::string> safeAddresses, VerdictHandler done) {
    analyse(std::make_shared<const std::string>(std::move(messageText)), std::move(safeAddresses),
                   std::move(done));
  }

  // Lookups sent since creation (cache hits and joined lookups are not counted).
  std::size_t lookupsSent() const { return lookupsSent_; }

 private:
  struct Analysis;
  // A zone's 127.0.0.1 check: not made yet, on its way, or known (with when).
  struct Guard {
    enum class State { Unknown, Checking, Known } state = State::Unknown;
    bool setAside = false;
    clock::SteadyClock::time_point checkedAt;
    std::vector<std::function<void(bool)>> waiting;
  };
  struct CacheEntry {
    dns::Answer answer;
    clock::SteadyClock::time_point expires;
  };
  using AnswerHandler = std::function<void(const dns::Answer& answer, bool cached)>;
  struct Waiter {
    AnswerHandler handler;
    std::function<bool()> wanted;  // false once nobody needs the answer any more
  };
  // The askers of one query name, and what the name asks: an address of a zone, or the
  // zone's 127.0.0.1 check.
  struct InFlight {
    std::string zone;
    bool check = false;
    std::vector<Waiter> waiters;
  };

  void settle(Analysis& job, std::size_t lookup);
  void finish(Analysis& job);
  analysis::Verdict lastSteps(const Analysis& job) const;
  void resolve(const std::string& queryName, const std::string& zone, bool check, AnswerHandler handler,
               std::function<bool()> wanted = [] { return true; });
  void startLookup(const std::string& queryName);
  void pump();
  void pumpAfterTimeLimits();
  void remember(const std::string& queryName, const dns::Answer& answer);
  // The zone's guard's word (set aside or not) while its check is fresh; nothing otherwise.
  std::optional<bool> freshGuard(const std::string& zone) const;
  void whenGuarded(const std::string& zone, std::function<void(bool setAside)> handler);
  void tell(const std::string& zone);

  asio::io_context& io_;
  DnsClient& dns_;
  const clock::SteadyClock& clock_;
  const clock::Clock& wall_;
  RowSink rows_;
  ZoneNotice notices_;
  std::string server_;
  std::uint16_t port_ = 53;
  std::chrono::milliseconds limit_ = kBlocklistTimeLimit;
  std::vector<std::string> zones_ = analysis::builtInZones();
  std::map<std::string, CacheEntry> cache_;
  std::map<std::string, InFlight> inFlight_;
  std::deque<std::string> queued_;
  std::size_t running_ = 0;
  std::size_t lookupsSent_ = 0;
  std::map<std::string, Guard> guards_;  // by zone name in lower case
  analysis::ZoneHealthBook book_;
  std::shared_ptr<const analysis::LearnedJudge> learned_;
  std::shared_ptr<bool> alive_;
  asio::steady_timer refillTimer_;  // the queue's pause after a time limit ran out
  bool refillWaiting_ = false;
};

}  // namespace vorna::net
