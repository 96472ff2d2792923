#include "language/language.h"

#include "text/ascii.h"

namespace vorna::language {

Language languageOfSetting(std::string_view value) {
  return text::leadingNumber(value) == static_cast<long>(Language::Italian) ? Language::Italian : Language::English;
}

std::string settingValueOf(Language language) { return std::to_string(static_cast<int>(language)); }

}  // namespace vorna::language
