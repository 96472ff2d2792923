/*
 * Runs startup::Main end to end over a real temporary program folder, with fake host answers,
 * recorded dialogs and a fixed clock. Each test writes VORNA.INI, calls run() one or more times,
 * and checks the returned ProgramState, the rewritten INI, the dialogs shown and the questions
 * asked. An empty optional from Main means start-up ended. A separate test compares the running
 * program's version with the version the build files set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "startup/host_info.h"
#include "startup/program_state.h"
#include "startup/program_version.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "test_build_version.h"

namespace vorna::testing {
namespace {

// Each query returns the field of the same name, so a test steers Main by changing os, address or
// dns before run(). An empty optional stands for a query that raised its error.
class FakeHost final : public HostInfo {
 public:
  std::string machineAndUser() override { return "HOST\\me"; }
  std::string GetOSVersion() override { return os; }
  HostAnswer GetIPAddress(Dialogs&) override { return address; }
  HostAnswer GetIPDNS(Dialogs&, const std::string& fallback) override {
    ++dnsQueries;
    return dns && dns->empty() ? fallback : dns;
  }

  std::string os = "Windows NT, 10.0, 19045";
  HostAnswer address = std::string("127.0.0.1");
  HostAnswer dns = std::string("127.0.0.2");  // empty: the host lists none
  int dnsQueries = 0;
};

class Startup : public ::testing::Test {
 protected:
  std::optional<startup::ProgramState> run(std::optional<std::string> programFiles = std::nullopt) {
    startup::StartupContext context{*store, files, errors, folder.programFolder(), std::move(programFiles), "1.0.0"};
    startup::StartupPorts ports{host, dialogs, [this] { return !otherInstance; },
                                [this](startup::ProgramState&) { return ++configurations, configured; }, "127.0.0.9"};
    ports.offerAccountConfiguration = mailClientRegistry;
    return startup::Main(context, ports);
  }

  TempFolder folder;
  fs::StdFileSystem files;
  // The profile store works through the same file system as the error reporter, so both read and
  // write the files in the temporary folder.
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  FixedClock clock{{2026, 1, 2, 3, 4, 5, 5}};
  RecordingDialogs dialogs;
  settings::ErrorReporter errors{files, clock, dialogs, folder.programFolder()};
  FakeHost host;
  bool otherInstance = false;
  bool mailClientRegistry = true;  // false: a system without one (Linux)
  bool configured = true;          // what the automatic configuration answers
  int configurations = 0;
};

// With no Language line, Language=1 is appended and the accounts question comes in that language's
// text. An existing VORNA.DAT is not required, because a first start creates it.
TEST_F(Startup, FirstStartWritesDefaultsAndAsksInTheDefaultLanguage) {
  folder.write("VORNA.INI", "[VORNA]\r\nDNSServer=127.0.0.1\r\n");
  const auto state = run(std::string("C:\\Programmi"));
  ASSERT_TRUE(state);
  EXPECT_EQ(folder.read("VORNA.INI"), "[VORNA]\r\nDNSServer=127.0.0.1\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n");
  EXPECT_EQ(state->VersioneDati, "1.0.0");
  EXPECT_TRUE(folder.exists("VORNA.DAT"));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text.rfind("Gli account di posta elettronica non sono configurati\r\n", 0), 0u);
  EXPECT_EQ(dialogs.shown[0].buttons, Buttons::YesNo);
  // The DNSServer line already in the INI means GetIPDNS is never called.
  EXPECT_EQ(host.dnsQueries, 0);  // a stored DNS server is used without asking the host
}

// The default answer is No. Each of the two runs asks once, which gives two boxes and no
// configuration, and the account from RegKey01 is served both times.
TEST_F(Startup, AnsweringNoServesTheAccountsTypedInAndAsksAgainNextTime) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=0\r\nRegKey01=00000000\r\n");
  ASSERT_TRUE(run());
  EXPECT_EQ(run()->accounts.NumAccount, 1) << "an account typed in by hand is served whatever the answer";
  EXPECT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(configurations, 0);
}

// Both an INI without a Detected line and one with Detected=0 are tried. Even with Yes ready as
// the answer, no box is shown.
TEST_F(Startup, WithoutAMailClientRegistryNothingIsAskedAndTheFileIsServed) {
  for (const char* accounts : {"", "Detected=0\r\n"}) {
    SCOPED_TRACE(accounts);
    folder.write("VORNA.INI", std::string("[VORNA]\r\nLanguage=2\r\n[Accounts]\r\n") + accounts +
                                  "RegKey01=00000000\r\nServer01=127.0.0.1\r\nPortNr01=110\r\nEmailA01=a@x\r\n");
    mailClientRegistry = false;
    dialogs.answer = Answer::Yes;
    const auto state = run();
    ASSERT_TRUE(state);
    EXPECT_TRUE(dialogs.shown.empty()) << "a question nobody at a terminal can answer";
    EXPECT_EQ(state->accounts.NumAccount, 1);
    EXPECT_EQ(configurations, 0);
  }
}

// When the configuration callback reports no change, Detected stays "0" both in the state and in
// the file.
TEST_F(Startup, AConfigurationThatChangedNothingLeavesDetectedAtZero) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=0\r\n");
  dialogs.answer = Answer::Yes;
  configured = false;
  const auto state = run();
  ASSERT_TRUE(state);
  EXPECT_EQ(configurations, 1);
  EXPECT_EQ(state->settings.Detected, "0");
  EXPECT_NE(folder.read("VORNA.INI").find("Detected=0"), std::string::npos) << "asked again at the next start";
}

// Here the INI has no Detected line. Answering Yes runs the configuration once, and Detected=1 is
// written back to the file.
TEST_F(Startup, AnsweringYesConfiguresAndRemembersIt) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nRegKey01=00000000\r\n");
  dialogs.answer = Answer::Yes;
  const auto state = run();
  ASSERT_TRUE(state);
  EXPECT_EQ(configurations, 1);
  EXPECT_EQ(state->settings.Detected, "1");
  EXPECT_EQ(state->accounts.NumAccount, 1);
  EXPECT_NE(folder.read("VORNA.INI").find("Detected=1"), std::string::npos);
}

// Detected=1 skips the question. Each line of VORNA.TXT becomes a safe address, and the address
// and identifier come from FakeHost.
TEST_F(Startup, RedirectedAccountsAndSafeAddressesLoadWithoutAsking) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\n");
  folder.write("VORNA.TXT", "friend@test\r\n");
  const auto state = run();
  ASSERT_TRUE(state);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(state->accounts.NumAccount, 1);
  EXPECT_EQ(state->safeAddresses.EmailSicure, std::vector<std::string>{"friend@test"});
  EXPECT_EQ(state->IPAddress, "127.0.0.1");
  EXPECT_EQ(state->clientIdentifier, "7086754603") << "the identifier of HOST\\me";
}

// An account whose server is the filter's own port is named at start-up; the program
// goes on (its sessions are refused one by one), and the other accounts are served.
TEST_F(Startup, AccountsPointingAtTheFilterAreNamedAtStart) {
  // Account 2 points at localhost:7501, and account 1 points elsewhere. Both are still loaded.
  folder.write("VORNA.INI",
               "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\n"
               "RegKey01=00000000\r\nEmailA01=a@test\r\nServer01=pop.test\r\nPortNr01=110\r\n"
               "RegKey02=00000001\r\nEmailA02=b@test\r\nServer02=localhost\r\nPortNr02=7501\r\n");
  const auto state = run();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->accounts.NumAccount, 2);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // The box lists each offending account as "index: address - server:port" after the
  // ServerIsFilter text and a blank line.
  EXPECT_EQ(dialogs.shown[0].text, state->text(language::Text::ServerIsFilter) + "\r\n\r\n2: b@test - localhost:7501");
  EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Exclamation);
}

// Each case ends start-up with one critical box: an OS text that does not begin with Windows NT,
// an empty OS text, or another instance already running.
TEST_F(Startup, RefusalsEndStartUpWithTheirEntry) {
  struct Case {
    const char* name;
    std::string os;
    bool otherInstance;
    const char* text;
  } cases[] = {
      {"not NT", "Windows 95/98, 4.10, 2222", false, "This program run only with systems NT/2K/XP"},
      {"version query failed", "", false, "This program run only with systems NT/2K/XP"},
      {"second instance", "Windows NT, 5.1, 2600", true, "Procedure already running."},
  };
  for (const auto& c : cases) {
    // The fixture is shared across cases, so the INI is rewritten and the recorded boxes are
    // cleared for each case. The stored DNSServer keeps the host DNS query out of these runs.
    folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\n");
    dialogs.shown.clear();
    host.os = c.os;
    otherInstance = c.otherInstance;
    EXPECT_FALSE(run()) << c.name;
    ASSERT_EQ(dialogs.shown.size(), 1u) << c.name;
    EXPECT_EQ(dialogs.shown[0].text, c.text) << c.name;
    EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Critical) << c.name;
  }
}

// The host's DNS server is used for the run only. When the host lists none, the fallback passed in
// ports is used. When the query raises, the user is asked: a typed server is used and stored, and
// an empty entry or a cancel ends start-up.
TEST_F(Startup, DnsServerFromTheHostOrTheUser) {
  struct Case {
    const char* name;
    HostAnswer hostAnswer;  // nothing: the query raised its error
    std::optional<std::string> typed;
    bool runs;
    std::string server;
    // Typed blanks are kept as the server for the run, but they are stored as "DNSServer=".
    const char* storedLine;  // the profile functions drop a value's leading blanks
  } cases[] = {
      {"host's server, this run only", std::string("127.0.0.2"), std::nullopt, true, "127.0.0.2", nullptr},
      {"host lists none: fallback", std::string(), std::nullopt, true, "127.0.0.9", nullptr},
      {"raised: typed server is stored", std::nullopt, std::string("127.0.0.3"), true, "127.0.0.3",
       "DNSServer=127.0.0.3\r\n"},
      {"raised: typed blanks are taken", std::nullopt, std::string("  "), true, "  ", "DNSServer=\r\n"},
      {"raised: nothing typed ends", std::nullopt, std::string(), false, "", nullptr},
      {"raised: cancelled ends", std::nullopt, std::nullopt, false, "", nullptr},
  };
  for (const auto& c : cases) {
    folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\n");
    dialogs.asked.clear();
    host.dns = c.hostAnswer;
    dialogs.typed = c.typed;
    const auto state = run();
    EXPECT_EQ(state.has_value(), c.runs) << c.name;
    if (state) {
      EXPECT_EQ(state->settings.DNSServer, c.server) << c.name;
    }
    // The prompt appears only when the host query raised.
    EXPECT_EQ(dialogs.asked, c.hostAnswer ? std::vector<std::string>{}
                                          : std::vector<std::string>{"DNS Server IP Address"})
        << c.name;
    const auto ini = folder.read("VORNA.INI");
    // With no storedLine expected, the check is that no DNSServer line was written at all.
    EXPECT_EQ(ini.find(c.storedLine ? c.storedLine : "DNSServer") != std::string::npos, c.storedLine != nullptr)
        << c.name;
  }
}

// The address query raising does not stop start-up. IPAddress is left empty.
TEST_F(Startup, AnAddressQueryThatRaisesIsIgnored) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\nDNSServer=127.0.0.1\r\n[Accounts]\r\nDetected=1\r\n");
  host.address = std::nullopt;
  const auto state = run();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->IPAddress, "");
}

// A VORNA.DAT without its version line ends start-up. The error is shown once and logged with
// number 9 and the fixture's clock, and the log entry names Main as the routine.
TEST_F(Startup, DataFileWithoutVersionLineIsAClearStartupError) {
  folder.write("VORNA.INI", "[VORNA]\r\nDNSServer=127.0.0.1\r\n");
  folder.write("VORNA.DAT", "VORNA Data File\r\nonly two lines");
  EXPECT_FALSE(run());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("VORNA.DAT has no data version"), std::string::npos);
  const auto log = folder.read("VORNA.LOG");
  EXPECT_EQ(log.rfind("2026/01/02-03:04:05 - 9 - ", 0), 0u) << log;
  EXPECT_TRUE(log.ends_with(" in Main\r\n")) << log;
}

#ifndef _WIN32
// The version as the top-level CMakeLists.txt sets it, read from the file itself rather
// than through the headers the build generates from it.
std::string versionWrittenInCMakeLists() {
  // TEST_SOURCE_DIR is the root that holds the top-level CMakeLists.txt.
  const auto root = std::filesystem::path(TEST_SOURCE_DIR);
  std::ifstream file(root / "CMakeLists.txt");
  EXPECT_TRUE(file) << root;
  // Only lines that begin with set(VORNA_VERSION_MAJOR|MINOR|REVISION n) count. A later match for
  // the same part overwrites an earlier one.
  const std::regex setLine(R"(^set\(VORNA_VERSION_(MAJOR|MINOR|REVISION) (\d+)\))");
  std::map<std::string, std::string> parts;
  for (std::string line; std::getline(file, line);) {
    std::smatch match;
    if (std::regex_search(line, match, setLine)) parts[match[1]] = match[2];
  }
  // A part that is never found reads as an empty string through map::operator[]. For example,
  // MAJOR 1, MINOR 1 and REVISION 61 give "1.1.61".
  return parts["MAJOR"] + "." + parts["MINOR"] + "." + parts["REVISION"];
}
#endif

TEST(ProgramVersion, IsMajorMinorRevision) {
  EXPECT_EQ(startup::formatVersion({1, 1, 61}), "1.1.61");
#ifdef _WIN32
  // Read back from the executable's version resource.
  EXPECT_EQ(startup::formatVersion(startup::runningProgramVersion()), TEST_VORNA_VERSION_TEXT);
#else
  // Outside Windows, the running version must equal the numbers read straight from CMakeLists.txt.
  EXPECT_EQ(startup::formatVersion(startup::runningProgramVersion()), versionWrittenInCMakeLists());
#endif
}

}  // namespace
}  // namespace vorna::testing
