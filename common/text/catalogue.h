#pragma once
// The interface texts of a program in its two languages, looked up by the program's own
// text ids: an enum whose values are the texts' entry numbers, so a number met in a trace
// still finds its text. Every text a window, a message or a command shows comes from the
// program's one table; which language is shown is decided once, where the user's setting
// is, never by a window or a message of its own.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorna::text {

enum class Language { Italian, English };

template <typename Id, int kLastEntry>
class Catalogue {
 public:
  struct Entry {
    Id id;
    std::string_view italian;
    std::string_view english;
  };

  // Two texts given one id would show one of them in the other's place: refused.
  explicit Catalogue(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) {
      auto& row = rows_[index(entry.id)];
      if (!row[0].empty() || !row[1].empty()) throw std::logic_error("interface text set twice");
      row = {std::string(entry.italian), std::string(entry.english)};
    }
  }

  // The text of an id in a language; empty for an entry number that has no text.
  const std::string& operator()(Id id, Language language) const {
    return rows_[index(id)][language == Language::Italian ? 0 : 1];
  }

 private:
  static std::size_t index(Id id) {
    const auto number = static_cast<int>(id);
    if (number < 0 || number > kLastEntry) throw std::out_of_range("no such interface text");
    return static_cast<std::size_t>(number);
  }

  std::array<std::array<std::string, 2>, kLastEntry + 1> rows_{};
};

}  // namespace vorna::text
