#pragma once
// The interface language, read once from the Language setting and written back as it.
#include <string>
#include <string_view>

namespace vorna::language {

// The numbers are the Language setting's values and the rows of the text table.
enum class Language { Italian = 1, English = 2 };

// The language a Language setting shows: Italian when its leading number is 1; any other
// value English, the language of every system but the Italian one (the same choice the
// default makes).
Language languageOfSetting(std::string_view value);

// The Language setting's value for a language: "1" or "2".
std::string settingValueOf(Language language);

}  // namespace vorna::language
