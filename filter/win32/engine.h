#pragma once
// The engine thread of VORNA.exe: one asio::io_context that owns the DNS client, the
// blocklist lookups and the POP3 proxy. The UI thread talks to it only by posting; what
// the engine reports comes back to the UI thread through the UiDispatcher.
#include <asio.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/blocklist_order.h"
#include "controlpanel/control_panel_model.h"
#include "net/blocklist_service.h"
#include "net/dns_client.h"
#include "net/lamp_poster.h"
#include "net/pop3_proxy.h"
#include "settings/error_report.h"
#include "win32/ui_dispatcher.h"

namespace vorna::win32 {

// What the engine tells the windows; every call arrives on the UI thread.
struct EngineEvents {
  std::function<void(net::Lamp, net::LampImage)> lamp = [](net::Lamp, net::LampImage) {};
  std::function<void(const analysis::BlocklistRow&)> blocklistRow = [](const analysis::BlocklistRow&) {};
  std::function<void()> resetTimerFired = [] {};
  std::function<void()> controlCommand = [] {};
};

struct EngineSetup {
  settings::AccountTable accounts;
  std::vector<std::string> safeAddresses;
  std::string dnsServer;
  std::uint16_t dnsPort = 53;
  int portOffset = 0;  // moves every local port (tests)
  proxy::SessionLimits sessionLimits;
};

class Engine {
 public:
  // engineDialogs and errors are used on the engine thread (their boxes are posted).
  Engine(UiDispatcher& ui, Dialogs& engineDialogs, settings::ErrorReporter& errors);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Where the engine's reports go; set before start.
  void setEvents(EngineEvents events) { events_ = std::move(events); }

  // Inizializzazione_Socket, then the engine thread starts. A port that cannot be opened
  // comes back as the error; the engine runs all the same, with what could be opened.
  std::optional<settings::ErrorInfo> start(const EngineSetup& setup);

  void reset();  // Reset_Socket
  // The sockets' state codes, handed to done on the UI thread.
  void requestSocketStates(std::function<void(const controlpanel::SocketStates&)> done);
  // Ends the engine thread; the sockets close with it.
  void stop();

 private:
  UiDispatcher& ui_;
  settings::ErrorReporter& errors_;  // used on the engine thread
  EngineEvents events_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  net::LampPoster lamps_;  // at most about 20 lamp posts a second
  net::DnsClient dns_;
  net::BlocklistService blocklists_;
  std::unique_ptr<net::Pop3Proxy> proxy_;
  std::thread thread_;
};

}  // namespace vorna::win32
