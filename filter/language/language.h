#pragma once
// The interface language, read once from the Language setting and written back as it.
#include <string>
#include <string_view>

#include "text/catalogue.h"

namespace vorna::language {

using text::Language;

// The language of a Language setting: Italian when its leading number is 1. Any other
// value shows English, the language of every system but the Italian one (the same
// choice the default makes).
Language languageOf(std::string_view setting);

// The Language setting's value for a language: "1" or "2".
std::string settingValueOf(Language language);

}  // namespace vorna::language
