/*
 * Runs `vorna lists` on a ZoneListEditor. With no words it prints the zones and their health as a
 * table. Otherwise it applies one add, delete or reset through the editor and turns the outcome
 * into an exit status. The editor reports its own refusals; this code adds only the
 * not-in-the-list message and the usage text.
 */
#include "blocklists/lists_command.h"

#include <algorithm>
#include <ostream>

namespace vorna::blocklists {
namespace {

constexpr const char* kUsage =
    "usage: vorna lists\n"
    "       vorna lists add ZONE\n"
    "       vorna lists delete ZONE\n"
    "       vorna lists reset\n";

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The zones with their health, in columns as wide as their widest cell.
void printRows(const ZoneListEditor& editor, const std::optional<analysis::BlocklistHealth>& health,
               std::ostream& out) {
  const auto columns = editor.captions().columns;
  // The captions are the first line, so they count towards the column widths.
  std::vector<std::vector<std::string>> lines{columns};
  for (const auto& row : editor.rows()) lines.push_back({row.zone, row.health, row.lastAnswer});
  std::vector<std::size_t> widths(columns.size(), 0);
  for (const auto& line : lines) {
    for (std::size_t c = 0; c < line.size() && c < widths.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  }
  for (const auto& line : lines) {
    std::string text;
    // Every column but the last is padded to its width plus two spaces. Trailing spaces are then
    // cut, so a row whose last cell is empty ends at its last text.
    for (std::size_t c = 0; c < line.size(); ++c) text += c + 1 < line.size() ? padded(line[c], widths[c] + 2) : line[c];
    while (text.ends_with(' ')) text.pop_back();
    out << text << '\n';
  }
  if (health) {
    out << "health as of " << clock::formatLogTimestamp(health->takenAt) << '\n';
  } else {
    out << "no health yet: the running filter writes it to VORNA.BLS\n";
  }
}

// Both Refused and Nothing give 1.
int exitStatus(Outcome outcome) { return outcome == Outcome::Done ? 0 : 1; }

}  // namespace

int runListsCommand(const std::vector<std::string>& words, ZoneListContext context,
                    const std::optional<analysis::BlocklistHealth>& health, std::ostream& out, std::ostream& errors) {
  ZoneListEditor editor(std::move(context));
  // The health goes to the editor first because the rows read it when printed.
  if (health) editor.showHealth(*health);
  if (words.empty()) {
    printRows(editor, health, out);
    return 0;
  }
  const auto& verb = words[0];
  // reset takes no further word, and add or delete take exactly one non-empty zone; anything else
  // prints the usage and returns 2.
  if (verb == "reset" && words.size() == 1) return exitStatus(editor.restoreDefaults());
  if (words.size() == 2 && !words[1].empty()) {
    if (verb == "add") return exitStatus(editor.add(words[1]));
    if (verb == "delete") {
      const auto outcome = editor.remove(words[1]);
      if (outcome == Outcome::Nothing) errors << "vorna lists: " << words[1] << " is not in the list\n";
      return exitStatus(outcome);
    }
  }
  errors << kUsage;
  return 2;
}

}  // namespace vorna::blocklists
