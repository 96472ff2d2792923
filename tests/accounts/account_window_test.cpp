#include <gtest/gtest.h>

#include "accounts/account_window.h"
#include "fs/file_system.h"
#include "support/fake_registry.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace accounts;

class AccountWindow : public ::testing::Test {
 protected:
  AccountWindowPresenter open(MailAccounts* mail = nullptr) {
    settings.Language = "2";
    settings::Carica_Account_INI(table, *store, folder.programFolder());
    return AccountWindowPresenter({settings, table, *store, folder.programFolder(), dialogs,
                                   [](int entry) { return entry == 23 ? "Email|POP3 Server|POP3 Port |VORNA Port |" : "text " + std::to_string(entry); }, mail,
                                   [this] { ++changes; }});
  }
  static void type(AccountWindowPresenter& w, const std::string& email, const std::string& server, const std::string& port) {
    w.setBox(0, email);
    w.setBox(1, server);
    w.setBox(2, port);
  }
  std::vector<std::string> shownTexts() {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.shown) texts.push_back(box.text);
    dialogs.shown.clear();
    return texts;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  settings::Settings settings;
  settings::AccountTable table;
  RecordingDialogs dialogs;
  int changes = 0;
};

TEST_F(AccountWindow, DetectedAccountsDisableHandEntry) {
  folder.write("VORNA.INI",
               "[Accounts]\r\nDetected=1\r\nRegKey01=00000001\r\nServer01=pop.a\r\nPortNr01=110\r\nEmailA01=a@x\r\n"
               "RegKey02=00000002\r\nServer02=pop.b\r\nPortNr02=995\r\nEmailA02=b@x\r\n");
  settings.Detected = "1";
  auto w = open();
  const auto& v = w.view();
  EXPECT_FALSE(v.autoConfigEnabled);
  EXPECT_TRUE(v.restoreEnabled);
  EXPECT_FALSE(v.handEntryEnabled);
  ASSERT_EQ(v.rows.size(), 2u);
  EXPECT_EQ(v.rows[0].localPort, "7501");
  EXPECT_EQ(v.rows[1].localPort, "7502");
  w.MFGA_Click(1);
  EXPECT_EQ(v.selectedRow, 0) << "a row found in the mail client cannot be chosen";
  EXPECT_EQ(v.boxes[0], "");
  EXPECT_EQ(w.columnTitles(), (std::vector<std::string>{"Email", "POP3 Server", "POP3 Port ", "VORNA Port ", "", "text 61"}));
  const auto captions = w.captions();
  EXPECT_EQ((std::vector<std::string>{captions.title, captions.autoConfig, captions.restore, captions.exit, captions.add,
                                      captions.modify, captions.remove, captions.security}),
            (std::vector<std::string>{"text 19", "text 20", "text 21", "text 22", "text 40", "text 41", "text 42", "text 61"}));
  EXPECT_EQ(captions.securityChoices, (std::array<std::string, 4>{"text 62", "text 63", "text 64", "text 65"}));
  EXPECT_EQ(w.securityLabel(settings::Security::StartTls), "text 65");
  EXPECT_EQ(w.securityLabel(settings::Security::Invalid), "?");
}

// A server that is the filter's own port would have the filter connect to itself without
// end: refused at entry, as any other wrong entry, and nothing is written.
TEST_F(AccountWindow, ServerThatIsTheFilterItselfIsRefused) {
  auto w = open();
  EXPECT_EQ(w.view().security, settings::Security::Auto) << "what an account typed in gets unless chosen otherwise";
  for (const auto& [server, port] : {std::pair{"localhost", "7501"}, {"127.0.0.1", "7000"}, {"[::1]", "7550"}}) {
    type(w, "a@example.org", server, port);
    EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Refused) << server << ":" << port;
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 66"});
  }
  EXPECT_EQ(table.NumAccount, 0);
  EXPECT_EQ(changes, 0);
  type(w, "a@example.org", "pop.example.org", "110");
  ASSERT_EQ(w.InserisciAccountManuale(), Outcome::Done);
  w.MFGA_Click(1);
  w.setBox(1, "localhost");
  w.setBox(2, "7502");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 66"});
  EXPECT_EQ(table[1].Server, "pop.example.org");
}

