/*
 * Runs the `vorna history` listing and the `vorna learn spam|ham ID...` command on top of
 * RecentMessages: the first prints its columns and rows as an aligned table followed by the status
 * line, the second passes the ids to mark and reports the outcome. Both write a usage line to
 * errors and return 2 for words they do not accept.
 */
#include "history/history_command.h"

#include <algorithm>
#include <ostream>

namespace vorna::history {
namespace {

constexpr std::size_t kLongestCell = 50;  // characters of a sender or a subject shown

bool isNumber(const std::string& word) { return entryIdFrom(word).has_value(); }

// Characters, not bytes: the subjects are UTF-8.
std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // A byte whose top two bits are 10 continues a UTF-8 character, so only the others are
    // counted: "é" is two bytes and one character.
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

std::string cut(const std::string& text) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // At the 51st character's first byte seen equals kLongestCell, so the 50 characters before it,
    // with all their bytes, are kept.
    if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 && seen++ == kLongestCell) return text.substr(0, i);
  }
  return text;
}

void printTable(const std::vector<std::vector<std::string>>& lines, std::ostream& out) {
  std::vector<std::size_t> widths(lines.front().size(), 0);
  for (const auto& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], characters(line[i]));
  }
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      // Two blanks between columns, padded by characters so UTF-8 cells line up; trailing blanks
      // are trimmed below.
      if (i + 1 < line.size()) text += std::string(widths[i] - characters(line[i]) + 2, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  }
}

}  // namespace

bool namesRecordedMessages(const std::vector<std::string>& words) {
  return words.size() >= 2 && std::all_of(words.begin() + 1, words.end(), isNumber);
}

int runHistoryCommand(const std::vector<std::string>& words, RecentMessages& messages, std::ostream& out,
                      std::ostream& errors) {
  // The largest size_t stands for no limit when --last is absent.
  std::size_t last = std::size_t(-1);
  if (words.size() == 2 && words[0] == "--last" && isNumber(words[1])) {
    last = std::stoull(words[1]);
  } else if (!words.empty()) {
    errors << "usage: vorna history [--last N]\n";
    return 2;
  }
  if (messages.rows().empty()) {
    out << messages.status() << '\n';
    return 0;
  }
  std::vector<std::vector<std::string>> lines{messages.columns()};
  for (const auto& row : messages.rows()) {
    // lines starts with the header, so --last 3 stops once the header and three rows are in.
    if (lines.size() > last) break;
    auto cells = row.cells;
    cells[static_cast<std::size_t>(Column::Sender)] = cut(cells[static_cast<std::size_t>(Column::Sender)]);
    cells[static_cast<std::size_t>(Column::Subject)] = cut(cells[static_cast<std::size_t>(Column::Subject)]);
    lines.push_back(std::move(cells));
  }
  printTable(lines, out);
  out << messages.status() << '\n';
  return 0;
}

int runLearnByIdCommand(const std::vector<std::string>& words, RecentMessages& messages, std::ostream& out,
                        std::ostream& errors) {
  const bool spam = !words.empty() && words[0] == "spam";
  // "good" is taken as another name for ham.
  const bool good = !words.empty() && (words[0] == "ham" || words[0] == "good");
  if ((!spam && !good) || !namesRecordedMessages(words)) {
    errors << "usage: vorna learn spam|ham ID...\n";
    return 2;
  }
  std::vector<EntryId> ids;
  for (auto it = words.begin() + 1; it != words.end(); ++it) ids.push_back(*entryIdFrom(*it));
  const auto outcome = messages.mark(ids, spam ? classifier::Kind::Spam : classifier::Kind::Good);
  // The first outcome line goes to out and any further ones to errors; the exit code is 1 when any
  // id failed, was not in the history or had no text kept.
  out << outcome.lines.front() << '\n';
  for (auto it = outcome.lines.begin() + 1; it != outcome.lines.end(); ++it) errors << *it << '\n';
  out << messages.status() << '\n';
  const bool complete = !outcome.failure && outcome.notInHistory.empty() && outcome.textNotKept.empty();
  return complete ? 0 : 1;
}

}  // namespace vorna::history
