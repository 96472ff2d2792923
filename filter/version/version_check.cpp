/*
 * Builds the version request, decides when a reply is complete, reads the reply as the newest
 * program and data versions, compares dotted versions numerically, and turns a check outcome into
 * dialogs or a console line. Private helpers split on a separator, trim blanks, tabs and CR, and
 * compare decimal strings of any length. offerUpdate and outcomeLine both go through resultCode,
 * so an answered reply whose program version is kNoInformation is handled like no information.
 */
#include "version/version_check.h"

#include <algorithm>

#include "settings/program_files.h"

namespace vorna::version {

using language::Text;

namespace {

// Always returns at least one field: an empty text gives one empty field, and "a||b" gives "a", ""
// and "b".
std::vector<std::string_view> fieldsOf(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const auto end = text.find(separator, start);
    fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// An empty field fails here, which is how parseReply rejects an empty version.
bool isVersionText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// Two decimal numbers of any length, compared without overflow.
int compareNumbers(std::string_view a, std::string_view b) {
  const auto significant = [](std::string_view n) {
    // Leading zeros are dropped so "007" and "7" have the same length; an all-zero or empty field
    // becomes empty, so a missing field compares equal to "0".
    const auto first = n.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : n.substr(first);
  };
  a = significant(a);
  b = significant(b);
  // More significant digits means a larger number, so "10" beats "9"; at equal lengths the
  // character order of digits is their numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool ask(const UpdateOffer& offer, Text id) {
  return offer.dialogs.show({offer.texts(id), std::string(settings::kProductName), Buttons::YesNo,
                             BoxIcon::Information}) == Answer::Yes;
}

}  // namespace

std::string requestLine(const Request& request) {
  return std::string(kVersionRequest) + "|" + request.clientIdentifier + "|" + request.programVersion + "|" +
         request.dataVersion;
}

bool replyComplete(std::string_view gathered) {
  return gathered.find('\n') != std::string_view::npos || gathered.size() >= kMaxReplyBytes;
}

std::optional<NewestVersions> parseReply(std::string_view reply) {
  // A failed find gives npos, so without an LF the cut falls at kMaxReplyBytes.
  reply = reply.substr(0, std::min(reply.find('\n'), kMaxReplyBytes));
  // Servers end the line with CR LF or LF alone, and some pad it with blanks.
  auto fields = fieldsOf(reply, '|');
  // Trimming after splitting removes the CR from the last field, so "1|2.0|5\r" gives program
  // "2.0" and data "5".
  for (auto& field : fields) field = trimmed(field);
  // Fields after the third are ignored.
  if (fields.size() < 3 || fields[0] != kVersionRequest) return std::nullopt;
  if (!isVersionText(fields[1]) || !isVersionText(fields[2])) return std::nullopt;
  return NewestVersions{std::string(fields[1]), std::string(fields[2])};
}

int compareVersions(std::string_view a, std::string_view b) {
  const auto left = fieldsOf(a, '.');
  const auto right = fieldsOf(b, '.');
  // Walks the longer list; "1.2" against "1.2.0" compares an empty field with "0" at the third
  // place, both empty after dropping zeros, so the versions are equal.
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const auto x = i < left.size() ? left[i] : std::string_view{};
    const auto y = i < right.size() ? right[i] : std::string_view{};
    if (const int order = compareNumbers(x, y); order != 0) return order;
  }
  return 0;
}

std::string resultCode(const CheckOutcome& outcome) {
  // Only the program field is tested against kNoInformation; an answered reply with any other
  // program version gives "0".
  return outcome.exchange == Exchange::Answered && outcome.newest.program != kNoInformation ? "0" : "1";
}

bool offerUpdate(const CheckOutcome& outcome, const UpdateOffer& offer) {
  // Only an unreachable server gets a message; a failed exchange falls through to resultCode and
  // ends without one.
  if (outcome.exchange == Exchange::Unreachable) {
    offer.dialogs.show({offer.texts(Text::CannotCheckVersion), std::string(settings::kProductName), Buttons::Ok,
                        BoxIcon::Information});
    return false;
  }
  if (resultCode(outcome) != "0") return false;
  // The || stops at the first Yes: a Yes to newer data skips the program question, while a No to
  // it, or data that is not newer, leads to the program question when the program is older.
  const bool wanted =
      (compareVersions(outcome.newest.data, offer.dataVersion) > 0 && ask(offer, Text::NewDataVersion)) ||
      (compareVersions(outcome.newest.program, offer.programVersion) > 0 && ask(offer, Text::NewProgramVersion));
  // A Yes still needs the warning confirmed before startUpdater runs.
  if (!wanted || !confirmUpdaterStart(offer.dialogs, offer.texts)) return false;
  if (offer.startUpdater()) return true;
  offer.dialogs.show({offer.texts(Text::UpdaterMissing), std::string(settings::kProductName), Buttons::Ok,
                      BoxIcon::Exclamation});
  return false;
}

bool confirmUpdaterStart(Dialogs& dialogs, const language::Texts& texts) {
  return dialogs.show({texts(Text::UpdaterWarning), std::string(settings::kProductName), Buttons::YesNo,
                       BoxIcon::Exclamation}) == Answer::Yes;
}

std::string outcomeLine(const CheckOutcome& outcome, const std::string& programVersion,
                        const std::string& dataVersion) {
  // The order matters: unreachable and failed exchanges are named before resultCode is consulted.
  if (outcome.exchange == Exchange::Unreachable) return "version check: the version server cannot be reached";
  if (outcome.exchange != Exchange::Answered) return "version check: no answer from the version server";
  if (resultCode(outcome) != "0") return "version check: the version server has no information";
  std::string line = "version check: program " + programVersion + ", newest " + outcome.newest.program + "; data " +
                     dataVersion + ", newest " + outcome.newest.data;
  // Either version being behind is enough for the update line.
  const bool newer = compareVersions(outcome.newest.program, programVersion) > 0 ||
                     compareVersions(outcome.newest.data, dataVersion) > 0;
  return line + (newer ? ": an update is available" : ": up to date");
}

}  // namespace vorna::version
