#pragma once
// The filter's engine, the same in both programs: one asio::io_context that owns the DNS
// client, the blocklist lookups, the POP3 proxy and the version check. The interface
// talks to it only by posting; what the engine reports comes back through the UiDispatch
// port. VORNA.exe runs it on a thread of its own; the headless program on its only one.
#include <asio.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/blocklist_order.h"
#include "activity/lamps.h"
#include "activity/socket_state.h"
#include "net/blocklist_notices.h"
#include "net/blocklist_service.h"
#include "net/dns_client.h"
#include "net/lamp_poster.h"
#include "net/pop3_proxy.h"
#include "net/verdict_poster.h"
#include "net/version_client.h"
#include "ports/ui_dispatch.h"
#include "settings/error_report.h"

namespace vorna::net {

// What the engine tells the interface; every call arrives on the UI side.
struct EngineEvents {
  std::function<void(activity::Lamp, activity::LampImage)> lamp = [](activity::Lamp, activity::LampImage) {};
  std::function<void(const analysis::BlocklistRow&)> blocklistRow = [](const analysis::BlocklistRow&) {};
  // Once each time a zone is set aside (silent, refusing, listing everything).
  std::function<void(const analysis::ZoneSetAside&)> zoneSetAside = [](const analysis::ZoneSetAside&) {};
  std::function<void()> resetTimerFired = [] {};
  std::function<void()> controlCommand = [] {};
  std::function<void()> endKeepingAccounts = [] {};
  // None: verdicts are not reported (nothing crosses to the UI side for them). They come
  // in groups, oldest first (VerdictPoster), before any later tagged note or fetch result.
  std::function<void(const std::vector<AccountVerdict>&)> verdicts;
  // None: tagged messages' notes and fetches' results are not reported.
  std::function<void(int account, const proxy::TaggedMessage&)> tagged;
  std::function<void(int account, const proxy::FetchReport&)> fetchEnded;
};

struct EngineSetup {
  settings::AccountTable accounts;
  std::vector<std::string> safeAddresses;
  std::string dnsServer;
  std::uint16_t dnsPort = 53;
  int portOffset = 0;  // moves every local port (tests)
  proxy::SessionLimits sessionLimits;
  std::string caFile = {};  // CAFile: extra trusted roots for TLS to the servers
  std::shared_ptr<const analysis::LearnedJudge> learned = {};  // what the user taught (none: nothing)
  std::vector<std::string> zones = analysis::builtInZones();    // the blocklists asked, in order
};

class Engine {
 public:
  // engineDialogs and errors are used on the engine's thread.
  Engine(UiDispatch& ui, Dialogs& engineDialogs, settings::ErrorReporter& errors);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Where the engine's reports go; set before start.
  void setEvents(EngineEvents events) { events_ = std::move(events); }

  // Opens the listeners, on the calling thread before the engine runs. A port that cannot
  // be opened comes back as the error; the engine serves what could be opened.
  std::optional<settings::ErrorInfo> start(const EngineSetup& setup);
  // The engine runs on a thread of its own from now on.
  void runOnOwnThread();
  // The engine runs on this thread until stop.
  void run();
  // The io_context, for work of the caller's on the engine's thread (file watches, signals).
  asio::io_context& context() { return io_; }

  // The listeners follow the account table; a port that cannot be opened is reported.
  void updateAccounts(const settings::AccountTable& accounts);
  // Later messages are judged with these safe addresses.
  void setSafeAddresses(std::vector<std::string> addresses);
  // Each message judged from now on, once released, on the engine's thread: the history's
  // recorder takes it there and returns at once. Set before start.
  void setRecorder(std::function<void(history::JudgedMessage)> judged) { proxy_->setJudgedMessages(std::move(judged)); }
  // Later messages are judged with what the user taught since (none: the fixed rules alone).
  void setLearnedJudge(std::shared_ptr<const analysis::LearnedJudge> judge);
  // Later messages are looked up in these zones, in this order.
  void setBlocklistZones(std::vector<std::string> zones);
  // How each zone is doing, handed to done on the UI side.
  void requestBlocklistHealth(std::function<void(const analysis::BlocklistHealth&)> done);
  // The version check on the engine; done gets the outcome on the UI side.
  void checkVersion(const VersionServer& server, const version::Request& request,
                    std::function<void(const version::CheckOutcome&)> done);
  void reset();  // ends every session (Pop3Proxy::endSessions)
  // The sockets' state codes, handed to done on the UI side.
  void requestSocketStates(std::function<void(const activity::SocketStates&)> done);
  // Ends the engine; the sockets close with it. From any thread; from another one it
  // waits for the engine's thread to end.
  void stop();

 private:
  void runReporting();

  UiDispatch& ui_;
  settings::ErrorReporter& errors_;  // used on the engine's thread
  EngineEvents events_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  LampPoster lamps_;  // at most about 20 lamp posts a second
  VerdictPoster verdicts_;
  BlocklistNotices blocklistNotices_;  // rows and set-aside zones, in order, many a post
  DnsClient dns_;
  BlocklistService blocklists_;
  std::unique_ptr<Pop3Proxy> proxy_;
  VersionClient versionClient_;
  std::thread thread_;
};

}  // namespace vorna::net
