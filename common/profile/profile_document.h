#pragma once
// A Windows profile file (".INI") held in memory, with the reading and writing rules of
// the platform's profile functions, so that a file written here on Linux is the file
// GetPrivateProfileStringA / WritePrivateProfileStringA would leave on Windows.
//
// Rules, as the platform applies them:
//  - a line ends at LF (or, in a file without LF, at CR); blank lines are dropped when
//    the file is rewritten, and every line is written back ending in CR LF;
//  - blanks, tabs, VT, FF, CR, LF and the end-of-file mark (code 26) around section
//    names, key names and values are not part of them;
//  - "[name]" starts a section (the name runs to the last "]"); lines before the first
//    section belong to a nameless one; a line without "=" is a key without value;
//  - section and key names compare without regard to ASCII letter case, and only the
//    first section of a name is ever searched;
//  - a value enclosed in matching single or double quotes is read without them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::profile {

struct ProfileKey {
  std::string name;
  std::optional<std::string> value;  // none for a line without "="
};

struct ProfileSection {
  std::string name;  // empty for the lines before the first section header
  std::vector<ProfileKey> keys;
};

class ProfileDocument {
 public:
  static ProfileDocument parse(std::string_view bytes);
  std::string serialize() const;

  // What the profile reader copies into a buffer of bufferSize characters (the last one
  // is the terminator): empty when the section, the key or its value is missing.
  std::string read(std::string_view section, std::string_view key, std::size_t bufferSize) const;

  // Sets the key, creating the section and the key at the end when missing. Returns
  // whether the document changed (the platform leaves the file alone when not).
  bool write(std::string_view section, std::string_view key, std::string_view value);

  // Replaces the keys of the section by "key=value" lines (others are ignored),
  // creating the section at the end when missing.
  void replaceSection(std::string_view section, const std::vector<std::string>& lines);

 private:
  ProfileSection* findSection(std::string_view name);
  const ProfileSection* findSection(std::string_view name) const;

  std::vector<ProfileSection> sections_{ProfileSection{}};
};

}  // namespace vorna::profile
