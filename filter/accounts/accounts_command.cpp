#include "accounts/accounts_command.h"

#include <optional>
#include <ostream>

#include "settings/settings.h"

#include "text/ascii.h"

namespace vorna::accounts {
namespace {

constexpr const char* kUsage =
    "usage: vorna accounts list\n"
    "       vorna accounts add EMAIL SERVER PORT [--auto | --none | --tls | --starttls]\n"
    "       vorna accounts modify N EMAIL SERVER PORT [--auto | --none | --tls | --starttls]\n"
    "       vorna accounts delete N\n"
    "An account added gets --auto unless told otherwise (TLS through STLS whenever the\n"
    "server offers it); a modified one keeps its security unless told otherwise.\n";

std::string securityName(settings::Security security) {
  return security == settings::Security::Invalid ? "invalid security" : settings::securityText(security);
}

void list(const AccountWindowView& view, std::ostream& out) {
  int n = 0;
  for (const auto& row : view.rows) {
    out << ++n << '\t' << row.email << '\t' << row.server << '\t' << row.port << '\t' << row.localPort;
    if (row.security != settings::Security::None) out << '\t' << securityName(row.security);
    out << '\n';
  }
}

// The words without a trailing security option, and the choice it makes, if any.
std::pair<std::vector<std::string>, std::optional<settings::Security>> securityOption(std::vector<std::string> words) {
  if (words.empty() || !words.back().starts_with("--")) return {words, std::nullopt};
  const auto name = std::string_view(words.back()).substr(2);
  const auto choice = settings::securityOf(name);
  if (name.empty() || choice == settings::Security::Invalid) return {words, std::nullopt};
  words.pop_back();
  return {words, choice};
}

// A change made on the command line is what this system serves at its next start: the
// accounts count as configured, so no start-up offers to configure them.
int changed(Outcome outcome, AccountWindowContext& context) {
  if (outcome != Outcome::Done) return 1;
  if (context.settings.Detected == "1" || settings::setDetected(context.settings, "1", context.store, context.folder)) {
    return 0;
  }
  context.dialogs.show({context.texts(language::Text::SettingsNotWritten), std::string(settings::kProductName),
                        Buttons::Ok, BoxIcon::Exclamation});
  return 1;
}

void typeEntry(AccountWindowPresenter& window, const std::vector<std::string>& words, std::size_t first) {
  for (int box = 0; box < 3; ++box) window.setBox(box, words[first + static_cast<std::size_t>(box)]);
}

// The account number of a command, or 0 when the word is not one of the table's rows.
int rowOf(const std::string& word, const AccountWindowView& view) {
  if (word.empty() || word.size() > 2 || word.find_first_not_of("0123456789") != std::string::npos) return 0;
  const auto n = static_cast<int>(text::leadingNumber(word));
  return n >= 1 && n <= static_cast<int>(view.rows.size()) ? n : 0;
}

}  // namespace

int runAccountsCommand(const std::vector<std::string>& typed, AccountWindowContext context, std::ostream& out,
                       std::ostream& errors) {
  AccountWindowPresenter window(context);
  const auto [words, security] = securityOption(typed);
  if (security) window.setSecurity(*security);
  const auto verb = words.empty() ? std::string() : words[0];
  const auto outcome = [&context](Outcome o) { return changed(o, context); };
  if (verb == "list" && words.size() == 1) {
    list(window.view(), out);
    return 0;
  }
  if (verb == "add" && words.size() == 4) {
    typeEntry(window, words, 1);
    return outcome(window.addTyped());
  }
  if ((verb == "modify" && words.size() == 5) || (verb == "delete" && words.size() == 2)) {
    const int row = rowOf(words[1], window.view());
    window.select(row);
    if (row == 0 || window.selectedIsDetected()) {
      errors << "vorna accounts: " << words[1] << " is not the number of an account entered by hand\n";
      return 1;
    }
    if (verb == "delete") return outcome(window.deleteLast());
    // The row brings its own security; an option given on the command line replaces it.
    if (security) window.setSecurity(*security);
    typeEntry(window, words, 2);
    return outcome(window.modifySelected());
  }
  errors << kUsage;
  return 2;
}

}  // namespace vorna::accounts
