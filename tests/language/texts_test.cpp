#include <gtest/gtest.h>

#include <map>

#include "language/expected_texts.h"
#include "language/texts.h"

namespace vorna::testing {
namespace {

using language::Carica_Testi;

TEST(Texts, EveryEntryHoldsExactlyItsTextInBothLanguages) {
  std::map<int, const ExpectedText*> expected;
  for (const auto& text : kExpectedTexts) expected[text.entry] = &text;
  const auto testi = Carica_Testi();
  for (int entry = 0; entry <= language::kLastEntry; ++entry) {
    SCOPED_TRACE(entry);
    const auto found = expected.find(entry);
    EXPECT_EQ(testi.at(entry, 0), "");
    EXPECT_EQ(testi.at(entry, language::kItalian), found != expected.end() ? found->second->italian : "");
    EXPECT_EQ(testi.at(entry, language::kEnglish), found != expected.end() ? found->second->english : "");
  }
}

TEST(Texts, AccentsLineBreaksAndBlanksAreKept) {
  const auto testi = Carica_Testi();
  EXPECT_EQ(testi.at(3, 1), "Procedura gi\xc3\xa0 in esecuzione.");
  EXPECT_EQ(testi.at(4, 2),
            "The email's accounts aren't configured\r\nfor VORNA's properly working.\r\n"
            "Proceed with automatic accounts configuration?");
  EXPECT_EQ(testi.at(23, 2), "Email|POP3 Server|POP3 Port |VORNA Port |");
  EXPECT_EQ(testi.at(23, 1), "Email|Server POP3|Porta POP3|Porta VORNA|");
  EXPECT_NE(testi.at(27, 1).find("\r\nScegliere Si per interrompere"), std::string::npos);
  EXPECT_TRUE(testi.at(29, 1).ends_with("\r\nPremere No per eseguire l'aggiornamento pi\xc3\xb9 tardi."));
}

TEST(Texts, LanguageSettingPicksTheRow) {
  struct Case {
    std::string language;
    int row;
  };
  const Case cases[] = {{"1", 1}, {"2", 2}, {" 1", 1}, {"01", 1}, {"1x", 1}, {"", 2}, {"3", 2}, {"0", 2}, {"it", 2}};
  const auto testi = Carica_Testi();
  for (const auto& c : cases) {
    SCOPED_TRACE("Language=" + c.language);
    const auto language = language::languageOfSetting(c.language);
    EXPECT_EQ(static_cast<int>(language), c.row);
    EXPECT_EQ(testi(6, language), testi.at(6, c.row));
  }
  EXPECT_EQ(language::settingValueOf(language::Language::Italian), "1");
  EXPECT_EQ(language::settingValueOf(language::Language::English), "2");
}

}  // namespace
}  // namespace vorna::testing
