/*
 * Maps the Language setting to Italian when its leading number is 1, else English, and writes back
 * "1" or "2".
 */
#include "language/language.h"

#include "text/ascii.h"

namespace vorna::language {

// Whatever does not start with the number 1 falls to English, including an empty or unreadable
// setting.
Language languageOf(std::string_view setting) {
  return text::leadingNumber(setting) == 1 ? Language::Italian : Language::English;
}

// Gives "1" only for Italian, so that languageOf maps the written value back to the same language.
std::string settingValueOf(Language language) { return language == Language::Italian ? "1" : "2"; }

}  // namespace vorna::language
