/*
 * Tests the account window's presenter and the accounts command against a real VORNA.INI in a
 * temporary folder. They use a profile store that can be told to refuse writes, recorded message
 * boxes with a settable answer and, in the second fixture, a fake registry holding the mail
 * client's account. Each test opens a presenter over the table loaded from the file, acts as the
 * user would, and checks the view, the boxes shown, the table, the file's exact text, the registry
 * and how often the change listener ran.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "accounts/account_window.h"
#include "accounts/accounts_command.h"
#include "fs/file_system.h"
#include "support/fake_registry.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/refusing_writes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using language::Text;
using language::withValues;

using namespace accounts;

class AccountWindow : public ::testing::Test {
 protected:
  // Each call reloads the table from the file, so a later open sees what earlier steps wrote. The
  // listener counts every notification in changes.
  AccountWindowPresenter open(MailAccounts* mail = nullptr) {
    settings.Language = language::Language::English;
    settings::loadAccounts(table, *store, folder.programFolder());
    return AccountWindowPresenter({settings, table, *store, folder.programFolder(), dialogs,
                                   language::Texts(settings), mail,
                                   [this] { ++changes; }});
  }
  // Boxes 0, 1 and 2 hold the email, the server and the port, as the view's boxes array shows.
  static void type(AccountWindowPresenter& w, const std::string& email, const std::string& server, const std::string& port) {
    w.setBox(0, email);
    w.setBox(1, server);
    w.setBox(2, port);
  }
  // Clears the record, so each check sees only the boxes shown since the previous call.
  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    dialogs.shown.clear();
    return texts;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  // Wraps the platform store; its refuse flag makes writes to VORNA.INI fail.
  std::unique_ptr<RefusingProfileStore> store =
      std::make_unique<RefusingProfileStore>(profile::makePlatformProfileStore(files));
  settings::Settings settings;
  settings::AccountTable table;
  RecordingDialogs dialogs;
  int changes = 0;
};

TEST_F(AccountWindow, DetectedAccountsDisableHandEntry) {
  folder.write("VORNA.INI",
               "[Accounts]\r\nDetected=1\r\nRegKey01=00000001\r\nServer01=pop.a\r\nPortNr01=110\r\nEmailA01=a@x\r\n"
               "RegKey02=00000002\r\nServer02=pop.b\r\nPortNr02=995\r\nEmailA02=b@x\r\n");
  // Set to match the file's Detected=1.
  settings.Detected = "1";
  auto w = open();
  const auto& v = w.view();
  EXPECT_FALSE(v.autoConfigEnabled);
  EXPECT_TRUE(v.restoreEnabled);
  EXPECT_FALSE(v.handEntryEnabled);
  ASSERT_EQ(v.rows.size(), 2u);
  // The local port follows the row number: row 1 listens on 7501, row 2 on 7502.
  EXPECT_EQ(v.rows[0].localPort, "7501");
  EXPECT_EQ(v.rows[1].localPort, "7502");
  EXPECT_FALSE(v.securityEnabled);
  EXPECT_FALSE(v.modifyEnabled);
  // Row numbers start at 1; the view's selectedRow holds the chosen number, and 0 means none.
  w.select(2);
  EXPECT_EQ(v.selectedRow, 2) << "a row found in the mail client is chosen for its security";
  EXPECT_EQ(v.boxes[0], "b@x");
  EXPECT_FALSE(v.handEntryEnabled) << "its boxes stay closed to typing";
  EXPECT_TRUE(v.securityEnabled);
  EXPECT_TRUE(v.modifyEnabled);
  // A detected row can be modified, for its security, but never deleted.
  EXPECT_FALSE(v.deleteEnabled);
  // Compared exactly, including the trailing spaces and the empty column.
  EXPECT_EQ(w.columnTitles(),
            (std::vector<std::string>{"Email", "POP3 Server", "POP3 Port ", "VORNA Port ", "", english(Text::Security)}));
  const auto captions = w.captions();
  EXPECT_EQ((std::vector<std::string>{captions.title, captions.autoConfig, captions.restore, captions.exit, captions.add,
                                      captions.modify, captions.remove, captions.security}),
            english({Text::AccountWindowTitle, Text::AutoConfig, Text::Restore, Text::Exit, Text::Add, Text::Modify,
                     Text::Delete, Text::Security}));
  EXPECT_EQ(std::vector<std::string>(captions.securityChoices.begin(), captions.securityChoices.end()),
            english({Text::SecurityAuto, Text::SecurityNone, Text::SecurityTls, Text::SecurityStartTls}));
  EXPECT_EQ(w.securityLabel(settings::Security::StartTls), english(Text::SecurityStartTls));
  // A value with no label shows as "?".
  EXPECT_EQ(w.securityLabel(settings::Security::Invalid), "?");
}

// A server that is the filter's own port would have the filter connect to itself without
// end: refused at entry, as any other wrong entry, and nothing is written.
TEST_F(AccountWindow, ServerThatIsTheFilterItselfIsRefused) {
  auto w = open();
  EXPECT_EQ(w.view().security, settings::Security::Auto) << "what an account typed in gets unless chosen otherwise";
  // Three spellings of the local host, each with a different port, are all refused with the same
  // box.
  for (const auto& [server, port] : {std::pair{"localhost", "7501"}, {"127.0.0.1", "7000"}, {"[::1]", "7550"}}) {
    type(w, "a@example.org", server, port);
    EXPECT_EQ(w.addTyped(), Outcome::Refused) << server << ":" << port;
    EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::ServerIsFilter)});
  }
  // A refusal writes nothing and calls no listener.
  EXPECT_EQ(table.NumAccount, 0);
  EXPECT_EQ(changes, 0);
  type(w, "a@example.org", "pop.example.org", "110");
  ASSERT_EQ(w.addTyped(), Outcome::Done);
  w.select(1);
  // Modifying an existing row to point at the filter is refused too, and the row keeps its server.
  w.setBox(1, "localhost");
  w.setBox(2, "7502");
  EXPECT_EQ(w.modifySelected(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::ServerIsFilter)});
  EXPECT_EQ(table[1].Server, "pop.example.org");
}

TEST_F(AccountWindow, HandEntryAddModifyDelete) {
  auto w = open();
  EXPECT_FALSE(w.view().restoreEnabled);
  EXPECT_TRUE(w.view().handEntryEnabled);

  type(w, "a@example.org", "pop.example.org", "");
  // An empty port counts as a missing field.
  EXPECT_EQ(w.addTyped(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::AllFieldsRequired)});
  type(w, "a@example.org", "pop.example.org", "110");
  EXPECT_EQ(w.addTyped(), Outcome::Done);
  // The same three values again repeat row 1 and are refused.
  EXPECT_EQ(w.addTyped(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::AlreadyInserted)});
  type(w, "a@example.org", "pop.example.org", "995");  // differs only in the port
  w.setSecurity(settings::Security::None);
  EXPECT_EQ(w.addTyped(), Outcome::Done);
  // One notification for each accepted add; refusals at entry add none.
  EXPECT_EQ(changes, 2);
  // No Detected line, since there was no file before. The automatic account gets a Security line,
  // while the one set to None gets none.
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nRegKey01=00000000\r\nServer01=pop.example.org\r\nPortNr01=110\r\nEmailA01=a@example.org\r\n"
            "Security01=auto\r\n"
            "RegKey02=00000000\r\nServer02=pop.example.org\r\nPortNr02=995\r\nEmailA02=a@example.org\r\n")
      << "typed in, an account is automatic unless the user chose otherwise";
  ASSERT_EQ(w.view().rows.size(), 2u);
  EXPECT_EQ(w.view().rows[1].localPort, "7502");

  w.select(1);
  EXPECT_EQ(w.view().boxes[2], "110");
  // Compared with every row, including its own, so an unchanged modify is refused.
  EXPECT_EQ(w.modifySelected(), Outcome::Refused) << "unchanged, it repeats its own row";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::AlreadyInserted)});
  w.setBox(1, "pop2.example.org");
  EXPECT_EQ(w.modifySelected(), Outcome::Done);
  EXPECT_EQ(table[1].Server, "pop2.example.org");
  EXPECT_EQ(w.view().rows[0].localPort, "7501");
  w.setSecurity(settings::Security::StartTls);
  EXPECT_EQ(w.modifySelected(), Outcome::Done) << "a change of security alone is a change";
  EXPECT_EQ(table[1].security, settings::Security::StartTls);
  EXPECT_EQ(w.modifySelected(), Outcome::Refused) << "confirmed again unchanged";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::AlreadyInserted)});
  w.setBox(2, "1110");
  EXPECT_EQ(w.modifySelected(), Outcome::Done);
  // Changing only the port keeps the security chosen before.
  EXPECT_EQ(table[1].security, settings::Security::StartTls);
  w.select(2);
  // Selecting a row loads that row's security into the choice.
  EXPECT_EQ(w.view().security, settings::Security::None) << "a row brings its own security";
  w.select(1);
  EXPECT_EQ(w.view().security, settings::Security::StartTls);
  w.setSecurity(settings::Security::None);
  w.setBox(2, "110");
  EXPECT_EQ(w.modifySelected(), Outcome::Done);
  shownTexts();

  // Only the last row can be deleted; row 1 of 2 is still selected.
  EXPECT_EQ(w.deleteLast(), Outcome::Refused) << "the first of two rows";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::OnlyLastDeleted)});
  w.select(2);
  EXPECT_EQ(w.deleteLast(), Outcome::Done);
  EXPECT_EQ(table.NumAccount, 1);
  EXPECT_EQ(w.view().rows.size(), 1u);
  // The delete leaves no row selected, so a second delete is refused.
  EXPECT_EQ(w.deleteLast(), Outcome::Refused) << "no new selection";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::OnlyLastDeleted)});
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nRegKey01=00000000\r\nServer01=pop2.example.org\r\nPortNr01=110\r\nEmailA01=a@example.org\r\n")
      << "the table is written whole: the deleted account and the plain one's security leave no lines";
}

TEST_F(AccountWindow, FiftyFirstAccountIsRefused) {
  for (int n = 1; n <= settings::kMaxAccounts; ++n) {
    // Rows are numbered 1 to kMaxAccounts; writeAccountKeys puts them into the file so that open
    // loads them back.
    table[n] = {"00000000", "a" + std::to_string(n) + "@x", "pop", "110", ""};
  }
  table.NumAccount = settings::kMaxAccounts;
  settings::writeAccountKeys(table, *store, folder.programFolder());
  auto w = open();
  type(w, "new@x", "pop", "110");
  EXPECT_EQ(w.addTyped(), Outcome::Refused);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // The exact English text, with the limit written out.
  EXPECT_EQ(dialogs.shown[0].text, "No more than 50 accounts can be configured.");
  EXPECT_EQ(table.NumAccount, settings::kMaxAccounts);
}

TEST_F(AccountWindow, AutoConfigAndRestoreThroughTheMailClient) {
  FakeRegistry registry;
  // The command registered for mailto links names the mail client, and the account key beneath
  // holds its server and address.
  registry.key(RegistryRoot::ClassesRoot, "mailto\\shell\\open\\command").values.push_back({"", kRegString, FakeRegistry::sz("msimn.exe")});
  const std::string key = "Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001";
  registry.key(RegistryRoot::CurrentUser, key).values = {{"POP3 Server", kRegString, FakeRegistry::sz("pop.real")},
                                                         {"SMTP Email Address", kRegString, FakeRegistry::sz("me@x")}};
  MailAccounts mail(registry, dialogs, englishTexts());
  settings.Detected = "0";
  auto w = open(&mail);
  EXPECT_TRUE(w.view().autoConfigEnabled);
  w.configureAutomatically();
  // Automatic configuration marks the settings as detected, adds the real server as a row and
  // points the client's account at the local host.
  EXPECT_EQ(settings.Detected, "1");
  ASSERT_EQ(w.view().rows.size(), 1u);
  EXPECT_EQ(w.view().rows[0].server, "pop.real");
  EXPECT_EQ(registry.value(RegistryRoot::CurrentUser, key, "POP3 Server")->data, FakeRegistry::sz("localhost"));

  // The box names how many accounts are now filtered, here 1.
  EXPECT_EQ(shownTexts(), std::vector<std::string>{withValues(english(Text::AccountsNowFiltered), {"1"})});

  w.restore();
  // The recorded dialogs' default answer declines the question, so the registry and the row stay
  // as they are.
  EXPECT_EQ(shownTexts(), english({Text::RestoreQuestion})) << "No: nothing is restored";
  EXPECT_EQ(registry.value(RegistryRoot::CurrentUser, key, "POP3 Server")->data, FakeRegistry::sz("localhost"));
  EXPECT_TRUE(w.view().restoreEnabled);
  dialogs.answer = Answer::Yes;
  w.restore();
  EXPECT_EQ(registry.value(RegistryRoot::CurrentUser, key, "POP3 Server")->data, FakeRegistry::sz("pop.real"));
  // Only after Yes are the three result boxes shown.
  EXPECT_EQ(shownTexts(),
            english({Text::RestoreQuestion, Text::AccountsRestored, Text::RestartMailClient, Text::FilterInactive}));
  // The restored state leaves only Detected=0 in the section.
  EXPECT_EQ(folder.read("VORNA.INI"), "[Accounts]\r\nDetected=0\r\n");
  EXPECT_TRUE(w.view().rows.empty());
  EXPECT_TRUE(w.view().autoConfigEnabled);
  EXPECT_FALSE(w.view().restoreEnabled);
  EXPECT_EQ(table.NumAccount, 0) << "the listeners follow the emptied table";
  // A fresh open reads that file and offers automatic configuration again.
  EXPECT_TRUE(open().view().autoConfigEnabled) << "opened again after a restore";
}

// Modify and Delete act on a chosen row: offered only while there is one. Delete only
// in hand entry; the security choice with hand entry, or for the chosen row.
TEST_F(AccountWindow, ButtonsFollowTheSelection) {
  struct Enabled {
    bool modify, remove, security;
    bool operator==(const Enabled&) const = default;
  };
  struct Step {
    std::string name;
    std::function<void(AccountWindowPresenter&)> act;
    Enabled enabled;
  };
  folder.write("VORNA.INI", "[Accounts]\r\n" + std::string("RegKey01=00000000\r\nServer01=pop.a\r\nPortNr01=110\r\nEmailA01=a@x\r\n"));
  const Step steps[] = {
      {"opened", [](auto&) {}, {false, false, true}},
      {"a row clicked", [](auto& w) { w.select(1); }, {true, true, true}},
      {"a click beside the rows", [](auto& w) { w.select(5); }, {true, true, true}},
      {"an account added", [](auto& w) { type(w, "b@x", "pop.b", "110"); w.addTyped(); }, {false, false, true}},
      {"the last row clicked", [](auto& w) { w.select(2); }, {true, true, true}},
      {"modified", [](auto& w) { w.setBox(1, "pop.c"); w.modifySelected(); }, {true, true, true}},
      {"deleted", [](auto& w) { w.deleteLast(); }, {false, false, true}},
  };
  auto w = open();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(w);
    const auto& v = w.view();
    EXPECT_EQ((Enabled{v.modifyEnabled, v.deleteEnabled, v.securityEnabled}), step.enabled);
  }
  // One row was there, one was added and one was deleted.
  EXPECT_EQ(table.NumAccount, 1);
}

// Enter adds what the boxes hold, once every box is filled and hand entry is offered.
TEST_F(AccountWindow, EnterAddsFilledBoxes) {
  struct Case {
    std::string email, server, port;
    bool adds;
  };
  // enterAddsTyped checks only that every box holds more than blanks, so the port "x" passes; its
  // value is checked by the add itself.
  const Case cases[] = {
      {"a@x", "pop.x", "110", true}, {"a@x", "pop.x", "", false}, {"", "pop.x", "110", false},
      {"a@x", " \t", "110", false}, {" a@x ", "pop.x", "x", true},  // the port is judged when added
  };
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email + "|" + c.server + "|" + c.port);
    type(w, c.email, c.server, c.port);
    EXPECT_EQ(w.enterAddsTyped(), c.adds);
  }
  // With Detected=1 no hand entry is offered, so Enter adds nothing even with every box filled.
  folder.write("VORNA.INI", "[Accounts]\r\nDetected=1\r\n" + std::string("RegKey01=00000001\r\nServer01=pop.a\r\nPortNr01=110\r\nEmailA01=a@x\r\n"));
  auto detected = open();
  type(detected, "a@x", "pop.x", "110");
  EXPECT_FALSE(detected.enterAddsTyped()) << "no hand entry beside the mail client's accounts";
}

// An account found in the mail client keeps the server it was found with; its security,
// the filter's own way to that server, can be changed (a port-995 account given TLS).
TEST_F(AccountWindow, DetectedAccountTakesANewSecurityAlone) {
  folder.write("VORNA.INI",
               "[Accounts]\r\nDetected=1\r\nRegKey01=00000001\r\nServer01=pop.a\r\nPortNr01=995\r\nEmailA01=a@x\r\n");
  settings.Detected = "1";
  auto w = open();
  w.select(1);
  // A detected account on 995 was loaded without a Security line, so it reads as None.
  EXPECT_EQ(w.view().security, settings::Security::None);
  EXPECT_EQ(w.modifySelected(), Outcome::Refused) << "nothing changed";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{english(Text::AlreadyInserted)});
  // The typed server is ignored for a detected row: only the new security is written, as the file
  // below shows.
  w.setBox(1, "typed.over");
  w.setSecurity(settings::Security::Tls);
  EXPECT_EQ(w.modifySelected(), Outcome::Done);
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nDetected=1\r\nRegKey01=00000001\r\nServer01=pop.a\r\nPortNr01=995\r\nEmailA01=a@x\r\n"
            "Security01=tls\r\n");
  EXPECT_EQ(w.view().rows[0].security, settings::Security::Tls);
  EXPECT_EQ(w.securityLabel(w.view().rows[0].security), "TLS");
  EXPECT_EQ(w.securityLabel(settings::Security::None), "None") << "the grid shows a plain account as the choice does";
  // One notification, for the one accepted change.
  EXPECT_EQ(changes, 1);
}

// Typed entries as the window and `vorna accounts` take them: every field more than
// blanks, a port 1..65535; what they refuse is said at entry, never at every fetch.
TEST_F(AccountWindow, EntriesAreCheckedAtEntry) {
  struct Case {
    std::string email, server, port;
    std::string shown;      // "" when accepted
    std::string savedPort;  // as written to the file
  };
  const Case cases[] = {
      {"a@x", "pop.x", "110", "", "110"},
      {" b@x ", "  pop.x", " 995 ", "", "995"},
      {"c@x", "pop.x", "00110", "", "110"},
      {"d@x", "pop.x", "65535", "", "65535"},
      {"e@x", "pop.x", "pop", english(Text::PortOutOfRange), ""},
      {"e@x", "pop.x", "0", english(Text::PortOutOfRange), ""},
      {"e@x", "pop.x", "65536", english(Text::PortOutOfRange), ""},
      {"e@x", "pop.x", "-1", english(Text::PortOutOfRange), ""},
      {"e@x", "pop.x", "1 1", english(Text::PortOutOfRange), ""},
      {"   ", "pop.x", "110", english(Text::AllFieldsRequired), ""},
      {"e@x", "\t", "110", english(Text::AllFieldsRequired), ""},
  };
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email + "|" + c.server + "|" + c.port);
    type(w, c.email, c.server, c.port);
    EXPECT_EQ(w.addTyped(), c.shown.empty() ? Outcome::Done : Outcome::Refused);
    EXPECT_EQ(shownTexts(), c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
    if (c.shown.empty()) {
      // The accepted row is the last one, whose number equals NumAccount.
      EXPECT_EQ(table[table.NumAccount].PortNr, c.savedPort);
    }
  }
  // Four of the eleven cases are accepted; row 2 shows the trimmed text.
  EXPECT_EQ(table.NumAccount, 4);
  EXPECT_EQ(table[2].EmailA, "b@x");
  EXPECT_EQ(table[2].Server, "pop.x");
}

// After Add the new row is not highlighted; a click on a row fills the boxes from it
// even when it is the row clicked before, so Modify never writes other text into it.
TEST_F(AccountWindow, AClickAlwaysFillsTheBoxesFromItsRow) {
  auto w = open();
  type(w, "a@x", "pop.a", "110");
  ASSERT_EQ(w.addTyped(), Outcome::Done);
  w.select(1);
  // A row is selected, but Add still appends a new row and leaves row 1 alone.
  type(w, "b@x", "pop.b", "995");
  ASSERT_EQ(w.addTyped(), Outcome::Done);
  // 0 means no row is highlighted after the add.
  EXPECT_EQ(w.view().selectedRow, 0) << "the new row is not the one clicked";
  w.select(1);
  // Clicking row 1 again reloads its values over the typed ones.
  EXPECT_EQ(w.view().boxes, (std::array<std::string, 3>{"a@x", "pop.a", "110"}));
  w.setBox(1, "pop.a2");
  ASSERT_EQ(w.modifySelected(), Outcome::Done);
  EXPECT_EQ(table[1].Server, "pop.a2");
  EXPECT_EQ(table[2].Server, "pop.b");
}

// `vorna accounts`: an option of security takes effect, alone too; a change leaves the
// file a restart serves (Detected=1).
TEST_F(AccountWindow, TheCommandTakesTheSecurityItIsGiven) {
  std::ostringstream out, errors;
  // Reloads the table from the file before each run, so every command starts from what the
  // previous one wrote, as separate runs would.
  const auto run = [&](std::vector<std::string> words) {
    settings.Language = language::Language::English;
    settings::loadAccounts(table, *store, folder.programFolder());
    return runAccountsCommand(words, {settings, table, *store, folder.programFolder(), dialogs,
                                      englishTexts()},
                              out, errors);
  };
  EXPECT_EQ(run({"add", "a@x", "pop.x", "110"}), 0);
  EXPECT_EQ(settings.Detected, "1");
  // Adding by command records Detected=1 in the file.
  EXPECT_NE(folder.read("VORNA.INI").find("Detected=1\r\n"), std::string::npos);
  EXPECT_EQ(run({"modify", "1", "a@x", "pop.x", "110", "--starttls"}), 0) << "security alone";
  EXPECT_EQ(table[1].security, settings::Security::StartTls);
  EXPECT_EQ(run({"modify", "1", "a@x", "pop.x", "995", "--tls"}), 0);
  EXPECT_EQ(table[1].security, settings::Security::Tls);
  EXPECT_EQ(run({"modify", "1", "a@x", "pop2.x", "995"}), 0);
  EXPECT_EQ(table[1].security, settings::Security::Tls) << "without an option the account keeps its own";
  // The same values and the same security change nothing, so the command fails with 1.
  EXPECT_EQ(run({"modify", "1", "a@x", "pop2.x", "995", "--tls"}), 1) << "nothing changed";
  EXPECT_EQ(run({"add", "b@x", "pop.x", "x110"}), 1);
  // The command's refusals are shown through the same dialogs the window uses.
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{english(Text::AlreadyInserted), english(Text::PortOutOfRange)}));
  EXPECT_EQ(table.NumAccount, 1);
}

// A settings file that cannot be written is said so, and the window shows what the file
// holds.
TEST_F(AccountWindow, AChangeThatCannotBeSavedIsReported) {
  auto w = open();
  type(w, "a@x", "pop.x", "110");
  ASSERT_EQ(w.addTyped(), Outcome::Done);
  // From here on every write to VORNA.INI fails.
  store->refuse = true;
  type(w, "b@x", "pop.x", "110");
  EXPECT_EQ(w.addTyped(), Outcome::Refused);
  w.select(1);
  w.setBox(1, "pop.y");
  EXPECT_EQ(w.modifySelected(), Outcome::Refused);
  EXPECT_EQ(w.deleteLast(), Outcome::Refused);
  // Add, modify and delete are each refused with the same box.
  EXPECT_EQ(shownTexts(), english({Text::SettingsNotWritten, Text::SettingsNotWritten, Text::SettingsNotWritten}));
  ASSERT_EQ(w.view().rows.size(), 1u);
  EXPECT_EQ(w.view().rows[0].server, "pop.x");
  EXPECT_EQ(table.NumAccount, 1);
  // One notification for the saved add and one for each failed try, since the listeners are told
  // after every attempt.
  EXPECT_EQ(changes, 4) << "the listeners follow the file after each try";
}

// Account-list keys of two mail clients; the second stands for a client other than the one the
// mailto command names.
constexpr const char* kOe = "Software\\Microsoft\\Internet Account Manager\\Accounts";
constexpr const char* kOutlook = "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts";

// The mail client's account 00000001 (Outlook Express) as the registry holds it, the
// window's presenter over it, and what the configuration writes to VORNA.LOG.
class AccountsAndMailClient : public AccountWindow {
 protected:
  // Replaces the mailto command, from which the presenter tells which mail client handles mail.
  void mailto(const std::string& command) {
    auto& values = registry.key(RegistryRoot::ClassesRoot, "mailto\\shell\\open\\command").values;
    values = {{"", kRegString, FakeRegistry::sz(command)}};
  }
  // Rewrites account 00000001 with a string server, a DWORD port and a fixed address.
  void clientAccount(const std::string& server, std::uint32_t port) {
    registry.key(RegistryRoot::CurrentUser, key).values = {{"POP3 Server", kRegString, FakeRegistry::sz(server)},
                                                         {"POP3 Port", kRegDword, FakeRegistry::dword(port)},
                                                         {"SMTP Email Address", kRegString, FakeRegistry::sz("me@x")}};
  }
  // Drops the last byte of the stored string data and joins server and port, e.g.
  // "localhost:7501".
  std::string registryServer() const {
    const auto* server = registry.value(RegistryRoot::CurrentUser, key, "POP3 Server");
    const auto* port = registry.value(RegistryRoot::CurrentUser, key, "POP3 Port");
    return server->data.substr(0, server->data.size() - 1) + ":" + dwordText(port->data);
  }
  // The text from [Accounts] to the end of the file, or "" when there is no such section.
  std::string accountsSection() {
    const auto file = folder.read("VORNA.INI");
    const auto at = file.find("[Accounts]");
    return at == std::string::npos ? "" : file.substr(at);
  }

  const std::string key = std::string(kOe) + "\\00000001";
  FakeRegistry registry;
  std::vector<std::string> logged;
  // Collects the description of each logged error.
  MailAccounts mail{registry, dialogs, englishTexts(),
                    [this](const settings::ErrorInfo& line, const std::string&) { logged.push_back(line.description); }};
};

const std::string kOeKey = std::string("MailClientKey=") + kOe + "\r\n";
// A detected account (RegKey 00000001) with its real server; hand-entered accounts use RegKey
// 00000000.
const std::string kRealServer = "RegKey01=00000001\r\nServer01=pop.real\r\nPortNr01=995\r\nEmailA01=me@x\r\n";
const std::string kHandEntered = "RegKey01=00000000\r\nServer01=pop.hand\r\nPortNr01=110\r\nEmailA01=hand@x\r\n";

// Automatic configuration, however often it runs and whatever the file holds, never
// takes the filter's own address for the real server, and never writes over accounts
// entered by hand.
TEST_F(AccountsAndMailClient, AutoConfigKeepsEveryRealServer) {
  struct Case {
    std::string name;
    std::string fileBefore;      // [Accounts] of VORNA.INI, "" for no file
    std::string clientServer;    // the mail client's account as found
    std::uint32_t clientPort;
    int clicks;
    std::string fileAfter;       // [Accounts] afterwards
    std::string clientAfter;     // the mail client's account afterwards
    std::vector<std::string> refused, logged;
    bool restoreAfter;           // a detected row to give back
    std::string redirected = "";  // what each click's box counts, when it ran
  };
  const Case cases[] = {
      {"clicked twice", "[Accounts]\r\nDetected=0\r\n", "pop.real", 995, 2,
       "[Accounts]\r\nDetected=1\r\n" + kOeKey + kRealServer, "localhost:7501", {}, {}, true, "1"},
      {"redirected before Detected=1 was written (a crash)", "[Accounts]\r\nDetected=0\r\n" + kOeKey + kRealServer,
       "localhost", 7501, 1, "[Accounts]\r\nDetected=1\r\n" + kOeKey + kRealServer, "localhost:7501", {}, {}, true,
       "1"},
      {"redirected, and the settings file deleted", "", "LocalHost", 7501, 1,
       "[Accounts]\r\n" + kOeKey + "Detected=1\r\n", "LocalHost:7501", {},
       {"Account 00000001 (me@x) already points at the filter (LocalHost:7501) and VORNA.INI holds no real server "
        "for it: left out"},
       false, "0"},
      {"an account entered by hand keeps its number", "[Accounts]\r\nDetected=0\r\n" + kHandEntered, "pop.real", 995, 1,
       "[Accounts]\r\nDetected=1\r\n" + kOeKey + kHandEntered +
           "RegKey02=00000001\r\nServer02=pop.real\r\nPortNr02=995\r\nEmailA02=me@x\r\n",
       "localhost:7502", {}, {}, true, "1"},
      {"the file's accounts came from another mail client",
       "[Accounts]\r\nDetected=0\r\nMailClientKey=" + std::string(kOutlook) + "\r\n" + kRealServer, "pop.other", 110, 1,
       "[Accounts]\r\nDetected=0\r\nMailClientKey=" + std::string(kOutlook) + "\r\n" + kRealServer, "pop.other:110",
       {english(Text::OtherMailClient) + "\r\n" + kOutlook + "\r\n" + english(Text::AutoConfigNotRun)}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first, so an empty fileBefore really means no file.
    std::filesystem::remove(folder.file("VORNA.INI"));
    if (!c.fileBefore.empty()) folder.write("VORNA.INI", c.fileBefore);
    mailto("msimn.exe");
    clientAccount(c.clientServer, c.clientPort);
    logged.clear();
    settings = {};
    // Detected matches the file: empty with no file, "0" otherwise.
    settings.Detected = c.fileBefore.empty() ? "" : "0";
    auto w = open(&mail);
    for (int click = 0; click < c.clicks; ++click) w.configureAutomatically();
    EXPECT_EQ(accountsSection(), c.fileAfter);
    EXPECT_EQ(registryServer(), c.clientAfter);
    auto shown = c.refused;
    // When configuration ran, each click shows one count box instead of a refusal.
    if (!c.redirected.empty()) {
      shown.assign(static_cast<std::size_t>(c.clicks), withValues(english(Text::AccountsNowFiltered), {c.redirected}));
    }
    EXPECT_EQ(shownTexts(), shown);
    EXPECT_EQ(logged, c.logged);
    EXPECT_EQ(w.view().autoConfigEnabled, !c.refused.empty()) << "disabled once it ran";
    EXPECT_EQ(w.view().restoreEnabled, c.restoreAfter);
    // Hand entry is offered exactly when no detected row is left to give back.
    EXPECT_EQ(w.view().handEntryEnabled, !c.restoreAfter);
    EXPECT_EQ(w.view().selectedRow, 0);
  }
}

// The file forgets the real servers only when every one is back in the mail client.
TEST_F(AccountsAndMailClient, RestoreResetsTheFileOnlyWhenEveryAccountIsBack) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::vector<std::string> shown;
    std::string clientAfter;
  };
  const auto asked = english(Text::RestoreQuestion);
  const auto restored =
      english({Text::RestoreQuestion, Text::AccountsRestored, Text::RestartMailClient, Text::FilterInactive});
  const auto notRestored = english(Text::NotRestored);
  const Case cases[] = {
      {"done", [] {}, restored, "pop.real:995"},
      {"done from a file written before the client's key was kept",
       [this] { folder.write("VORNA.INI", "[Accounts]\r\nDetected=1\r\n" + kRealServer); },
       restored, "pop.real:995"},
      {"no mail client recognised", [this] { mailto("winebrowser %1"); },
       english({Text::RestoreQuestion, Text::CannotConfigureAutomatically, Text::NotRestored}), "localhost:7501"},
      {"another mail client handles mail now", [this] { mailto("C:\\OFFICE\\OUTLOOK.EXE %1"); },
       {asked, english(Text::OtherMailClient) + "\r\n" + kOe + "\r\n" + notRestored}, "localhost:7501"},
      {"the mail client refuses the write", [this] { registry.readOnly = {key}; },
       {asked, english(Text::NotTakenByMailClient) + "\r\nme@x (00000001)\r\n" + notRestored}, "localhost:7501"},
      {"VORNA.INI cannot be written", [this] { store->refuse = true; },
       {asked, english(Text::SettingsNotWritten) + "\r\n" + notRestored}, "pop.real:995"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = "[Accounts]\r\nDetected=1\r\n" + kOeKey + kRealServer;
    folder.write("VORNA.INI", before);
    mailto("msimn.exe");
    clientAccount("localhost", 7501);
    // Reset on each pass because an earlier case's arrange step may have set them.
    registry.readOnly.clear();
    store->refuse = false;
    settings = {};
    settings.Detected = "1";
    auto w = open(&mail);
    c.arrange();
    dialogs.answer = Answer::Yes;
    w.restore();
    EXPECT_EQ(shownTexts(), c.shown);
    EXPECT_EQ(registryServer(), c.clientAfter);
    // Restoring succeeded exactly when the second box shown is the restored message.
    const bool done = c.shown.size() > 1 && c.shown[1] == english(Text::AccountsRestored);
    EXPECT_EQ(accountsSection(), done ? "[Accounts]\r\nDetected=0\r\n" : before);
    EXPECT_EQ(w.view().restoreEnabled, !done);
    EXPECT_EQ(w.view().rows.size(), done ? 0u : 1u);
    EXPECT_EQ(table.NumAccount, done ? 0 : 1) << "the filter serves what the file holds";
  }
}

// A restore gives the mail client's accounts back and never loses the servers typed in
// by hand: they stay, in their order; one whose number changes is named with its new
// port. The window shows the emptied rows before the boxes are read.
TEST_F(AccountsAndMailClient, RestoreKeepsTheAccountsEnteredByHand) {
  const std::string detected2 = "RegKey02=00000001\r\nServer02=pop.real\r\nPortNr02=995\r\nEmailA02=me@x\r\n";
  const std::string hand2 = "RegKey02=00000000\r\nServer02=pop.hand\r\nPortNr02=110\r\nEmailA02=hand@x\r\n";
  struct Case {
    std::string name;
    std::string accounts;  // after Detected=1 and the client's key
    std::string fileAfter;
    std::vector<std::string> extraShown;  // after the three boxes
  };
  const Case cases[] = {
      {"typed in before the mail client's", kHandEntered + detected2, "[Accounts]\r\nDetected=0\r\n" + kHandEntered, {}},
      {"typed in after the mail client's", kRealServer + hand2, "[Accounts]\r\nDetected=0\r\n" + kHandEntered,
       {english(Text::HandEnteredRenumbered) + "\r\nhand@x: 7502 -> 7501"}},
      {"none typed in", kRealServer, "[Accounts]\r\nDetected=0\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write("VORNA.INI", "[Accounts]\r\nDetected=1\r\n" + kOeKey + c.accounts);
    mailto("msimn.exe");
    clientAccount("localhost", 7501);
    settings = {};
    settings.Detected = "1";
    auto w = open(&mail);
    std::vector<std::size_t> drawn;  // rows drawn, and the boxes shown by then
    // Each redraw overwrites drawn, so it ends with the row count and box count at the last
    // redraw.
    w.setViewChanged([&] { drawn = {w.view().rows.size(), dialogs.shown.size()}; });
    dialogs.answer = Answer::Yes;
    w.restore();
    EXPECT_EQ(registryServer(), "pop.real:995");
    EXPECT_EQ(accountsSection(), c.fileAfter);
    auto shown = english({Text::RestoreQuestion, Text::AccountsRestored, Text::RestartMailClient, Text::FilterInactive});
    shown.insert(shown.end(), c.extraShown.begin(), c.extraShown.end());
    EXPECT_EQ(shownTexts(), shown);
    // kept is 1 when a hand-entered row survives as row 1, and 0 otherwise.
    const std::size_t kept = c.fileAfter.find("RegKey01") == std::string::npos ? 0 : 1;
    // Only the question had been shown when the rows were last drawn.
    EXPECT_EQ(drawn, (std::vector<std::size_t>{kept, 1})) << "drawn after the question, before the three boxes";
    EXPECT_EQ(table.NumAccount, static_cast<int>(kept)) << "the filter serves what the file holds";
    EXPECT_EQ(w.view().handEntryEnabled, true);
    EXPECT_EQ(w.view().restoreEnabled, false);
    EXPECT_EQ(w.view().autoConfigEnabled, true);
    EXPECT_EQ(settings.Detected, "0");
  }
}

}  // namespace
}  // namespace vorna::testing
