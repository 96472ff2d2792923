#pragma once
// Which mail client handles mailto links, from the command line registered for them, and
// where it keeps its accounts (below HKEY_CURRENT_USER). The tests are made in order, on
// the exact text: letter case counts.
#include <string>
#include <string_view>

namespace vorna::accounts {

inline constexpr const char* kMailtoCommandKey = "mailto\\shell\\open\\command";
inline constexpr const char* kOutlookExpressAccounts = "Software\\Microsoft\\Internet Account Manager\\Accounts";
inline constexpr const char* kOutlookAccounts = "Software\\Microsoft\\Office\\Outlook\\OMI Account Manager\\Accounts";

enum class MailClient { OutlookExpress, Outlook, Office10Outlook, Other };

MailClient recogniseMailClient(std::string_view mailtoCommand);

// The accounts key of a supported client; empty for the others.
std::string accountsKeyOf(MailClient client);

}  // namespace vorna::accounts
