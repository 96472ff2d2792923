#include "safelist/safe_address_editor.h"

#include <algorithm>
#include <optional>

#include "language/texts.h"
#include "settings/comma_fields.h"
#include "text/ascii.h"

namespace vorna::safelist {
namespace {

bool italian(const std::string& Language) { return language::languageIndex(Language) == language::kItalian; }

// Letter case aside first, so "anna@" and "Anna@" stand together; then by bytes.
bool before(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return text::toLowerAscii(static_cast<char>(c)); };
  const auto ordered = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [&](char x, char y) { return lower(x) < lower(y); });
  const auto reversed = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [&](char x, char y) { return lower(x) < lower(y); });
  return ordered || (!reversed && a < b);
}

bool looksLikeAddress(const std::string& field) {
  return field.find('@') != std::string::npos && field.find('.') != std::string::npos;
}

}  // namespace

std::string cannotOpenText(const std::string& Language, const std::string& path) {
  return italian(Language) ? "Impossibile aprire il file " + path + "."
                           : "The file " + path + " cannot be opened.";
}

std::string cannotWriteText(const std::string& Language) {
  return italian(Language) ? "Impossibile scrivere VORNA.TXT: l'elenco precedente resta in uso."
                           : "VORNA.TXT cannot be written: the previous list stays in use.";
}

SafeAddressEditor::SafeAddressEditor(SafeAddressContext context) : c_(std::move(context)) {
  for (const auto& address : c_.list.EmailSicure) {
    if (!address.empty()) rows_.push_back(address);
  }
  sortRows();
}

SafeAddressCaptions SafeAddressEditor::captions() const {
  using namespace entries;
  return {c_.text(kWindowTitle), c_.text(kAddressHeader), c_.text(kAddressHeader), c_.text(kAdd),
          c_.text(kModify),      c_.text(kDelete),        c_.text(kImport),        c_.text(kExit)};
}

void SafeAddressEditor::sortRows() { std::stable_sort(rows_.begin(), rows_.end(), before); }

bool SafeAddressEditor::listed(const std::string& address) const {
  return std::find(rows_.begin(), rows_.end(), address) != rows_.end();
}

void SafeAddressEditor::MFGA_Click(int row) {
  if (row < 1 || row > static_cast<int>(rows_.size())) return;
  currentRow_ = row;
  text_ = rows_[static_cast<std::size_t>(row - 1)];
}

// The checks before adding or changing a row: nothing for an empty text, message 33
// for an address already in the grid (compared exactly).
std::optional<Outcome> SafeAddressEditor::refusal() {
  if (text_.empty()) return Outcome::Nothing;
  if (!listed(text_)) return std::nullopt;
  c_.dialogs.show({c_.text(entries::kAlreadyListed), std::string(settings::kProductName), Buttons::Ok,
                   BoxIcon::Exclamation});
  return Outcome::Refused;
}

Outcome SafeAddressEditor::InserisciEmail() {
  if (const auto refused = refusal()) return *refused;
  rows_.push_back(text_);
  sortRows();
  return Outcome::Done;
}

Outcome SafeAddressEditor::ModificaEmail() {
  if (const auto refused = refusal()) return *refused;
  if (currentRow_ < 1 || currentRow_ > static_cast<int>(rows_.size())) return Outcome::Nothing;  // none clicked
  rows_[static_cast<std::size_t>(currentRow_ - 1)] = text_;
  sortRows();
  return Outcome::Done;
}

// Not sorted again: removing a row keeps the others in order.
Outcome SafeAddressEditor::EliminaEmail() {
  const auto found = std::find(rows_.begin(), rows_.end(), text_);
  if (found == rows_.end()) return Outcome::Nothing;
  rows_.erase(found);
  return Outcome::Done;
}

Outcome SafeAddressEditor::Importa_Email_Sicure(const std::string& path) {
  const auto content = c_.files.readAll(path);
  if (!content) {
    c_.dialogs.show({cannotOpenText(c_.Language, path), std::string(settings::kProductName), Buttons::Ok,
                     BoxIcon::Exclamation});
    return Outcome::Refused;
  }
  rows_.clear();
  settings::CommaFieldReader reader(*content);
  // The grid holds at most 500 rows with its header: 499 addresses, no empty row.
  while (!reader.atEnd() && rows_.size() < settings::kMaxSafeAddresses - 1) {
    auto field = reader.next();
    if (looksLikeAddress(field)) rows_.push_back(std::move(field));
  }
  sortRows();
  return Outcome::Done;
}

bool SafeAddressEditor::Form_Unload() {
  if (!settings::Scrivi_Email_Sicure(rows_, c_.files, c_.folder)) {
    c_.dialogs.show({cannotWriteText(c_.Language), std::string(settings::kProductName), Buttons::Ok,
                     BoxIcon::Exclamation});
    return false;
  }
  c_.list.EmailSicure.clear();  // an empty file empties the list
  settings::Carica_Email_Sicure(c_.list, c_.files, c_.folder);
  c_.listChanged();
  return true;
}

}  // namespace vorna::safelist