TEST_F(AccountWindow, HandEntryAddModifyDelete) {
  auto w = open();
  EXPECT_FALSE(w.view().restoreEnabled);
  EXPECT_TRUE(w.view().handEntryEnabled);

  type(w, "a@example.org", "pop.example.org", "");
  EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 32"});
  type(w, "a@example.org", "pop.example.org", "110");
  EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Done);
  EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Refused);
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 33"});
  type(w, "a@example.org", "pop.example.org", "995");  // differs only in the port
  w.setSecurity(settings::Security::None);
  EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Done);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nRegKey01=00000000\r\nServer01=pop.example.org\r\nPortNr01=110\r\nEmailA01=a@example.org\r\n"
            "Security01=auto\r\n"
            "RegKey02=00000000\r\nServer02=pop.example.org\r\nPortNr02=995\r\nEmailA02=a@example.org\r\n")
      << "typed in, an account is automatic unless the user chose otherwise";
  ASSERT_EQ(w.view().rows.size(), 2u);
  EXPECT_EQ(w.view().rows[1].localPort, "7502");

  w.MFGA_Click(1);
  EXPECT_EQ(w.view().boxes[2], "110");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Refused) << "unchanged, it repeats its own row";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 33"});
  w.setBox(1, "pop2.example.org");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Done);
  EXPECT_EQ(table[1].Server, "pop2.example.org");
  EXPECT_EQ(w.view().rows[0].localPort, "7501");
  w.setSecurity(settings::Security::StartTls);
  type(w, "a@example.org", "pop.example.org", "995");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Refused) << "the security alone makes no other account";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 33"});
  type(w, "a@example.org", "pop2.example.org", "110");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Done) << "but may be all that changes in a row";
  EXPECT_EQ(table[1].security, settings::Security::StartTls);
  w.setBox(2, "1110");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Done);
  EXPECT_EQ(table[1].security, settings::Security::StartTls);
  w.MFGA_Click(2);
  EXPECT_EQ(w.view().security, settings::Security::None) << "a row brings its own security";
  w.MFGA_Click(1);
  EXPECT_EQ(w.view().security, settings::Security::StartTls);
  w.setSecurity(settings::Security::None);
  w.setBox(2, "110");
  EXPECT_EQ(w.ModificaAccountManuale(), Outcome::Done);
  shownTexts();

  EXPECT_EQ(w.EliminaAccountManuale(), Outcome::Refused) << "the first of two rows";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 35"});
  w.MFGA_Click(2);
  EXPECT_EQ(w.EliminaAccountManuale(), Outcome::Done);
  EXPECT_EQ(table.NumAccount, 1);
  EXPECT_EQ(w.view().rows.size(), 1u);
  EXPECT_EQ(w.EliminaAccountManuale(), Outcome::Refused) << "no new selection";
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"text 35"});
  EXPECT_EQ(folder.read("VORNA.INI"),
            "[Accounts]\r\nRegKey01=00000000\r\nServer01=pop2.example.org\r\nPortNr01=110\r\nEmailA01=a@example.org\r\n"
            "Security01=none\r\nRegKey02=\r\nServer02=\r\nPortNr02=\r\nEmailA02=\r\n")
      << "a security once written is overwritten, where the file has it";
}

TEST_F(AccountWindow, FiftyFirstAccountIsRefused) {
  for (int n = 1; n <= settings::kMaxAccounts; ++n) {
    table[n] = {"00000000", "a" + std::to_string(n) + "@x", "pop", "110", ""};
  }
  table.NumAccount = settings::kMaxAccounts;
  settings::Salva_Account_INI(table, *store, folder.programFolder());
  auto w = open();
  type(w, "new@x", "pop", "110");
  EXPECT_EQ(w.InserisciAccountManuale(), Outcome::Refused);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "No more than 50 accounts can be configured.");
  EXPECT_EQ(table.NumAccount, settings::kMaxAccounts);
}

TEST_F(AccountWindow, AutoConfigAndRestoreThroughTheMailClient) {
  FakeRegistry registry;
  registry.key(RegistryRoot::ClassesRoot, "mailto\\shell\\open\\command").values.push_back({"", kRegString, FakeRegistry::sz("msimn.exe")});
  const std::string key = "Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001";
  registry.key(RegistryRoot::CurrentUser, key).values = {{"POP3 Server", kRegString, FakeRegistry::sz("pop.real")},
                                                         {"SMTP Email Address", kRegString, FakeRegistry::sz("me@x")}};
  MailAccounts mail(registry, dialogs, [](int entry) { return "text " + std::to_string(entry); });
  settings.Detected = "0";
  auto w = open(&mail);
  EXPECT_TRUE(w.view().autoConfigEnabled);
  w.cmd_auto_config_Click();
  EXPECT_EQ(settings.Detected, "1");
  ASSERT_EQ(w.view().rows.size(), 1u);
  EXPECT_EQ(w.view().rows[0].server, "pop.real");
  EXPECT_EQ(registry.value(RegistryRoot::CurrentUser, key, "POP3 Server")->data, FakeRegistry::sz("localhost"));

  w.cmd_ripristina_Click();
  EXPECT_EQ(registry.value(RegistryRoot::CurrentUser, key, "POP3 Server")->data, FakeRegistry::sz("pop.real"));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"text 24", "text 25", "text 26"}));
  EXPECT_EQ(folder.read("VORNA.INI"), "[Accounts]\r\nDetected=0\r\n");
  EXPECT_TRUE(w.view().rows.empty());
  EXPECT_TRUE(w.view().autoConfigEnabled);
  EXPECT_FALSE(w.view().restoreEnabled);
  EXPECT_EQ(table.NumAccount, 0) << "the listeners follow the emptied table";
  EXPECT_TRUE(open().view().autoConfigEnabled) << "opened again after a restore";
}

}  // namespace
}  // namespace vorna::testing
