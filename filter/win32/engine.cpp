/*
 * Builds the engine's parts on one io_context and joins them up: lamp changes, blocklist rows, the
 * reset timer and control commands are reposted to the UI thread through the UiDispatcher and
 * handed to events_, while errors go to the ErrorReporter directly on the engine thread. start
 * configures the proxy on the calling thread and only then launches the thread that runs io_; stop
 * releases the work guard, stops io_ and joins.
 */
#include "win32/engine.h"

#include "net/run_loop.h"
#include "net/socket_state.h"
#include "startup/escaped_exception.h"

namespace vorna::win32 {

Engine::Engine(UiDispatcher& ui, Dialogs& engineDialogs, settings::ErrorReporter& errors)
    : ui_(ui),
      errors_(errors),
      work_(asio::make_work_guard(io_)),
      lamps_(io_, [this](std::vector<net::LampChange> changes) {
        // The batch is captured by copy, so the UI thread reads its own vector.
        ui_.post([this, changes] {
          for (const auto& change : changes) events_.lamp(change.lamp, change.image);
        });
      }),
      dns_(io_, engineDialogs),
      blocklists_(io_, dns_, [this](const analysis::BlocklistRow& row) {
        ui_.post([this, row] { events_.blocklistRow(row); });
      }) {
  net::ProxyEvents proxyEvents;
  // The proxy's lamp reports pass through lamps_ rather than being posted one by one.
  proxyEvents.lamp = [this](net::Lamp lamp, net::LampImage image) { lamps_.set(lamp, image); };
  proxyEvents.resetTimerFired = [this] { ui_.post([this] { events_.resetTimerFired(); }); };
  proxyEvents.controlCommand = [this] { ui_.post([this] { events_.controlCommand(); }); };
  // No post here: the reporter is called on the engine thread itself.
  proxyEvents.error = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.Scrivi_Log(error, routine);
  };
  proxyEvents.logOnly = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.appendLog(error, routine);
  };
  // Made in the body, once blocklists_ exists, since the proxy is given it.
  proxy_ = std::make_unique<net::Pop3Proxy>(io_, blocklists_, std::move(proxyEvents));
}

Engine::~Engine() { stop(); }

std::optional<settings::ErrorInfo> Engine::start(const EngineSetup& setup) {
  // The engine thread does not run yet: the proxy is set up on this thread.
  std::optional<settings::ErrorInfo> failure;
  blocklists_.setServer(setup.dnsServer, setup.dnsPort);
  proxy_->setSafeAddresses(setup.safeAddresses);
  proxy_->setSessionLimits(setup.sessionLimits);
  try {
    proxy_->Inizializzazione_Socket(setup.accounts, setup.portOffset,
                                    static_cast<std::uint16_t>(net::kControlPort + setup.portOffset));
  } catch (const net::ListenError& error) {
    // A listen failure becomes the returned error, but the thread below still starts.
    failure = settings::ErrorInfo{error.code().value(), error.what()};
  }
  thread_ = std::thread([this] {
    // Exceptions that escape the run loop are reported under the engine's routine name.
    net::runReportingFailures(io_, [this](std::exception_ptr escaped) {
      startup::reportEscaped(errors_, escaped, net::kEngineRoutine);
    });
  });
  return failure;
}

void Engine::reset() {
  // Returns at once; the sessions end later on the engine thread.
  asio::post(io_, [this] { proxy_->Reset_Socket(); });
}

void Engine::requestSocketStates(std::function<void(const controlpanel::SocketStates&)> done) {
  asio::post(io_, [this, done = std::move(done)] {
    const auto proxy = proxy_->socketStates();
    controlpanel::SocketStates states{proxy.accounts, proxy.upstream, dns_.stateCode(), net::kClosed, proxy.control};
    // The states are gathered on the engine thread and a copy is handed to done on the UI thread.
    ui_.post([done, states] { done(states); });
  });
}

void Engine::stop() {
  // Without a started thread there is nothing to stop, so a second call does nothing.
  if (!thread_.joinable()) return;
  work_.reset();
  io_.stop();
  thread_.join();
}

}  // namespace vorna::win32
