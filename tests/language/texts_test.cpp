/*
 * Checks the text catalogue that both languages read from: each entry number from zero to
 * kLastEntry must give exactly the Italian and English text in kExpectedTexts, or an empty string
 * where that table has no row, and a number past the end must throw. The other tests cover what a
 * table comparison alone would miss: a duplicate id refused at construction, escaped bytes, CRLF
 * breaks and trailing blanks kept as written, the language setting read at each call, and numbered
 * marks filled with values.
 */
#include <gtest/gtest.h>

#include <map>

#include "language/expected_texts.h"
#include "language/texts.h"

namespace vorna::testing {
namespace {

using language::Language;
using language::Text;

// Every number from 0 to the last, so a text given a number the table does not expect,
// or a number left without its text, shows.
TEST(Texts, EveryEntryHoldsExactlyItsTextInBothLanguages) {
  std::map<int, const ExpectedText*> expected;
  // Indexed by entry number for the lookup below; a number given twice in kExpectedTexts keeps its
  // later row.
  for (const auto& text : kExpectedTexts) expected[text.entry] = &text;
  const auto& catalogue = language::catalogue();
  for (int entry = 0; entry <= language::kLastEntry; ++entry) {
    SCOPED_TRACE(entry);
    const auto found = expected.find(entry);
    const auto id = static_cast<Text>(entry);
    EXPECT_EQ(catalogue(id, Language::Italian), found != expected.end() ? found->second->italian : "");
    EXPECT_EQ(catalogue(id, Language::English), found != expected.end() ? found->second->english : "");
  }
  // One past kLastEntry must throw std::out_of_range, so the catalogue's range ends exactly where
  // the loop above stops.
  EXPECT_THROW(catalogue(static_cast<Text>(language::kLastEntry + 1), Language::English), std::out_of_range);
}

TEST(Texts, AnIdGivenTwiceIsRefused) {
  using Table = text::Catalogue<Text, language::kLastEntry>;
  // Building a catalogue that names the same id twice throws std::logic_error instead of keeping
  // either text.
  EXPECT_THROW(Table({{Text::Version, "Versione", "Version"}, {Text::Version, "Altro", "Other"}}), std::logic_error);
}

TEST(Texts, AccentsLineBreaksAndBlanksAreKept) {
  const auto& catalogue = language::catalogue();
  EXPECT_EQ(catalogue(Text::AlreadyRunning, Language::Italian), "Procedura gi\xc3\xa0 in esecuzione.");
  EXPECT_EQ(catalogue(Text::ConfigureAccountsQuestion, Language::English),
            "The email's accounts aren't configured\r\nfor VORNA's properly working.\r\n"
            "Proceed with automatic accounts configuration?");
  EXPECT_EQ(catalogue(Text::AccountColumns, Language::English), "Email|POP3 Server|POP3 Port |VORNA Port |");
  EXPECT_EQ(catalogue(Text::AccountColumns, Language::Italian), "Email|Server POP3|Porta POP3|Porta VORNA|");
  EXPECT_NE(catalogue(Text::ConfirmEnd, Language::Italian).find("\r\nScegliere Si per interrompere"),
            std::string::npos);
  EXPECT_TRUE(catalogue(Text::NewDataVersion, Language::Italian)
                  .ends_with("\r\nPremere No per eseguire l'aggiornamento pi\xc3\xb9 tardi."));
}

TEST(Texts, LanguageSettingPicksTheRow) {
  struct Case {
    std::string language;
    Language row;
  };
  // Traced from these cases: a setting whose leading number, after any blank, is 1 gives Italian;
  // everything else, including the empty string, 0, 3 and letters, gives English.
  const Case cases[] = {{"1", Language::Italian}, {"2", Language::English},  {" 1", Language::Italian},
                        {"01", Language::Italian}, {"1x", Language::Italian}, {"", Language::English},
                        {"3", Language::English}, {"0", Language::English},  {"it", Language::English}};
  settings::Settings settings;
  // Built once before the loop, so each case checks that the texts read settings.Language when
  // called, not when constructed.
  const language::Texts texts(settings);
  for (const auto& c : cases) {
    SCOPED_TRACE("Language=" + c.language);
    settings.Language = language::languageOf(c.language);
    EXPECT_EQ(settings.Language, c.row);
    EXPECT_EQ(texts.language(), c.row) << "the texts follow the setting as it is now";
    EXPECT_EQ(texts(Text::MenuExit), language::catalogue()(Text::MenuExit, c.row));
  }
}

TEST(Texts, ValuesTakeTheirPlaces) {
  EXPECT_EQ(language::withValues("%1 messages, %2 a second", {"12", "3"}), "12 messages, 3 a second");
  // %10 is read as the tenth value, not as %1 followed by 0, and a mark used twice is filled
  // twice.
  EXPECT_EQ(language::withValues("%1 and %10, %1", {"a", "", "", "", "", "", "", "", "", "j"}), "a and j, a");
  EXPECT_EQ(language::withValues("file %1.", {"%1%2"}), "file %1%2.") << "a value is not read for marks";
}

}  // namespace
}  // namespace vorna::testing
