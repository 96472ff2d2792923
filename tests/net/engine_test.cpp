/*
 * Runs net::Engine end to end over loopback sockets. The test's servers (POP3, version and a
 * blocklist DNS responder) run on a Peers thread, a Pop3Client plays the mail program on the
 * test's thread, and the engine runs either on its own thread or on the caller's. Engine events go
 * through UiDispatch, and QueuedDispatch holds them until the test pumps them with runUntil, so
 * the event handlers and the vectors they fill are touched only on the test's thread. Each test
 * builds a setup with accountsAt, starts the engine, fetches mail or asks for state, waits for the
 * posted result and ends with stop.
 */
#include "net/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "classifier/learned_filter.h"
#include "classifier/training_fixture.h"
#include "activity/socket_state.h"
#include "support/fakes.h"
#include "support/blocklist_server.h"
#include "support/pop3_client.h"
#include "support/pop3_test_server.h"
#include "support/temp_folder.h"
#include "support/version_server.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

// The UI side of the test: calls posted from the engine's thread wait here until the
// test's thread runs them, as a window's message queue would.
class QueuedDispatch final : public UiDispatch {
 public:
  // Called from the engine's thread; the lock keeps calls_ consistent while runUntil pops from it
  // on the test's thread, and notifying after the lock is released lets the waiter take it at
  // once.
  void post(std::function<void()> call) override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    posted_.notify_one();
  }
  // Runs posted calls on this thread until done() holds; false after the time limit.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // One deadline covers the whole run rather than each call, so many slow calls together still
    // fail at the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // done() is checked before any wait, so a condition that already holds returns true without
    // running a posted call.
    while (!done()) {
      std::unique_lock lock(mutex_);
      // With a predicate, wait_until returns false only when the deadline passes while the queue
      // is still empty.
      if (!posted_.wait_until(lock, deadline, [this] { return !calls_.empty(); })) return false;
      auto call = std::move(calls_.front());
      calls_.pop_front();
      // Unlocking before the call lets the engine keep posting while it runs, and lets a call that
      // posts take the lock instead of blocking on it.
      lock.unlock();
      call();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

// Runs the peers of the test (POP3 and version servers) on a thread of their own.
class Peers {
 public:
  // stop makes io.run return despite the work guard, and join waits for that thread before io is
  // destroyed.
  ~Peers() {
    io.stop();
    if (thread_.joinable()) thread_.join();
  }
  void run() {
    // Called once the servers have been built on io, so their handlers run on this thread.
    thread_ = std::thread([this] { io.run(); });
  }
  asio::io_context io;

 private:
  // Declared after io because it is built from it; without it, io.run would return as soon as no
  // handler was pending.
  asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io);
  std::thread thread_;
};

// The engine's ports are shifted by this: the clients below reach account k at 7500 + k + offset
// and the control port at 7000 + offset, and some tests add 100s to it.
constexpr int kOffset = 22000;

// Where the engine's error reports go: boxes recorded, the log in a folder of its own.
struct Reports {
  TempFolder folder;
  fs::StdFileSystem files;
  RecordingDialogs dialogs;
  FixedClock clock{{2026, 12, 13, 10, 0, 0}};
  // The reporter's log goes under the temporary program folder and its boxes go through dialogs,
  // so dialogs.shown shows whether an error was reported; the fixed clock gives every run the same
  // time.
  settings::ErrorReporter errors{files, clock, dialogs, folder.programFolder()};
};

settings::AccountTable accountsAt(std::initializer_list<std::uint16_t> serverPorts) {
  settings::AccountTable accounts;
  // ++NumAccount both counts and numbers the accounts from 1, so {p, p} gives accounts 1 and 2 on
  // the same server.
  for (auto port : serverPorts) accounts[++accounts.NumAccount] = {"00000000", "me@example.org", "127.0.0.1", std::to_string(port), ""};
  return accounts;
}

