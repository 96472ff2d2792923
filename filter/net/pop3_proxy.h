#pragma once
// The POP3 proxy on the engine: one listener per account (port 7500 + n) and the control
// listener (port 7000), all on the loopback interface; every mail-client connection is a
// session of its own with its own upstream connection, so accounts fetched at once never
// exchange data.
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "activity/lamps.h"
#include "analysis/verdict.h"
#include "history/judged_message.h"
#include "proxy/pop3_session.h"
#include "proxy/session_report.h"
#include "settings/account_table.h"
#include "settings/error_report.h"
#include "settings/own_listeners.h"

namespace vorna::net {

class BlocklistService;
class ProxySession;

inline constexpr std::uint16_t kControlPort = settings::kControlPort;
// The control port's commands, each one word (never an HTTP request line). The first
// gives the mail client's accounts back their real servers before the filter ends (an
// uninstaller sends it); the second ends the filter and leaves the accounts pointed at
// it (an upgrade, which starts the new filter at once).
inline constexpr std::string_view kControlCommand = "###FBCGL####HMIVKU###DBWPZNKDP###";
inline constexpr std::string_view kEndKeepingAccountsCommand = "###VORNA####END####KEEP####ACCOUNTS###";
inline constexpr std::chrono::milliseconds kResetDelay{65535};
inline constexpr std::chrono::seconds kConnectTimeLimit{30};
// Sessions of one account at once; a mail client opens one, a web page could open hundreds.
inline constexpr int kMostSessionsPerAccount = 8;

// What the proxy tells the rest of the program, on the engine thread.
struct ProxyEvents {
  std::function<void(activity::Lamp, activity::LampImage)> lamp = [](activity::Lamp, activity::LampImage) {};
  std::function<void()> resetTimerFired = [] {};  // TimerReset: the block-list table is emptied
  std::function<void()> controlCommand = [] {};   // restore the accounts and end
  std::function<void()> endKeepingAccounts = [] {};  // end, the accounts left as they are
  // A retrieved message has been judged (account number from 1, the verdict).
  std::function<void(int, const analysis::Verdict&)> verdict = [](int, const analysis::Verdict&) {};
  // A tagged message's note, after its verdict (account number from 1).
  std::function<void(int, const proxy::TaggedMessage&)> tagged = [](int, const proxy::TaggedMessage&) {};
  // A session that asked for the real server has ended: how its fetch went.
  std::function<void(int, const proxy::FetchReport&)> fetchEnded = [](int, const proxy::FetchReport&) {};
  // The same message once released to the client, with what the analysis read, for the
  // history (none: nothing is kept). It must return at once: it runs on the engine thread.
  std::function<void(history::JudgedMessage)> judged = {};
  // An unexpected error: number, description and the routine text of the log line.
  std::function<void(const settings::ErrorInfo&, const std::string&)> error =
      [](const settings::ErrorInfo&, const std::string&) {};
  // Worth a log line, not a box (a message too large to hold passed on unjudged).
  std::function<void(const settings::ErrorInfo&, const std::string&)> logOnly =
      [](const settings::ErrorInfo&, const std::string&) {};
};

// A local port that cannot be opened: the port and the reason in what().
class ListenError : public std::runtime_error {
 public:
  ListenError(std::uint16_t port, std::error_code error);
  const std::error_code& code() const { return code_; }

 private:
  std::error_code code_;
};

class Pop3Proxy {
 public:
  Pop3Proxy(asio::io_context& io, BlocklistService& analysis, ProxyEvents events);
  ~Pop3Proxy();

  // Listens for every account of the table and on the control port. Ports are 7500 + n
  // plus portOffset (0 outside tests). Every port that can be opened is; then the first
  // that could not is thrown as a ListenError.
  void listen(const settings::AccountTable& accounts, int portOffset = 0, std::uint16_t controlPort = kControlPort);

  // The listeners follow a changed account table at once: new accounts are served, removed
  // ones are not; sessions in progress go on with the account they started with. Every
  // port that can be opened is; then the first that could not is thrown as a ListenError.
  void updateAccounts(const settings::AccountTable& accounts);
  static constexpr std::string_view kAccountChangeRoutine = "Account change";

  // Bounds of every later session (MaxMessageMB, HeldMemoryMB), before any session starts.
  void setSessionLimits(proxy::SessionLimits limits);
  // Bytes of the held-message budget in use now (safe to read from any thread).
  std::size_t heldInMemory() const;

  // A PEM file of roots trusted besides the system's for TLS to the servers (CAFile).
  void setCaFile(std::string path);

  // The safe addresses the analysis of later messages uses.
  void setSafeAddresses(std::vector<std::string> addresses);

  // Where each judged message goes once released (ProxyEvents::judged).
  void setJudgedMessages(std::function<void(history::JudgedMessage)> judged);

  // Sessions running now (safe to read from any thread).
  std::size_t activeSessions() const;

  // Ends every session (both of its connections), keeps every listener listening, and
  // turns both lamps idle. The control panel's reset and TimerReset.
  void endSessions();

  // The state codes (0..9, see activity/socket_state.h) the control panel shows: each account
  // port (listening, or connected while a session of that account runs), the upstream
  // connection of the latest session, and the control port.
  struct SocketStates {
    std::vector<int> accounts;
    int upstream = 0;
    bool upstreamEncrypted = false;
    int control = 0;
  };
  SocketStates socketStates() const;

 private:
  friend class ProxySession;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorna::net
