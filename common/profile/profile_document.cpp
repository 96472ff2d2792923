/*
 * Parses a profile file into sections of keys, answers reads and applies writes on that model, and
 * serializes it back. parse splits the text with takeLine, trims each line and treats it as a
 * section header or as a key of the latest section. Lookups take the first section and key of a
 * name, ignoring ASCII case.
 */
#include "profile/profile_document.h"

#include <algorithm>

#include "text/ascii.h"

namespace vorna::profile {
namespace {

constexpr bool isProfileSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

std::string_view trimProfileSpace(std::string_view s) {
  while (!s.empty() && isProfileSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isProfileSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trimLeadingProfileSpace(std::string_view s) {
  while (!s.empty() && isProfileSpace(s.front())) s.remove_prefix(1);
  return s;
}

// The next line and the rest after it. A line ends after LF; a file without any further
// LF is split at CR instead.
std::string_view takeLine(std::string_view& rest) {
  auto end = rest.find('\n');
  // Example: "a\rb\r" without LF gives "a\r" and then "b\r"; the terminator stays in the line
  // until the caller's trim removes it.
  if (end == std::string_view::npos) end = rest.find('\r');
  const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
  const auto line = rest.substr(0, length);
  rest.remove_prefix(length);
  return line;
}

ProfileKey parseKeyLine(std::string_view line) {
  const auto equals = line.find('=');
  // The line was already trimmed by parse, so without "=" it becomes the key's name as it is.
  if (equals == std::string_view::npos) return {std::string(line), std::nullopt};
  // The split is at the first "=": "a = b=c" gives name "a" and value "b=c".
  return {std::string(trimProfileSpace(line.substr(0, equals))),
          std::string(trimProfileSpace(line.substr(equals + 1)))};
}

ProfileKey* findKey(ProfileSection& section, std::string_view name) {
  for (auto& key : section.keys) {
    if (text::equalsIgnoreAsciiCase(key.name, name)) return &key;
  }
  return nullptr;
}

// The platform's copy of a value into a caller's buffer: a leading quote matched by the
// last character is dropped, the text is cut to the buffer, and the closing quote is
// dropped only when the cut left it in (so a long quoted value loses one more character).
std::string copyEntry(std::string_view value, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  bool quoted = false;
  if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    quoted = true;
    value.remove_prefix(1);
  }
  std::string copied(value.substr(0, std::min(value.size(), bufferSize - 1)));
  // Example: for "\"abc\"" the view becomes "abc\"" (4 characters). With bufferSize 10 all four
  // are copied and the quote is popped, giving abc. With 4 the cut already gives "abc", and the
  // pop still runs, giving "ab".
  if (quoted && bufferSize >= value.size() && !copied.empty()) copied.pop_back();
  return copied;
}

}  // namespace

ProfileDocument ProfileDocument::parse(std::string_view bytes) {
  ProfileDocument document;
  while (!bytes.empty()) {
    const auto line = trimProfileSpace(takeLine(bytes));
    if (line.empty()) continue;
    const auto close = line.rfind(']');
    // Text after the last "]" is dropped: "[ Main ]x" opens the section "Main".
    if (line.front() == '[' && close != std::string_view::npos) {
      document.sections_.push_back({std::string(trimProfileSpace(line.substr(1, close - 1))), {}});
      continue;
    }
    // sections_ always starts with the nameless section, so back() exists even for keys before any
    // header.
    document.sections_.back().keys.push_back(parseKeyLine(line));
  }
  return document;
}

std::string ProfileDocument::serialize() const {
  std::string out;
  for (const auto& section : sections_) {
    // Any section with an empty name, the leading nameless one included, is written without a
    // header.
    if (!section.name.empty()) out += "[" + section.name + "]\r\n";
    for (const auto& key : section.keys) {
      out += key.name;
      if (key.value) out += "=" + *key.value;
      out += "\r\n";
    }
  }
  return out;
}

ProfileSection* ProfileDocument::findSection(std::string_view name) {
  // Stored names were trimmed when parsed or created, so the requested name is trimmed the same
  // way before comparing.
  name = trimProfileSpace(name);
  for (auto& section : sections_) {
    if (text::equalsIgnoreAsciiCase(section.name, name)) return &section;
  }
  return nullptr;
}

const ProfileSection* ProfileDocument::findSection(std::string_view name) const {
  return const_cast<ProfileDocument*>(this)->findSection(name);
}

std::string ProfileDocument::read(std::string_view section, std::string_view key, std::size_t bufferSize) const {
  const auto* found = findSection(section);
  if (found == nullptr) return {};
  const auto* entry = findKey(const_cast<ProfileSection&>(*found), trimProfileSpace(key));
  if (entry == nullptr || !entry->value) return {};
  return copyEntry(*entry->value, bufferSize);
}

bool ProfileDocument::write(std::string_view section, std::string_view key, std::string_view value) {
  auto* target = findSection(section);
  if (target == nullptr) {
    sections_.push_back({std::string(trimProfileSpace(section)), {}});
    target = &sections_.back();
  }
  key = trimProfileSpace(key);
  // Only leading space is removed from the value; trailing characters are stored as given.
  value = trimLeadingProfileSpace(value);
  auto* entry = findKey(*target, key);
  if (entry == nullptr) {
    target->keys.push_back({std::string(key), std::string(value)});
    return true;
  }
  // A key without a value gets one and counts as a change; an equal value leaves the document as
  // it was and returns false.
  if (entry->value && *entry->value == value) return false;
  entry->value = std::string(value);
  return true;
}

void ProfileDocument::replaceSection(std::string_view section, const std::vector<std::string>& lines) {
  auto* target = findSection(section);
  if (target == nullptr) {
    sections_.push_back({std::string(trimProfileSpace(section)), {}});
    target = &sections_.back();
  }
  // The section keeps its place among the others; only its keys are replaced.
  target->keys.clear();
  for (const auto& line : lines) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The name is taken as written, without trimming; only leading space is cut from the value.
    target->keys.push_back({line.substr(0, equals),
                            std::string(trimLeadingProfileSpace(std::string_view(line).substr(equals + 1)))});
  }
}

}  // namespace vorna::profile