TEST(Engine, ServesMailAndReportsThroughTheUiSideOnly) {
  Peers peers;
  Pop3TestServer pop3(peers.io, {"From: <a@example.org>\r\nSubject: hello\r\n\r\nviagra\r\n"});
  ScriptedVersionServer versionServer(peers.io, {{"1|1.1.62|1.1.61\r\n"}});
  // The peers run before the engine starts, so the servers can answer its first connection.
  peers.run();

  Reports reports;
  auto& dialogs = reports.dialogs;
  QueuedDispatch ui;
  net::Engine engine(ui, dialogs, reports.errors);
  // A lamp event on this thread came through the UI side; any other thread means the handler was
  // called directly.
  const auto uiThread = std::this_thread::get_id();
  std::vector<bool> verdicts;
  int lampsOnUiThread = 0, lampsElsewhere = 0;
  net::EngineEvents events;
  events.verdicts = [&](const std::vector<net::AccountVerdict>& judged) {
    for (const auto& [account, verdict] : judged) {
      EXPECT_EQ(account, 1);
      verdicts.push_back(verdict.spam);
    }
  };
  events.lamp = [&](activity::Lamp, activity::LampImage) {
    ++(std::this_thread::get_id() == uiThread ? lampsOnUiThread : lampsElsewhere);
  };
  engine.setEvents(events);
  // The fourth field is the DNS server's port, as the zones test shows by passing the responder's
  // port there; start returns false when it succeeds.
  net::EngineSetup setup{accountsAt({pop3.port()}), {}, "127.0.0.1", 9, kOffset, {}};
  ASSERT_FALSE(engine.start(setup));
  engine.runOnOwnThread();

  {
    // 7501 + kOffset is account 1's port; retrieve returns the message as the engine passed it on.
    Pop3Client client(static_cast<std::uint16_t>(7501 + kOffset));
    client.line();
    client.command("USER me");
    client.command("PASS pw");
    const auto reply = client.retrieve(1);
    EXPECT_NE(reply.find("Subject: VORNA:"), std::string::npos) << "the keyword tags it: " << reply;
  }
  // verdicts fills only when the posted call runs here, so the queue must be pumped; false means
  // no verdict came within 10 s.
  ASSERT_TRUE(ui.runUntil([&] { return !verdicts.empty(); }));
  EXPECT_TRUE(verdicts.front());
  EXPECT_GT(lampsOnUiThread, 0);
  EXPECT_EQ(lampsElsewhere, 0);

  // A second account is served as soon as the table changes.
  engine.updateAccounts(accountsAt({pop3.port(), pop3.port()}));
  std::optional<version::CheckOutcome> outcome;
  engine.checkVersion({"127.0.0.1", versionServer.port()}, {"0123456789", "1.1.61", "1.1.61"},
                      [&](const version::CheckOutcome& o) { outcome = o; });
  ASSERT_TRUE(ui.runUntil([&] { return outcome.has_value(); }));
  EXPECT_EQ(outcome->newest.program, "1.1.62");

  std::optional<activity::SocketStates> states;
  engine.requestSocketStates([&](const activity::SocketStates& s) { states = s; });
  ASSERT_TRUE(ui.runUntil([&] { return states.has_value(); }));
  EXPECT_EQ(states->accounts, (std::vector<int>{activity::kListening, activity::kListening}));
  EXPECT_EQ(states->control, activity::kListening);
  EXPECT_EQ(states->versionCheck, activity::kClosed) << "closed after the reply";
  // The greeting on 7502 + kOffset comes from the POP3 server, so the new account already relays.
  Pop3Client second(static_cast<std::uint16_t>(7502 + kOffset));
  EXPECT_EQ(second.line(), "+OK test server ready\r\n");

  engine.stop();  // from the UI side: the engine's thread has ended when it returns
  // No error box was shown at any point of the run.
  EXPECT_TRUE(dialogs.shown.empty());
}

