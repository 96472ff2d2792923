#include "safelist/safe_address_editor.h"

#include <algorithm>
#include <optional>

#include "language/texts.h"
#include "text/ascii.h"

namespace vorna::safelist {

using language::Text;

namespace {

// Letter case aside first, so "anna@" and "Anna@" stand together; then by bytes.
bool before(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return text::toLowerAscii(static_cast<char>(c)); };
  const auto ordered = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                    [&](char x, char y) { return lower(x) < lower(y); });
  const auto reversed = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                     [&](char x, char y) { return lower(x) < lower(y); });
  return ordered || (!reversed && a < b);
}

// The typed text without the blanks around it (they would never match a sender).
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

SafeAddressEditor::SafeAddressEditor(SafeAddressContext context) : c_(std::move(context)) {
  for (const auto& address : c_.list.EmailSicure) {
    if (!address.empty()) rows_.push_back(address);
  }
  sortRows();
}

SafeAddressCaptions SafeAddressEditor::captions() const {
  return {c_.texts(Text::SafeAddresses), c_.texts(Text::EmailAddress), c_.texts(Text::EmailAddress),
          c_.texts(Text::Add),           c_.texts(Text::Modify),       c_.texts(Text::Delete),
          c_.texts(Text::Import),        c_.texts(Text::Exit)};
}

// The selected row follows its address: Modify acts on the row the grid highlights.
void SafeAddressEditor::sortRows() {
  std::vector<std::size_t> order(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(rows_[a], rows_[b]); });
  std::vector<std::string> sorted;
  sorted.reserve(rows_.size());
  int selected = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (static_cast<int>(order[i]) + 1 == currentRow_) selected = static_cast<int>(i) + 1;
    sorted.push_back(std::move(rows_[order[i]]));
  }
  rows_ = std::move(sorted);
  currentRow_ = selected;
}

void SafeAddressEditor::show(const std::string& text) {
  c_.dialogs.show({text, std::string(settings::kProductName), Buttons::Ok, BoxIcon::Exclamation});
}

bool SafeAddressEditor::listed(const std::string& address) const {
  return std::find(rows_.begin(), rows_.end(), address) != rows_.end();
}

bool SafeAddressEditor::enterAddsTyped() const { return !trimmed(text_).empty(); }

void SafeAddressEditor::select(int row) {
  if (row < 1 || row > static_cast<int>(rows_.size())) return;
  currentRow_ = row;
  text_ = rows_[static_cast<std::size_t>(row - 1)];
}

// The checks before adding or changing a row: nothing for an empty text; a text with
// a double quote or a line break, which VORNA.TXT cannot hold as one entry, is refused;
// AlreadyInserted for an address already in the grid (compared exactly).
std::optional<Outcome> SafeAddressEditor::refusal() {
  text_ = trimmed(text_);
  if (text_.empty()) return Outcome::Nothing;
  if (text_.find_first_of("\"\r\n") != std::string::npos) {
    show(c_.texts(Text::UnwritableAddress));
    return Outcome::Refused;
  }
  if (!listed(text_)) return std::nullopt;
  show(c_.texts(Text::AlreadyInserted));
  return Outcome::Refused;
}

Outcome SafeAddressEditor::addTyped() {
  if (const auto refused = refusal()) return *refused;
  if (rows_.size() >= settings::kMaxSafeAddresses) {  // the file keeps no more: it would be lost at the next load
    show(c_.texts(Text::SafeListFull));
    return Outcome::Refused;
  }
  rows_.push_back(text_);
  sortRows();
  return Outcome::Done;
}

Outcome SafeAddressEditor::modifySelected() {
  if (const auto refused = refusal()) return *refused;
  if (currentRow_ < 1 || currentRow_ > static_cast<int>(rows_.size())) return Outcome::Nothing;  // none clicked
  rows_[static_cast<std::size_t>(currentRow_ - 1)] = text_;
  sortRows();
  return Outcome::Done;
}

// Not sorted again: removing a row keeps the others in order. The selection stays on
// its address, or goes with the deleted row.
Outcome SafeAddressEditor::deleteTyped() {
  const auto found = std::find(rows_.begin(), rows_.end(), trimmed(text_));
  if (found == rows_.end()) return Outcome::Nothing;
  const int removed = static_cast<int>(found - rows_.begin()) + 1;
  rows_.erase(found);
  if (currentRow_ == removed) currentRow_ = 0;
  if (currentRow_ > removed) --currentRow_;
  return Outcome::Done;
}

Outcome SafeAddressEditor::importCsv(const std::string& path) {
  const auto content = c_.files.readAll(path);
  if (!content) {
    show(language::withValues(c_.texts(Text::CannotOpenFile), {path}));
    return Outcome::Refused;
  }
  // The grid holds at most 500 rows with its header: 499 addresses, no empty row.
  rows_ = importAddresses(*content, c_.fromUtf8, settings::kMaxSafeAddresses - 1);
  currentRow_ = 0;  // the rows clicked before are gone
  sortRows();
  return Outcome::Done;
}

void SafeAddressEditor::includeAddress(const std::string& address) {
  if (address.empty() || listed(address) || rows_.size() >= settings::kMaxSafeAddresses) return;
  rows_.push_back(address);
  sortRows();
}

bool SafeAddressEditor::close() {
  if (!settings::saveSafeAddresses(rows_, c_.files, c_.folder)) {
    show(c_.texts(Text::SafeListNotWritten));
    return false;
  }
  c_.list.EmailSicure.clear();  // an empty file empties the list
  settings::loadSafeAddresses(c_.list, c_.files, c_.folder);
  c_.listChanged();
  return true;
}

}  // namespace vorna::safelist
