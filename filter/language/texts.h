#pragma once
// The filter's interface texts: one enum of text ids whose values are the entry numbers
// the program has always used (a number in a trace finds its text), one table of both
// languages, and that table in the user's language for the windows, presenters and
// commands. Every text they show comes from here.
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "text/catalogue.h"

namespace vorna::language {

using text::Language;

enum class Text : int {
  Version = 1,  // the version panel and the About window
  AlreadyRunning = 3,
  ConfigureAccountsQuestion = 4,
  MenuFile = 5,
  MenuExit = 6,
  MenuOptions = 7,
  MenuAccounts = 8,
  NtFamilyOnly = 9,
  MenuLanguage = 10,
  MenuItalian = 11,
  MenuEnglish = 12,
  MenuHelp = 13,
  MenuAbout = 14,
  MenuOnlineUpdate = 15,
  MenuSupport = 16,
  MenuHomePage = 17,
  MenuGuide = 18,
  AccountWindowTitle = 19,
  AutoConfig = 20,
  Restore = 21,
  Exit = 22,            // the editing windows' exit button
  AccountColumns = 23,  // "Email|Server POP3|..." split at '|'
  AccountsRestored = 24,
  RestartMailClient = 25,
  FilterInactive = 26,
  ConfirmEnd = 27,
  RegistryOpenFailed = 28,
  NewDataVersion = 29,
  NewProgramVersion = 30,
  CannotConfigureAutomatically = 31,
  AllFieldsRequired = 32,
  AlreadyInserted = 33,  // an account or a safe address given twice
  OnlyLastDeleted = 35,
  SafeAddresses = 38,  // the menu item and the window's title
  EmailAddress = 39,   // the safe-address window's label and column
  Add = 40,
  Modify = 41,
  Delete = 42,
  Import = 43,
  CopyrightNotice = 54,
  CannotCheckVersion = 56,
  Security = 61,      // the security choice's label and column
  SecurityAuto = 62,  // its items, in the order the window lists them
  SecurityNone = 63,
  SecurityTls = 64,
  SecurityStartTls = 65,
  ServerIsFilter = 66,
  NotRestored = 70,           // after what failed
  OtherMailClient = 71,       // followed by the key the file names
  NotTakenByMailClient = 72,  // followed by the accounts
  SettingsNotWritten = 73,
  PortOutOfRange = 74,
  AutoConfigNotRun = 75,
  NoAccountServed = 76,  // a filter without a mail client's registry
  SafeListFull = 77,
  UnwritableAddress = 78,
  LearnSummary = 81,  // %1 learned, %2 already known, %3 moved, %4 unreadable
  StoreDamaged = 82,
  StoreNotWritten = 83,
  LearnedSoFar = 84,      // %1 spam, %2 good, %3 the least of each
  LearningProgress = 85,  // %1 messages, %2 a second
  Unreadable = 86,
  // Texts that were written beside the code that shows them.
  AccountTableFull = 91,  // the refusal of a 51st account
  CannotOpenFile = 92,    // %1 the path
  SafeListNotWritten = 93,
  UpdaterMissing = 94,
  UpdaterWarning = 95,  // before the filter ends for the updater
  // The DNS blocklists the user chooses, and how each one is doing.
  Blocklists = 110,        // the window's title and the menu item
  BlocklistColumns = 111,  // "DNS blocklist|Health|Last answer" split at '|'
  MoveUp = 112,
  MoveDown = 113,
  RestoreDefaults = 114,
  BadZoneName = 115,
  ZoneAlreadyListed = 116,
  ZoneListFull = 117,
  ZoneAnsweringShare = 118,  // %1 the share in percent, %2 listed, %3 answered
  ZoneSilent = 119,
  ZoneListsEverything = 120,
  ZoneRefusing = 121,  // %1 the refusal's address
  ZoneNotAsked = 122,
  ZoneSetAsideUntil = 123,  // %1 the time
  ZoneAnswering = 124,
  ZoneName = 125,  // the label of the box a zone is typed in
  // The recent messages: the history of judged messages and marking them.
  MenuRecentMessages = 140,
  RecentMessagesTitle = 141,
  HistoryColumns = 142,  // split at '|'
  MarkSpam = 143,
  MarkNotSpam = 144,
  LearnFromFolder = 145,
  FindLabel = 146,
  VerdictNotSpam = 147,   // the verdict column of a message let through
  LearnedAsSpam = 148,    // the learned column
  LearnedAsGood = 149,
  LearningActive = 150,   // %1 spam, %2 good
  LearningNotYet = 151,   // %1 spam, %2 good, %3 the least of each
  LearningOff = 152,      // %1 spam, %2 good
  NotInHistory = 153,     // %1 the id
  TextNotKept = 154,      // %1 the id
  MarkSummary = 155,      // %1 marked, %2 learned, %3 moved, %4 already known, %5 marked so before
  OfferSafeSender = 156,  // %1 the sender
  HistoryNotWritten = 157,
  ChooseLearningFolder = 158,
  FolderKindQuestion = 159,  // %1 the folder
  NoMessageRecorded = 160,
  LearningFromFolder = 161,  // %1 the folder
  // The windows as the user of a tray program expects them.
  RestoreQuestion = 170,
  AccountsNowFiltered = 171,    // %1 the accounts now pointed at the filter
  HandEnteredRenumbered = 172,  // followed by "address: old port -> new port" lines
  ConfirmExit = 173,
  TrayOpen = 174,  // the tray menu's item that shows the main window
  TrayExit = 175,
  TrayTip = 176,      // %1 accounts, %2 judged today, %3 tagged today
  StatusToday = 177,  // the same for the main window
  StatusNoAccount = 178,
  NotFetchedYet = 179,
  FetchDone = 180,          // %1 when, %2 judged, %3 tagged
  FetchNotConnected = 181,  // %1 when, %2 why
  FetchInterrupted = 182,   // %1 when, %2 why
  LastTagged = 183,         // %1 when, %2 sender, %3 subject, %4 reason
  NothingTagged = 184,
};

inline constexpr int kLastEntry = 199;
using Catalogue = text::Catalogue<Text, kLastEntry>;

// The table with both languages, made on first use.
const Catalogue& catalogue();

// The catalogue in the language the settings hold at each look-up, so a change of
// language shows in every text looked up after it. The settings outlive it.
class Texts {
 public:
  explicit Texts(const settings::Settings& settings) : settings_(&settings) {}
  const std::string& operator()(Text id) const { return catalogue()(id, language()); }
  Language language() const;

 private:
  const settings::Settings* settings_;
};

// A text with %1, %2, ... replaced by the values.
std::string withValues(std::string text, const std::vector<std::string>& values);

}  // namespace vorna::language
