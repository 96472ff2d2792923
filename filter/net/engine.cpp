/*
 * Builds the engine's parts on one io_context and wires the proxy's events to the interface. Each
 * event either goes through a poster (lamps, verdicts, blocklist notices) or is posted to
 * UiDispatch directly. The setters and requests here post their work to the io_context, so it runs
 * on the engine's thread, and results cross back by a second post to the UI side. start comes
 * before run or runOnOwnThread, and stop ends either one.
 */
#include "net/engine.h"

#include "net/run_loop.h"
#include "activity/socket_state.h"
#include "startup/escaped_exception.h"
#include "startup/program_state.h"

namespace vorna::net {

// Members are built in declaration order, so dns_ exists before blocklists_ takes it. The proxy is
// made in the body, once its events are wired.
Engine::Engine(UiDispatch& ui, Dialogs& engineDialogs, settings::ErrorReporter& errors)
    : ui_(ui),
      errors_(errors),
      work_(asio::make_work_guard(io_)),
      lamps_(io_,
             [this](std::vector<LampChange> changes) {
               // The batch of changes is copied into the post, so it outlives the poster's call.
               ui_.post([this, changes] {
                 for (const auto& change : changes) events_.lamp(change.lamp, change.image);
               });
             }),
      verdicts_(io_,
                [this](std::vector<AccountVerdict> verdicts) {
                  // events_ is read when a batch arrives, not at construction, which is why
                  // setEvents must come before start.
                  if (events_.verdicts) ui_.post([this, verdicts] { events_.verdicts(verdicts); });
                }),
      blocklistNotices_(io_, ui,
                        [this](const std::vector<BlocklistNotice>& notices) {
                          for (const auto& notice : notices) {
                            // Each notice is either a row or a set-aside zone, handled in the
                            // vector's order. This callback posts nothing itself: the poster was
                            // given ui.
                            if (const auto* row = std::get_if<analysis::BlocklistRow>(&notice)) {
                              events_.blocklistRow(*row);
                            } else {
                              events_.zoneSetAside(std::get<analysis::ZoneSetAside>(notice));
                            }
                          }
                        }),
      dns_(io_, engineDialogs),
      blocklists_(io_, dns_, [this](const analysis::BlocklistRow& row) { blocklistNotices_.add(row); }),
      versionClient_(io_) {
  blocklists_.setZoneNotices([this](const analysis::ZoneSetAside& setAside) { blocklistNotices_.add(setAside); });
  ProxyEvents proxyEvents;
  proxyEvents.lamp = [this](activity::Lamp lamp, activity::LampImage image) { lamps_.set(lamp, image); };
  proxyEvents.resetTimerFired = [this] {
    blocklistNotices_.flush();  // the rows before the reset go with it
    ui_.post([this] { events_.resetTimerFired(); });
  };
  proxyEvents.controlCommand = [this] { ui_.post([this] { events_.controlCommand(); }); };
  proxyEvents.endKeepingAccounts = [this] { ui_.post([this] { events_.endKeepingAccounts(); }); };
  proxyEvents.verdict = [this](int account, const analysis::Verdict& verdict) {
    // Verdicts are queued only when the interface asked for them; otherwise none are gathered at
    // all.
    if (events_.verdicts) verdicts_.add({account, verdict});
  };
  proxyEvents.tagged = [this](int account, const proxy::TaggedMessage& message) {
    // Flushing first sends the verdicts held back, so on the UI side they arrive ahead of this
    // note, as EngineEvents promises.
    verdicts_.flush();
    if (events_.tagged) ui_.post([this, account, message] { events_.tagged(account, message); });
  };
  proxyEvents.fetchEnded = [this](int account, const proxy::FetchReport& report) {
    verdicts_.flush();
    if (events_.fetchEnded) ui_.post([this, account, report] { events_.fetchEnded(account, report); });
  };
  // errors is the same reporter as errors_, and these run on the engine's thread.
  proxyEvents.error = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.report(error, routine);
  };
  proxyEvents.logOnly = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.appendLog(error, routine);
  };
  proxy_ = std::make_unique<Pop3Proxy>(io_, blocklists_, std::move(proxyEvents));
}

Engine::~Engine() { stop(); }

