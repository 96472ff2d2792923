#include "history/judged_message.h"

namespace vorna::history {
namespace {

// One line: control characters (a folded or badly encoded field) become spaces.
std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The "subject: " line of the readable text's header block (readable_text.h).
std::string subjectOf(std::string_view readableText) {
  constexpr std::string_view kName = "subject: ";
  std::size_t at = 0;
  while (at < readableText.size()) {
    const auto end = std::min(readableText.find('\n', at), readableText.size());
    const auto line = readableText.substr(at, end - at);
    if (line.empty()) break;  // the end of the header block
    if (line.starts_with(kName)) return oneLine(line.substr(kName.size()));
    at = end + 1;
  }
  return {};
}

}  // namespace

HistoryEntry entryOf(const JudgedMessage& message, std::string_view readableText, std::optional<double> score,
                     const clock::LocalTime& when) {
  HistoryEntry entry;
  entry.when = when;
  entry.account = message.account;
  if (message.text) {
    if (const auto header = analysis::headerPartOf(*message.text)) {
      entry.sender = oneLine(analysis::senderCandidate(*header).value_or(std::string()));
    }
  }
  entry.subject = subjectOf(readableText);
  entry.size = message.size;
  entry.spam = message.verdict.spam;
  entry.reason = oneLine(message.verdict.Motivo);
  entry.score = score;
  return entry;
}

}  // namespace vorna::history
