/*
 * Checks the VORNA.INI settings: first-start defaults, stored values taken as they are, size
 * limits with their defaults, the [Accounts] table with each account's security, and the test for
 * a server that points back at the filter. loadSettings only reads; applyLanguageDefault and
 * applyDetectedDefault fill in a missing Language or Detected and write it to the file, so
 * loadWithDefaults runs them in that order after loading. Accounts load into a 1-based
 * AccountTable up to the first missing or empty RegKey, at most fifty. writeAccountKeys writes
 * slots 1 to NumAccount back key by key.
 */
#include <gtest/gtest.h>

#include "fs/file_system.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/ini_access.h"
#include "settings/own_listeners.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "text/ascii.h"

namespace vorna::testing {
namespace {

using namespace settings;

// Runs through the platform's store: the profile functions themselves under Wine.
class SettingsFile : public ::testing::Test {
 protected:
  std::string ini() const { return folder.read("VORNA.INI"); }
  void givenIni(const std::string& text) const { folder.write("VORNA.INI", text); }
  // programFiles is the Program Files path that the language default is chosen from, or nullopt
  // when it is unset.
  Settings loadWithDefaults(const std::optional<std::string>& programFiles) {
    auto loaded = loadSettings(*store, folder.programFolder());
    applyLanguageDefault(loaded, programFiles, *store, folder.programFolder());
    applyDetectedDefault(loaded, *store, folder.programFolder());
    return loaded;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
};

TEST_F(SettingsFile, FirstStartWritesTheDefaultsByProgramFilesFolder) {
  using language::Language;
  struct Case {
    std::optional<std::string> programFiles;
    std::string language;
    Language shown;
  };
  // Only the exact text C:\Programmi selects Italian (1). A different letter case, a trailing
  // backslash, another name or no value gives English (2).
  const Case cases[] = {{"C:\\Programmi", "1", Language::Italian},
                        {"C:\\programmi", "2", Language::English},
                        {"C:\\Program Files", "2", Language::English},
                        {"C:\\Programmi\\", "2", Language::English},
                        {std::nullopt, "2", Language::English}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programFiles.value_or("(unset)"));
    TempFolder fresh;
    auto loaded = loadSettings(*store, fresh.programFolder());
    // Loading a fresh folder leaves Language unset until the default is applied.
    EXPECT_EQ(loaded.Language, std::nullopt);
    applyLanguageDefault(loaded, c.programFiles, *store, fresh.programFolder());
    applyDetectedDefault(loaded, *store, fresh.programFolder());
    EXPECT_EQ(loaded.Language, c.shown);
    EXPECT_EQ(loaded.Detected, "0");
    // Both defaults are written, each in its own section, in the order they were applied.
    EXPECT_EQ(fresh.read("VORNA.INI"), "[VORNA]\r\nLanguage=" + c.language + "\r\n[Accounts]\r\nDetected=0\r\n");
  }
}

TEST_F(SettingsFile, StoredValuesWinOverDefaultsAndAreTakenAsTheyStand) {
  givenIni("[VORNA]\r\nLanguage=1\r\nDNSServer=not an address\r\n[Accounts]\r\nDetected=1\r\n");
  const auto before = ini();
  // Stored values win even where the default would differ: Language=1 stays Italian under Program
  // Files, and DNSServer is not checked as an address.
  const auto loaded = loadWithDefaults(std::string("C:\\Program Files"));
  EXPECT_EQ(loaded.Language, language::Language::Italian);
  EXPECT_EQ(loaded.DNSServer, "not an address");
  EXPECT_EQ(loaded.Detected, "1");
  // Nothing was missing, so the file is not rewritten.
  EXPECT_EQ(ini(), before);
}

TEST_F(SettingsFile, MaxMessageMBIsReadWithItsDefault) {
  givenIni("[VORNA]\r\nMaxMessageMB=12\r\n");
  // 12 MB is 12 << 20 = 12582912 bytes.
  EXPECT_EQ(maxMessageBytes(loadWithDefaults(std::nullopt)), std::size_t{12} << 20);
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 256}, {"1", 1}, {" 64 ", 64}, {"4096", 4096}, {"0", 256}, {"4097", 256}, {"-5", 256}, {"12MB", 256}, {"99999", 256}};
  for (const auto& [text, mb] : cases) {
    Settings settings;
    settings.MaxMessageMB = text;
    EXPECT_EQ(maxMessageBytes(settings), mb << 20) << "MaxMessageMB=" << text;
  }
}

