#pragma once
// The verdict on one message and the pure steps around the blocklist lookups:
// what the header decides by itself (no subject marker, a safe sender), which
// addresses are to be looked up, and what decides after the lookups.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/content_rules.h"

namespace vorna::analysis {

// Reasons, each ten characters wide but for the blocklist reason, which carries the
// address.
inline constexpr std::string_view kOnlyHead = "Only Head ";
inline constexpr std::string_view kSpamListPrefix = "SpamList ";
inline constexpr std::string_view kBlockList = "BlockList ";
inline constexpr std::string_view kCharSet = "CharSet   ";
inline constexpr std::string_view kKeyWord = "KeyWord   ";

struct Verdict {
  bool spam = false;
  std::string Motivo;  // empty when not spam

  bool operator==(const Verdict&) const = default;
};

// What marks a message's subject: the first "Subject:", else the first "SUBJECT:".
inline constexpr std::array<std::string_view, 2> kSubjectMarkers = {"Subject:", "SUBJECT:"};

// The text before the subject marker; nothing when the message has neither.
std::optional<std::string_view> headerPartOf(std::string_view messageText);

// The sender cut from the header part, the way the From line is read: the text in the
// first angle brackets after "From:" (searched to the end of the header part), else
// the rest of the line after "From:" and one skipped character.
std::optional<std::string> senderCandidate(std::string_view headerPart);

// What the header decides before any lookup, or the addresses to look up.
struct HeaderExamination {
  std::optional<Verdict> decided;
  std::vector<std::string> addresses;
};

HeaderExamination examineHeader(std::string_view messageText, const std::vector<std::string>& safeAddresses);

// Always not blocked: the program holds no IP blocks.
bool inBlockedRange(std::string_view address);

// A reporting hook for a listed address; it does nothing.
void reportListed(std::string_view address);

// The decision on one address once its blocklist lookups are known: listed (reported
// through reportListed), else blocked, else nothing and the next address is tried.
std::optional<Verdict> addressVerdict(std::string_view address, bool listed);

// After every address passed: the character-set rules, then the keywords.
Verdict contentVerdict(std::string_view messageText);
Verdict contentVerdict(const ContentMatches& matches);

}  // namespace vorna::analysis
