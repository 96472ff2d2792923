#pragma once
// The interface texts as the tests' settings (Language=2) show them.
#include <initializer_list>
#include <string>
#include <vector>

#include "language/texts.h"

namespace vorna::testing {

inline std::string english(language::Text id) { return language::catalogue()(id, language::Language::English); }

inline std::vector<std::string> english(std::initializer_list<language::Text> ids) {
  std::vector<std::string> texts;
  for (const auto id : ids) texts.push_back(english(id));
  return texts;
}

// The texts of a program whose Language setting is English, for tests without settings.
inline language::Texts englishTexts() {
  static const settings::Settings english = [] {
    settings::Settings settings;
    settings.Language = language::Language::English;
    return settings;
  }();
  return language::Texts(english);
}

}  // namespace vorna::testing
