/*
 * Decides a message in stages. examineHeader settles it alone when there is no subject marker
 * (spam) or the sender is on the safe list (clean), and otherwise hands back the addresses to look
 * up. addressVerdict judges each looked-up address, and contentVerdict and lastSteps decide what
 * is left.
 */
#include "analysis/verdict.h"

#include <algorithm>

#include "analysis/address_scan.h"
#include "analysis/content_rules.h"
#include "analysis/learned_step.h"

namespace vorna::analysis {

std::optional<std::string_view> headerPartOf(std::string_view messageText) {
  // Markers are tried in array order, so a "Subject:" anywhere wins over an earlier "SUBJECT:".
  for (const auto marker : kSubjectMarkers) {
    const auto at = messageText.find(marker);
    if (at != std::string_view::npos) return messageText.substr(0, at);
  }
  return std::nullopt;
}

std::optional<std::string> senderCandidate(std::string_view headerPart) {
  const auto from = headerPart.find("From:");
  if (from == std::string_view::npos) return std::nullopt;
  const auto s = from + 5;
  const auto open = headerPart.find('<', s);
  const auto close = headerPart.find('>', s);
  std::size_t start = 0;
  std::size_t end = std::string_view::npos;
  if (open != std::string_view::npos && close != std::string_view::npos) {
    start = open + 1;
    end = headerPart.find('>', start);
  } else {
    // Without both brackets, the one character after "From:" is skipped and the line runs to CRLF:
    // "From: a@b\r\n" gives "a@b".
    start = s + 1;
    end = headerPart.find("\r\n", start);
  }
  // No closing bracket or CRLF, or nothing between start and end, gives no sender.
  if (end == std::string_view::npos || start >= end) return std::nullopt;
  return std::string(headerPart.substr(start, end - start));
}

HeaderExamination examineHeader(std::string_view messageText, const std::vector<std::string>& safeAddresses) {
  const auto header = headerPartOf(messageText);
  if (!header) return {Verdict{true, std::string(kOnlyHead)}, {}};
  if (const auto sender = senderCandidate(*header)) {
    // The match against the safe list is exact and case-sensitive.
    if (std::find(safeAddresses.begin(), safeAddresses.end(), *sender) != safeAddresses.end()) {
      return {Verdict{}, {}};
    }
  }
  // Undecided: no verdict, and the dotted quads to look up in header order.
  return {std::nullopt, dottedQuadsIn(*header)};
}

bool inBlockedRange(std::string_view) { return false; }

void reportListed(std::string_view) {}

std::optional<Verdict> addressVerdict(std::string_view address, bool listed) {
  if (listed) {
    reportListed(address);
    return Verdict{true, std::string(kSpamListPrefix) + std::string(address)};
  }
  if (inBlockedRange(address)) return Verdict{true, std::string(kBlockList)};
  return std::nullopt;
}

Verdict contentVerdict(std::string_view messageText) { return contentVerdict(scanContent(messageText, 0, {})); }

Verdict contentVerdict(const ContentMatches& matches) {
  if (matches.charset) return {true, std::string(kCharSet)};
  if (matches.keyword) return {true, std::string(kKeyWord)};
  return {};
}

Verdict lastSteps(Verdict contentRules, std::string_view messageText, const LearnedJudge* learned) {
  if (contentRules.spam || learned == nullptr) return contentRules;
  // A learned judge that returns nothing leaves the clean content verdict.
  return learned->judge(messageText).value_or(std::move(contentRules));
}

}  // namespace vorna::analysis