TEST_F(SettingsFile, HeldMemoryMBIsReadWithItsDefault) {
  givenIni("[VORNA]\r\nHeldMemoryMB=12\r\n");
  EXPECT_EQ(heldMemoryBytes(loadWithDefaults(std::nullopt)), std::size_t{12} << 20);
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 64}, {"0", 0}, {" 8 ", 8}, {"4096", 4096}, {"4097", 64}, {"-5", 64}, {"12MB", 64}, {"99999", 64}};
  for (const auto& [text, mb] : cases) {
    Settings settings;
    settings.HeldMemoryMB = text;
    EXPECT_EQ(heldMemoryBytes(settings), mb << 20) << "HeldMemoryMB=" << text;
  }
}

TEST_F(SettingsFile, MissingDnsServerIsNeverWritten) {
  const auto loaded = loadWithDefaults(std::nullopt);
  EXPECT_EQ(loaded.DNSServer, "");
  // A missing DNSServer is not written back as a default, so the key never appears in the file.
  EXPECT_EQ(ini().find("DNSServer"), std::string::npos);
}

TEST_F(SettingsFile, ValuesAreSeenUpTo254Characters) {
  givenIni("[VORNA]\r\nDNSServer=" + std::string(300, '9') + "\r\n");
  // readSetting takes the path of the file, not the program folder.
  EXPECT_EQ(readSetting(*store, "VORNA", "DNSServer", folder.file("VORNA.INI")), std::string(254, '9'));
}

TEST_F(SettingsFile, ScriviIniWritesIntoTheProgramFolder) {
  // The last argument names the file inside the program folder.
  writeSetting(*store, folder.programFolder(), "VORNA", "Language", "2", "VORNA.INI");
  EXPECT_EQ(ini(), "[VORNA]\r\nLanguage=2\r\n");
}

// Builds an [Accounts] section with accounts 1 to count, leaving out number skip. Each RegKey ends
// with n % 10, so account 12 gets 00000002.
std::string accountsSection(int count, int skip = 0) {
  std::string text = "[Accounts]\r\nDetected=1\r\n";
  for (int n = 1; n <= count; ++n) {
    if (n == skip) continue;
    const auto nn = vorna::text::twoDigits(n);
    text += "RegKey" + nn + "=0000000" + std::to_string(n % 10) + "\r\nServer" + nn + "=pop" + nn +
            ".test\r\nPortNr" + nn + "=110\r\nEmailA" + nn + "=user" + nn + "@test\r\n";
  }
  return text;
}

