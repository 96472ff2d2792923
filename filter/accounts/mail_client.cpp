/*
 * Maps the mailto command line to a mail client by case-sensitive substring tests in fixed order.
 * It gives an accounts key only for Outlook Express and Outlook; Office10Outlook and Other get an
 * empty key.
 */
#include "accounts/mail_client.h"

namespace vorna::accounts {

MailClient recogniseMailClient(std::string_view command) {
  if (command.find("msimn.exe") != std::string_view::npos) return MailClient::OutlookExpress;
  if (command.find("OFFICE\\OUTLOOK.EXE") != std::string_view::npos) return MailClient::Outlook;
  if (command.find("OFFICE10\\OUTLOOK.EXE") != std::string_view::npos) return MailClient::Office10Outlook;
  return MailClient::Other;
}

std::string accountsKeyOf(MailClient client) {
  switch (client) {
    case MailClient::OutlookExpress: return kOutlookExpressAccounts;
    case MailClient::Outlook: return kOutlookAccounts;
    default: return {};
  }
}

}  // namespace vorna::accounts