// The control panel's Reset ends the mail sessions; the version check's row keeps what
// the last check left (an error stays an error, it is not shown closed).
TEST(Engine, ResetKeepsTheVersionCheckState) {
  // Binding to port 0 takes a free port; closing the acceptor at the end of the block leaves
  // nothing listening there, so the version check ends in the error state.
  std::uint16_t closedPort = 0;
  {
    asio::io_context probeIo;
    asio::ip::tcp::acceptor probe(probeIo, {asio::ip::make_address_v4("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  Reports reports;
  QueuedDispatch ui;
  net::Engine engine(ui, reports.dialogs, reports.errors);
  // No accounts: only the control port and the version check are in use.
  ASSERT_FALSE(engine.start({{}, {}, "127.0.0.1", 9, kOffset + 300, {}}));
  engine.runOnOwnThread();
  std::optional<version::CheckOutcome> outcome;
  engine.checkVersion({"127.0.0.1", closedPort}, {"0123456789", "1.1.61", "1.1.61"},
                      [&](const version::CheckOutcome& o) { outcome = o; });
  ASSERT_TRUE(ui.runUntil([&] { return outcome.has_value(); }));
  // Each call posts a request and pumps until its answer arrives, returning -1 if it never does.
  const auto versionState = [&] {
    std::optional<activity::SocketStates> states;
    engine.requestSocketStates([&](const activity::SocketStates& s) { states = s; });
    EXPECT_TRUE(ui.runUntil([&] { return states.has_value(); }));
    return states ? states->versionCheck : -1;
  };
  EXPECT_EQ(versionState(), activity::kError);
  engine.reset();
  EXPECT_EQ(versionState(), activity::kError) << "right after Reset";
  EXPECT_EQ(versionState(), activity::kError) << "at the next refresh";
  engine.stop();
}

// What the user taught reaches the engine by posting, and judges from the next message
// on; the tag and the reason line are those of any other reason.
TEST(Engine, WhatWasLearnedJudgesFromTheNextMessageOn) {
  Peers peers;
  Pop3TestServer pop3(peers.io, {newSpam()});
  peers.run();
  Reports reports;
  QueuedDispatch ui;
  net::Engine engine(ui, reports.dialogs, reports.errors);
  std::vector<analysis::Verdict> verdicts;
  net::EngineEvents events;
  events.verdicts = [&](const std::vector<net::AccountVerdict>& judged) {
    for (const auto& one : judged) verdicts.push_back(one.verdict);
  };
  engine.setEvents(events);
  // Wraps a knowledge store in a learned filter with default settings; each call builds a separate
  // judge.
  const auto judge = [](classifier::Knowledge knowledge) {
    return std::make_shared<const classifier::LearnedFilter>(
        std::make_shared<const classifier::Knowledge>(std::move(knowledge)), classifier::LearningSettings{});
  };
  net::EngineSetup setup{accountsAt({pop3.port()}), {}, "127.0.0.1", 9, kOffset + 200, {}};
  setup.learned = judge({});  // a fresh store
  ASSERT_FALSE(engine.start(setup));
  engine.runOnOwnThread();
  // Fetches message 1 on a new connection, then pumps until one more verdict has been posted, so
  // the next step starts only after the engine judged this message.
  const auto fetch = [&] {
    Pop3Client client(static_cast<std::uint16_t>(7501 + kOffset + 200));
    client.line();
    client.command("USER me");
    client.command("PASS pw");
    const auto reply = client.retrieve(1);
    const auto count = verdicts.size();
    EXPECT_TRUE(ui.runUntil([&] { return verdicts.size() > count; }));
    return reply;
  };

  EXPECT_EQ(fetch().find("VORNA:"), std::string::npos) << "a fresh store tags nothing";
  const auto trained = judge(trainedKnowledge());
  // Set while the engine runs; the next fetch shows that it takes effect without a restart.
  engine.setLearnedJudge(trained);
  const auto tagged = fetch();
  // The expected reason uses the same judge's score for the same message, so it matches whatever
  // score the trained store gives.
  const auto reason = "Learned   " + classifier::scoreText(trained->score(newSpam()));
  EXPECT_NE(tagged.find("\r\nSubject: VORNA: Special offer today\r\n"), std::string::npos) << tagged;
  EXPECT_TRUE(tagged.ends_with("\r\nMotivo Scarto: " + reason + "\r\n.\r\n")) << tagged;
  EXPECT_EQ(verdicts.back(), (analysis::Verdict{true, reason}));
  // nullptr removes the learned judge and leaves the fixed rules.
  engine.setLearnedJudge(nullptr);
  EXPECT_EQ(fetch().find("VORNA:"), std::string::npos) << "the fixed rules alone again";
  engine.stop();
}

// A zone of the user's own tags a message as a built-in one does; a new zone list
// applies from the next message on, without a restart.
TEST(Engine, TheUsersZonesJudgeFromTheNextMessageOn) {
  Peers peers;
  Pop3TestServer pop3(peers.io, {"Received: from relay [192.0.2.77]\r\nFrom: <a@example.org>\r\nSubject: hello\r\n\r\nhi\r\n"});
  // The reversed address of the Received header's relay under own.test gets an address; every
  // other name gets a Name Error.
  UdpResponder dns(peers.io, blocklistScript([](const std::string& name) {
                     const bool listed = name == "77.2.0.192.own.test";
                     return BlocklistAnswer{listed ? BlocklistAnswer::Kind::Address : BlocklistAnswer::Kind::NameError};
                   }));
  peers.run();
  Reports reports;
  QueuedDispatch ui;
  net::Engine engine(ui, reports.dialogs, reports.errors);
  std::vector<analysis::Verdict> verdicts;
  net::EngineEvents events;
  events.verdicts = [&](const std::vector<net::AccountVerdict>& judged) {
    for (const auto& one : judged) verdicts.push_back(one.verdict);
  };
  engine.setEvents(events);
  // Here the DNS port is the responder's, so the blocklist lookups reach it.
  net::EngineSetup setup{accountsAt({pop3.port()}), {}, "127.0.0.1", dns.port(), kOffset + 300, {}};
  setup.zones = {"own.test"};
  ASSERT_FALSE(engine.start(setup));
  engine.runOnOwnThread();
  const auto fetch = [&] {
    Pop3Client client(static_cast<std::uint16_t>(7501 + kOffset + 300));
    client.line();
    client.command("USER me");
    client.command("PASS pw");
    const auto reply = client.retrieve(1);
    const auto count = verdicts.size();
    EXPECT_TRUE(ui.runUntil([&] { return verdicts.size() > count; }));
    return reply;
  };

  const auto tagged = fetch();
  EXPECT_NE(tagged.find("\r\nSubject: VORNA: hello\r\n"), std::string::npos) << tagged;
  EXPECT_TRUE(tagged.ends_with("\r\nMotivo Scarto: SpamList 192.0.2.77\r\n.\r\n")) << tagged;
  std::optional<analysis::BlocklistHealth> health;
  // The health report has one entry per zone; the single zone answered and listed one address.
  engine.requestBlocklistHealth([&](const analysis::BlocklistHealth& h) { health = h; });
  ASSERT_TRUE(ui.runUntil([&] { return health.has_value(); }));
  ASSERT_EQ(health->zones.size(), 1u);
  EXPECT_EQ(health->zones[0].state, analysis::ZoneState::Answering);
  EXPECT_EQ(health->zones[0].listed, 1u);

  // The same responder answers other.test with a Name Error, so the next message goes untagged.
  engine.setBlocklistZones({"other.test"});
  EXPECT_EQ(fetch().find("VORNA:"), std::string::npos) << "own.test is no longer asked";
  engine.stop();
}

// The history's recorder gets each judged message on the engine's thread only after it
// was released: it waits here for the client to have the whole message, which it could
// not get if the release came after.
TEST(Engine, HandsEachJudgedMessageToTheHistoryOnceReleased) {
  Peers peers;
  const std::string message = "From: <a@example.org>\r\nSubject: hello\r\n\r\nviagra\r\n";
  Pop3TestServer pop3(peers.io, {message});
  peers.run();
  Reports reports;
  QueuedDispatch ui;
  net::Engine engine(ui, reports.dialogs, reports.errors);
  // Atomic because the recorder reads received on the engine's thread while the test's thread sets
  // it, and recorded is shared the other way round.
  std::atomic<bool> received{false}, recorded{false};
  // releasedFirst and judged are written on the engine's thread and read only after stop has ended
  // that thread.
  bool releasedFirst = false;
  history::JudgedMessage judged;
  engine.setRecorder([&](history::JudgedMessage m) {
    // Waits up to 10 s for the client to hold the whole reply; if the engine held the message back
    // until recording finished, received would stay false and releasedFirst would be false.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!received && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    releasedFirst = received;
    judged = std::move(m);
    recorded = true;
  });
  net::EngineSetup setup{accountsAt({pop3.port()}), {}, "127.0.0.1", 9, kOffset + 300, {}};
  ASSERT_FALSE(engine.start(setup));
  engine.runOnOwnThread();
  Pop3Client client(static_cast<std::uint16_t>(7501 + kOffset + 300));
  client.line();
  client.command("USER me");
  client.command("PASS pw");
  const auto reply = client.retrieve(1);
  // Set only after retrieve has returned the whole message.
  received = true;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!recorded && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  engine.stop();
  ASSERT_TRUE(recorded);
  EXPECT_TRUE(releasedFirst);
  EXPECT_EQ(judged.account, 1);
  EXPECT_EQ(judged.verdict, (analysis::Verdict{true, "KeyWord   "}));
  ASSERT_TRUE(judged.text);
  EXPECT_NE(judged.text->find(message), std::string::npos);
  // size counts the reply's bytes as the server sent them, so it equals the recorded text's
  // length.
  EXPECT_EQ(judged.size, judged.text->size()) << "the reply as the server sent it";
}

TEST(Engine, RunsOnTheCallersThreadUntilTheControlCommandStopsIt) {
  Reports reports;
  auto& dialogs = reports.dialogs;
  SameThreadDispatch ui;
  net::Engine engine(ui, dialogs, reports.errors);
  net::EngineEvents events;
  // The control command's handler stops the engine, and that is what makes run return.
  events.controlCommand = [&engine] { engine.stop(); };
  engine.setEvents(events);
  ASSERT_FALSE(engine.start({{}, {}, "127.0.0.1", 9, kOffset + 100, {}}));
  // From another thread, while run blocks this one: waits 100 ms, connects to the control port at
  // 7000 + offset and sends kControlCommand.
  std::thread uninstaller([] {
    std::this_thread::sleep_for(100ms);
    asio::io_context io;
    asio::ip::tcp::socket control(io);
    control.connect({asio::ip::make_address_v4("127.0.0.1"), static_cast<std::uint16_t>(7000 + kOffset + 100)});
    asio::write(control, asio::buffer(std::string(net::kControlCommand)));
  });
  engine.run();  // returns once the control command has stopped it (else the test's time limit)
  uninstaller.join();
}

}  // namespace
}  // namespace vorna::testing
