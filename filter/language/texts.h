#pragma once
// The interface texts of the filter program in Italian and English, by entry number.
#include <array>
#include <string>
#include <string_view>

namespace vorna::language {

inline constexpr int kItalian = 1;
inline constexpr int kEnglish = 2;
inline constexpr int kLastEntry = 86;

// The language row for a Language setting: its leading number when that is 1 or 2.
// Any other value shows English, the language of every system but the Italian one
// (the same choice the default makes).
int languageIndex(std::string_view Language);

class Testi {
 public:
  // The text of an entry in a language row (1 or 2); empty for entries without text.
  const std::string& at(int entry, int language) const;
  // The text of an entry in the language of the setting.
  const std::string& operator()(int entry, std::string_view Language) const {
    return at(entry, languageIndex(Language));
  }

 private:
  friend Testi Carica_Testi();
  void set(int entry, std::string italian, std::string english);

  std::array<std::array<std::string, 3>, kLastEntry + 1> table_{};
};

// The table with both languages filled.
Testi Carica_Testi();

}  // namespace vorna::language
