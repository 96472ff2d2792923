#pragma once
// The interface texts of the filter program in Italian and English, by entry number.
#include <array>
#include <string>
#include <string_view>

#include "language/language.h"

namespace vorna::language {

inline constexpr int kItalian = 1;
inline constexpr int kEnglish = 2;
inline constexpr int kLastEntry = 104;

class Testi {
 public:
  // The text of an entry in a language row (1 or 2); empty for entries without text.
  const std::string& at(int entry, int language) const;
  // The text of an entry in a language.
  const std::string& operator()(int entry, Language language) const { return at(entry, static_cast<int>(language)); }

 private:
  friend Testi Carica_Testi();
  void set(int entry, std::string italian, std::string english);

  std::array<std::array<std::string, 3>, kLastEntry + 1> table_{};
};

// The table with both languages filled.
Testi Carica_Testi();

}  // namespace vorna::language
