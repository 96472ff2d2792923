// The account detection against Wine's real registry: keys and values written with the
// registry functions, read, redirected and restored through Win32Registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "accounts/mail_accounts.h"
#include "fs/file_system.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "win32/registry.h"

namespace vorna::testing {
namespace {

// The mailto command's default value; SetUp saves it and points it at an Outlook Express command,
// the case the detection accepts.
constexpr const char* kMailto = "mailto\\shell\\open\\command";
constexpr const char* kAccounts = "Software\\Microsoft\\Internet Account Manager\\Accounts";
// "pop." (4) + 290 + ".example" (8) gives 302 characters, more than 255.
const std::string kLongServer = "pop." + std::string(290, 'l') + ".example";

// Creates the key path as needed; a failed ASSERT returns only from this helper, and the test goes
// on.
void setRaw(HKEY root, const std::string& path, const char* name, DWORD type, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
  // The bytes are stored exactly as given, so a REG_SZ without a trailing NUL stays without one.
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

std::string raw(HKEY root, const std::string& path, const char* name) {
  char data[1024];
  DWORD size = sizeof data;
  // "(none)" covers an absent value and any failed read, including data over the 1024-byte buffer.
  if (RegGetValueA(root, path.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, nullptr, data, &size) != ERROR_SUCCESS) return "(none)";
  return std::string(data, size);
}

// REG_SZ data as the registry holds it, with its terminating NUL.
std::string sz(const std::string& text) { return text + '\0'; }
// The DWORD's 4 bytes in memory order, the same bytes REG_DWORD data holds on Windows.
std::string dword(DWORD n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

class RealRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMailto = raw(HKEY_CLASSES_ROOT, kMailto, nullptr);
    setRaw(HKEY_CLASSES_ROOT, kMailto, nullptr, REG_SZ, sz("\"C:\\Program Files\\Outlook Express\\msimn.exe\" /mailurl:%1"));
    // Four numbered accounts: a POP3 one with a DWORD port, an IMAP-only one, one with an
    // unterminated server and a text port, and one with over-long names; the tests expect the IMAP
    // one and "Other" to be left out.
    const auto first = std::string(kAccounts) + "\\00000001";
    setRaw(HKEY_CURRENT_USER, first, "POP3 Server", REG_SZ, sz("pop.one.example"));
    setRaw(HKEY_CURRENT_USER, first, "POP3 Port", REG_DWORD, dword(995));
    setRaw(HKEY_CURRENT_USER, first, "SMTP Email Address", REG_SZ, sz("one@example.org"));
    const auto imap = std::string(kAccounts) + "\\00000002";
    setRaw(HKEY_CURRENT_USER, imap, "IMAP Server", REG_SZ, sz("imap.example"));
    setRaw(HKEY_CURRENT_USER, imap, "SMTP Email Address", REG_SZ, sz("imap@example.org"));
    const auto third = std::string(kAccounts) + "\\00000003";
    setRaw(HKEY_CURRENT_USER, third, "POP3 Server", REG_SZ, "pop.three.example");  // stored without its NUL
    setRaw(HKEY_CURRENT_USER, third, "POP3 Port", REG_SZ, sz("1100"));           // a port stored as text
    setRaw(HKEY_CURRENT_USER, third, "SMTP Email Address", REG_SZ, sz("three@example.org"));
    // Longer than the 255 characters a fixed buffer would take: a server name and a value name.
    const auto fourth = std::string(kAccounts) + "\\00000004";
    setRaw(HKEY_CURRENT_USER, fourth, std::string(300, 'n').c_str(), REG_SZ, sz("x"));
    setRaw(HKEY_CURRENT_USER, fourth, "POP3 Server", REG_SZ, sz(kLongServer));
    setRaw(HKEY_CURRENT_USER, fourth, "SMTP Email Address", REG_SZ, sz("l@example.org"));
    setRaw(HKEY_CURRENT_USER, std::string(kAccounts) + "\\Other", "POP3 Server", REG_SZ, sz("x"));
  }
  void TearDown() override {
    // Removes the whole Internet Account Manager tree, accounts and all.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Account Manager");
    // "(none)" means no default was read in SetUp, and then nothing is written back.
    if (savedMailto != "(none)") setRaw(HKEY_CLASSES_ROOT, kMailto, nullptr, REG_SZ, savedMailto);
  }

  std::string savedMailto;
  win32::Win32Registry registry;
  RecordingDialogs dialogs;
  // Declared after registry and dialogs, so both exist when mail is built from them.
  accounts::MailAccounts mail{registry, dialogs, englishTexts()};
  TempFolder folder;
  fs::StdFileSystem files;
  // Declared after files for the same reason: the store is built over it.
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
};

TEST_F(RealRegistry, AccountsAreFoundRedirectedAndRestored) {
  settings::AccountTable table;
  ASSERT_EQ(accounts::configureMailClient(mail, table, *store, folder.programFolder()), accounts::AutoConfigResult::Done);
  EXPECT_TRUE(dialogs.shown.empty());
  // The table counts from 1: table[1] to table[3] are accounts 00000001, 00000003 and 00000004.
  ASSERT_EQ(table.NumAccount, 3);
  EXPECT_EQ(table[1].RegKey, "00000001");
  EXPECT_EQ(table[1].PortNr, "995");
  EXPECT_EQ(table[2].RegKey, "00000003");
  EXPECT_EQ(table[2].Server, "pop.three.example");
  EXPECT_EQ(table[2].PortNr, "1100");
  EXPECT_EQ(table[3].RegKey, "00000004");
  EXPECT_EQ(table[3].Server, kLongServer);
  // Account 00000004 has no POP3 Port value and reads as "110".
  EXPECT_EQ(table[3].PortNr, "110");

  const std::string keys[] = {std::string(kAccounts) + "\\00000001", std::string(kAccounts) + "\\00000003",
                              std::string(kAccounts) + "\\00000004"};
  // Each account taken is pointed at localhost on port 7500 plus its table position, e.g. 00000003
  // is second and gets 7502, with a POP3 Timeout of 300.
  for (int n = 1; n <= 3; ++n) {
    const auto& key = keys[n - 1];
    EXPECT_EQ(raw(HKEY_CURRENT_USER, key, "POP3 Server"), sz("localhost"));
    EXPECT_EQ(raw(HKEY_CURRENT_USER, key, "POP3 Port"), dword(static_cast<DWORD>(7500 + n)));
    EXPECT_EQ(raw(HKEY_CURRENT_USER, key, "POP3 Timeout"), dword(300));
  }
  // The IMAP-only account is not touched.
  EXPECT_EQ(raw(HKEY_CURRENT_USER, std::string(kAccounts) + "\\00000002", "POP3 Port"), "(none)");

  settings::AccountTable restored;
  // Reads back what configureMailClient saved through the profile store in the program folder.
  EXPECT_EQ(mail.Ripristina_Account(restored, *store, folder.programFolder()).result,
            accounts::RestoreOutcome::Result::Done);
  EXPECT_EQ(raw(HKEY_CURRENT_USER, keys[0], "POP3 Server"), sz("pop.one.example"));
  EXPECT_EQ(raw(HKEY_CURRENT_USER, keys[0], "POP3 Port"), dword(995));
  EXPECT_EQ(raw(HKEY_CURRENT_USER, keys[1], "POP3 Server"), sz("pop.three.example"));
  // The port written as text "1100" comes back as DWORD 1100.
  EXPECT_EQ(raw(HKEY_CURRENT_USER, keys[1], "POP3 Port"), dword(1100));
  // Account 00000004 had no timeout in SetUp, yet it reads 60 once restored.
  EXPECT_EQ(raw(HKEY_CURRENT_USER, keys[2], "POP3 Timeout"), dword(60));
}

// Names and values longer than the buffers an enumeration starts with (a key may change
// between the query of its sizes and the enumeration) are read whole, not where the
// enumeration stopped.
TEST_F(RealRegistry, EntriesLongerThanTheStartingBuffersAreReadWhole) {
  // Starts its buffers at 4, so almost every name and value has to grow before it is read whole.
  win32::Win32Registry small(4);
  EXPECT_EQ(small.subkeys(RegistryRoot::CurrentUser, kAccounts), registry.subkeys(RegistryRoot::CurrentUser, kAccounts));
  const auto path = std::string(kAccounts) + "\\00000004";
  const auto values = small.values(RegistryRoot::CurrentUser, path);
  ASSERT_TRUE(values);
  // The 300-character name, POP3 Server and SMTP Email Address, in the order SetUp wrote them.
  ASSERT_EQ(values->size(), 3u);
  EXPECT_EQ((*values)[0].name, std::string(300, 'n'));
  EXPECT_EQ((*values)[1].data, sz(kLongServer));
  EXPECT_EQ((*values)[2].data, sz("l@example.org"));
  // A subkey named with 200 zeros: six subkeys in all, counting 00000001 to 00000004 and "Other".
  setRaw(HKEY_CURRENT_USER, std::string(kAccounts) + "\\" + std::string(200, '0'), "POP3 Server", REG_SZ, sz("x"));
  const auto names = small.subkeys(RegistryRoot::CurrentUser, kAccounts);
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 6u);
  EXPECT_NE(std::find(names->begin(), names->end(), std::string(200, '0')), names->end());
}

TEST_F(RealRegistry, OutlookInAMixedCaseOfficeFolderIsNotRecognised) {
  // OUTLOOK.EXE under "Microsoft Office\Office" makes Rileva_Account return false after one
  // CannotConfigureAutomatically box.
  setRaw(HKEY_CLASSES_ROOT, kMailto, nullptr, REG_SZ, sz("C:\\Program Files\\Microsoft Office\\Office\\OUTLOOK.EXE /m %1"));
  settings::AccountTable table;
  EXPECT_FALSE(mail.Rileva_Account(table));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, english(language::Text::CannotConfigureAutomatically));
}

}  // namespace
}  // namespace vorna::testing