std::optional<settings::ErrorInfo> Engine::start(const EngineSetup& setup) {
  blocklists_.setServer(setup.dnsServer, setup.dnsPort);
  blocklists_.setLearnedJudge(setup.learned);
  blocklists_.setZones(setup.zones);
  proxy_->setSafeAddresses(setup.safeAddresses);
  proxy_->setSessionLimits(setup.sessionLimits);
  proxy_->setCaFile(setup.caFile);
  try {
    // The control port moves with the offset like the other local ports: an offset of 3 puts it at
    // kControlPort + 3. A ListenError becomes the returned ErrorInfo and is not thrown on.
    proxy_->listen(setup.accounts, setup.portOffset, static_cast<std::uint16_t>(kControlPort + setup.portOffset));
  } catch (const ListenError& error) {
    return settings::ErrorInfo{error.code().value(), error.what()};
  }
  return std::nullopt;
}

void Engine::runOnOwnThread() {
  thread_ = std::thread([this] { runReporting(); });
}

void Engine::run() { runReporting(); }

void Engine::runReporting() {
  // An exception that escapes the loop is handed to reportEscaped under kEngineRoutine.
  runReportingFailures(io_, [this](std::exception_ptr escaped) {
    startup::reportEscaped(errors_, escaped, kEngineRoutine);
  });
}

void Engine::updateAccounts(const settings::AccountTable& accounts) {
  // The table is copied into the handler, so the caller's copy may change at once. A port that
  // cannot be opened is reported here, since no caller waits for a result.
  asio::post(io_, [this, accounts] {
    try {
      proxy_->updateAccounts(accounts);
    } catch (const ListenError& error) {
      const settings::ErrorInfo info{error.code().value(), error.what()};
      errors_.report(info, startup::routineText(info, Pop3Proxy::kAccountChangeRoutine));
    }
  });
}

void Engine::setSafeAddresses(std::vector<std::string> addresses) {
  // Posted so the proxy changes on the engine's thread. mutable lets the vector be moved twice
  // instead of copied.
  asio::post(io_, [this, addresses = std::move(addresses)]() mutable { proxy_->setSafeAddresses(std::move(addresses)); });
}

void Engine::setLearnedJudge(std::shared_ptr<const analysis::LearnedJudge> judge) {
  asio::post(io_, [this, judge = std::move(judge)]() mutable { blocklists_.setLearnedJudge(std::move(judge)); });
}

void Engine::setBlocklistZones(std::vector<std::string> zones) {
  asio::post(io_, [this, zones = std::move(zones)]() mutable { blocklists_.setZones(std::move(zones)); });
}

void Engine::requestBlocklistHealth(std::function<void(const analysis::BlocklistHealth&)> done) {
  asio::post(io_, [this, done = std::move(done)] {
    // health() runs on the engine's thread, and its result is copied into the post to the UI side.
    ui_.post([done, health = blocklists_.health()] { done(health); });
  });
}

void Engine::checkVersion(const VersionServer& server, const version::Request& request,
                          std::function<void(const version::CheckOutcome&)> done) {
  asio::post(io_, [this, server, request, done = std::move(done)] {
    // There are two hops: the check starts on the engine's thread, and its outcome is posted to
    // the UI side.
    versionClient_.check(server, request, [this, done](const version::CheckOutcome& outcome) {
      ui_.post([done, outcome] { done(outcome); });
    });
  });
}

void Engine::reset() {
  asio::post(io_, [this] { proxy_->endSessions(); });
}

void Engine::requestSocketStates(std::function<void(const activity::SocketStates&)> done) {
  asio::post(io_, [this, done = std::move(done)] {
    // Every code is read on the engine's thread in one handler, then the whole set crosses to the
    // UI side once.
    const auto proxy = proxy_->socketStates();
    activity::SocketStates states{proxy.accounts, proxy.upstream, dns_.stateCode(), versionClient_.stateCode(),
                                      proxy.control, proxy.upstreamEncrypted};
    ui_.post([done, states] { done(states); });
  });
}

void Engine::stop() {
  // Dropping the work guard alone would let run return only once idle. io_.stop makes it return at
  // once, leaving queued handlers unrun.
  work_.reset();
  io_.stop();
  // The thread is not joined from itself, where join would wait on its own end; stop may come from
  // a handler or the destructor.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace vorna::net