TEST_F(SettingsFile, AccountListEndsAtTheFirstMissingOrEmptyRegKey) {
  struct Case {
    std::string name;
    std::string ini;
    int expected;
  };
  const Case cases[] = {
      {"none", "[Accounts]\r\nDetected=1\r\n", 0},
      {"gap at 03", accountsSection(4, 3), 2},
      {"all fifty", accountsSection(50), 50},
      {"fifty-one present", accountsSection(50) + "RegKey51=00000051\r\nServer51=pop51\r\n", 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    givenIni(c.ini);
    AccountTable table;
    loadAccounts(table, *store, folder.programFolder());
    EXPECT_EQ(table.NumAccount, c.expected);
  }
}

TEST_F(SettingsFile, EmptyRegKeyEndsTheListThoughLaterKeysExist) {
  // RegKey02 is present but empty, which ends the list just as a missing key would.
  givenIni("[Accounts]\r\nRegKey01=00000001\r\nServer01=a\r\nRegKey02=\r\nServer02=b\r\nRegKey03=00000003\r\n");
  AccountTable table;
  loadAccounts(table, *store, folder.programFolder());
  EXPECT_EQ(table.NumAccount, 1);
}

TEST_F(SettingsFile, AccountFieldsLoadFromTheirKeys) {
  givenIni(accountsSection(2));
  AccountTable table;
  loadAccounts(table, *store, folder.programFolder());
  ASSERT_EQ(table.NumAccount, 2);
  EXPECT_EQ(table[2].RegKey, "00000002");
  EXPECT_EQ(table[2].Server, "pop02.test");
  EXPECT_EQ(table[2].PortNr, "110");
  EXPECT_EQ(table[2].EmailA, "user02@test");
  // Slot 0 stays empty, because accounts start at 1.
  EXPECT_EQ(table[0].RegKey, "");
  // Each account's local port is 7500 plus its number.
  EXPECT_EQ(localPortOf(1), 7501);
  EXPECT_EQ(localPortOf(50), 7550);
}

TEST_F(SettingsFile, SavingWritesKeysInOrderAndLeavesHigherNumbers) {
  givenIni(accountsSection(5));
  AccountTable table;
  loadAccounts(table, *store, folder.programFolder());
  table.NumAccount = 3;
  // The initialiser order is RegKey, EmailA, Server, PortNr, while the file order is RegKey,
  // Server, PortNr, EmailA. The fifth value is not written: no PortaLocale key appears.
  table[3] = {"00000000", "me@test", "mail.test", "995", "7503"};
  writeAccountKeys(table, *store, folder.programFolder());
  EXPECT_NE(ini().find("RegKey03=00000000\r\nServer03=mail.test\r\nPortNr03=995\r\nEmailA03=me@test\r\n"),
            std::string::npos);
  EXPECT_EQ(ini().find("PortaLocale"), std::string::npos);
  AccountTable reloaded;
  loadAccounts(reloaded, *store, folder.programFolder());
  // Accounts 04 and 05 are left in the file, so reloading counts five again.
  EXPECT_EQ(reloaded.NumAccount, 5);
}

TEST_F(SettingsFile, SavingIntoAnEmptyFileWritesTheDocumentedOrder) {
  AccountTable table;
  table.NumAccount = 1;
  table[1] = {"00000001", "a@test", "pop.test", "110", ""};
  writeAccountKeys(table, *store, folder.programFolder());
  // In an empty file, the keys go in file order under a new [Accounts] section.
  EXPECT_EQ(ini(), "[Accounts]\r\nRegKey01=00000001\r\nServer01=pop.test\r\nPortNr01=110\r\nEmailA01=a@test\r\n");
}

TEST_F(SettingsFile, EmptiedLastEntryIsWrittenAsEmptyKeysAndEndsTheList) {
  givenIni(accountsSection(3));
  AccountTable table;
  loadAccounts(table, *store, folder.programFolder());
  AccountTable edited = table;
  // Clearing the last slot writes its keys as empty instead of removing them, so the next load
  // stops at 2.
  edited[3] = {};
  writeAccountKeys(edited, *store, folder.programFolder());
  EXPECT_NE(ini().find("RegKey03=\r\nServer03=\r\nPortNr03=\r\nEmailA03=\r\n"), std::string::npos);
  loadAccounts(table, *store, folder.programFolder());
  EXPECT_EQ(table.NumAccount, 2);
  EXPECT_EQ(table[3].RegKey, "00000003") << "slots above the count keep what they held";
}

TEST_F(SettingsFile, SecurityIsWrittenOnlyWhereThereIsOneAndOverwrittenWhenItGoes) {
  AccountTable table;
  table.NumAccount = 3;
  table[1] = {"00000000", "a@test", "pop.test", "110", ""};
  // The sixth value is the security; when it is left out, it is None.
  table[2] = {"00000000", "b@test", "pop.test", "995", "", Security::Tls};
  table[3] = {"00000000", "c@test", "pop.test", "110", "", Security::Auto};
  writeAccountKeys(table, *store, folder.programFolder());
  EXPECT_EQ(ini().find("Security01"), std::string::npos) << "a plain account keeps its lines";
  EXPECT_NE(ini().find("EmailA02=b@test\r\nSecurity02=tls\r\n"), std::string::npos);
  EXPECT_NE(ini().find("EmailA03=c@test\r\nSecurity03=auto\r\n"), std::string::npos);
  AccountTable reloaded;
  loadAccounts(reloaded, *store, folder.programFolder());
  EXPECT_EQ(reloaded[1].security, Security::None);
  EXPECT_EQ(reloaded[2].security, Security::Tls);
  EXPECT_EQ(reloaded[3].security, Security::Auto);
  // Once a Security key has been written, setting it back to None writes "none" instead of leaving
  // the old value.
  reloaded[2].security = Security::None;
  writeAccountKeys(reloaded, *store, folder.programFolder());
  EXPECT_NE(ini().find("Security02=none\r\n"), std::string::npos);
}

// A value the filter does not know is read as Invalid (the account is then refused, never
// served in the clear) and left in the file as the user wrote it.
TEST_F(SettingsFile, UnknownSecurityIsKeptAsWritten) {
  givenIni("[Accounts]\r\nRegKey01=00000000\r\nServer01=pop.test\r\nPortNr01=110\r\nEmailA01=a@test\r\n"
           "Security01=ssl\r\n");
  AccountTable table;
  loadAccounts(table, *store, folder.programFolder());
  EXPECT_EQ(table[1].security, Security::Invalid);
  table[1].EmailA = "b@test";
  writeAccountKeys(table, *store, folder.programFolder());
  // An Invalid security is not overwritten on saving, so the unknown text stays in the file.
  EXPECT_NE(ini().find("EmailA01=b@test\r\nSecurity01=ssl\r\n"), std::string::npos) << ini();
}

TEST(Security, IsReadFromItsTextInAnyCase) {
  const std::pair<const char*, Security> cases[] = {
      {"", Security::None},        {"none", Security::None},         {"auto", Security::Auto},
      {" AUTO ", Security::Auto},  {" TLS ", Security::Tls},         {"StartTLS", Security::StartTls},
      {"ssl", Security::Invalid},  {"automatic", Security::Invalid},
  };
  for (const auto& [text, security] : cases) EXPECT_EQ(securityOf(text), security) << '"' << text << '"';
  for (auto security : {Security::None, Security::Auto, Security::Tls, Security::StartTls}) {
    // Each valid value survives a round trip through its text, while Invalid has no text.
    EXPECT_EQ(securityOf(securityText(security)), security) << securityText(security);
  }
  EXPECT_EQ(securityText(Security::Invalid), "");
}

// The filter listens on the loopback interface only: a loopback address with its control
// port or an account port is the filter itself.
TEST(OwnListeners, AServerThatIsTheFilterItself) {
  struct Case {
    const char* server;
    const char* port;
    bool filter;
  };
  const Case cases[] = {
      {"localhost", "7501", true},      {"LOCALHOST.", "7550", true},   {"127.0.0.1", "7000", true},
      {"127.1", "7510", true},          {"127.8.9.10", "7501", true},   {"0.0.0.0", "7501", true},
      {"::1", "7501", true},            {"[::1]", "7520", true},        {"mail.localhost", "7501", true},
      {" localhost ", "07501", true},   {"::ffff:127.0.0.1", "7501", true},
      {"localhost", "7500", false},     {"localhost", "7551", false},   {"localhost", "110", false},
      {"127.0.0.1", "995", false},      {"pop.example.org", "7501", false},
      {"192.0.2.1", "7501", false},     {"localhost.example.org", "7501", false},
      {"localhost", "x7501", false},    {"localhost", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pointsAtFilter(c.server, c.port), c.filter) << c.server << ":" << c.port;
  }
  // With an offset of 20000, the filter's port 7501 becomes 27501, and 7501 itself is no longer
  // one of its own ports.
  EXPECT_TRUE(isOwnPort(27501, 20000));
  EXPECT_FALSE(isOwnPort(7501, 20000)) << "the ports are moved by the offset";
}

TEST_F(SettingsFile, SectionResetLeavesOnlyDetectedZero) {
  givenIni("[VORNA]\r\nLanguage=2\r\n" + accountsSection(3) + "[Other]\r\nk=v\r\n");
  // The reset drops every account key but keeps the section in place with Detected=0, and the
  // other sections stay as they were.
  resetAccountsSection(*store, folder.programFolder());
  EXPECT_EQ(ini(), "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=0\r\n[Other]\r\nk=v\r\n");
}

}  // namespace
}  // namespace vorna::testing
