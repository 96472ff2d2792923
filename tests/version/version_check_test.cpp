/*
 * Tests the version check from end to end: the one-line request, reading a reply into the newest
 * program and data versions or rejecting it, comparing versions as numbers, offering an update
 * through dialogs and starting the updater, and the result code and console line for each outcome.
 * The update-offer cases drive a scripted Dialogs fake that records every text shown and hands out
 * queued answers in order.
 */
#include "version/version_check.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/english_texts.h"

namespace vorna::testing {
namespace {

using language::Text;

using namespace version;

TEST(VersionRequest, IsOneLineOfFourFieldsWithoutTerminator) {
  // The request joins its four fields with '|' and carries no trailing CR or LF.
  EXPECT_EQ(requestLine({"0123456789", "1.1.61", "1.1.60"}), "1|0123456789|1.1.61|1.1.60");
}

TEST(VersionReply, IsReadAsTheNewestVersionsOrAsNone) {
  struct Case {
    std::string reply;
    std::optional<std::string> program, data;
  };
  // Only the first line of a reply counts: blanks around fields and at the end are trimmed, fields
  // after the third are ignored, and a missing or empty field, a non-numeric version, a first
  // field other than "1", or empty text all give no result.
  const Case cases[] = {
      {"1|1.1.62|1.1.61", "1.1.62", "1.1.61"},
      {"1|1.1.62|1.1.61\r\n", "1.1.62", "1.1.61"},
      {"1|1.1.62|1.1.61\n", "1.1.62", "1.1.61"},             // LF alone
      {"1|1.1.62|1.1.61   \r\n", "1.1.62", "1.1.61"},        // trailing blanks
      {"1|1.1.62|1.1.61 \t\n", "1.1.62", "1.1.61"},
      {"1 | 1.1.62 | 1.1.61", "1.1.62", "1.1.61"},            // blanks around the fields
      {"1|1.1.62|1.1.61\nnext", "1.1.62", "1.1.61"},
      {"1|1.1.62|\n1.1.61", std::nullopt, std::nullopt},     // the line ends before its third field
      {"1|99.99.99|1.0.0\r\nmore", "99.99.99", "1.0.0"},
      {"1|2.0.0|1.0.0|extra", "2.0.0", "1.0.0"},
      {"1|1.1.62", std::nullopt, std::nullopt},       // fewer than three fields
      {"1||1.0.0", std::nullopt, std::nullopt},       // an empty field
      {"1|1.1.x|1.0.0", std::nullopt, std::nullopt},  // not digits and dots
      {"2|1.1.62|1.1.61", std::nullopt, std::nullopt},
      {"HTTP/1.0 400 Bad Request\r\n", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto newest = parseReply(c.reply);
    ASSERT_EQ(newest.has_value(), c.program.has_value()) << c.reply;
    if (newest) {
      // Joining both fields with a space checks program and data versions in one expectation, and
      // the message names the failing reply.
      EXPECT_EQ(newest->program + " " + newest->data, *c.program + " " + *c.data) << c.reply;
    }
  }
  // A reply is complete once a line end arrives, or once kMaxReplyBytes have been read even with
  // no line end; trailing blanks alone do not complete it.
  EXPECT_FALSE(replyComplete("1|1.1.62|1.1."));
  EXPECT_TRUE(replyComplete("1|1.1.62|1.1.61\r\n"));
  EXPECT_TRUE(replyComplete("1|1.1.62|1.1.61\n"));
  EXPECT_FALSE(replyComplete("1|1.1.62|1.1.61  "));
  EXPECT_TRUE(replyComplete(std::string(kMaxReplyBytes, '1')));
}

TEST(VersionCompare, GoesFieldByFieldAsNumbers) {
  EXPECT_LT(compareVersions("1.0.20", "1.1.0"), 0) << "a lower minor is older, whatever its revision";
  EXPECT_GT(compareVersions("1.1.62", "1.1.61"), 0);
  EXPECT_EQ(compareVersions("1.1.61", "1.1.61"), 0);
  // A missing field counts as zero, so "1.1" equals "1.1.0".
  EXPECT_EQ(compareVersions("1.1", "1.1.0"), 0);
  EXPECT_GT(compareVersions("10.0.0", "9.99.99"), 0);
  // These fields are too large for a 64-bit integer and must still compare by value.
  EXPECT_GT(compareVersions("1.0.100000000000000000000", "1.0.99999999999999999999"), 0);
  // Leading zeros do not change a field's value.
  EXPECT_EQ(compareVersions("01.1.0", "1.1.0"), 0);
}

class ScriptedDialogs final : public Dialogs {
 public:
  Answer show(const BoxMessage& box) override {
    shown.push_back(box.text);
    // Only Yes/No boxes use up a scripted answer; every other box is answered with Ok.
    if (box.buttons != Buttons::YesNo) return Answer::Ok;
    // With the queue empty the fake answers No, so a case that scripts too few answers declines.
    const auto answer = answers.empty() ? Answer::No : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  std::optional<std::string> ask(const std::string&, const std::string&) override { return std::nullopt; }
  std::deque<Answer> answers;
  std::vector<std::string> shown;
};

TEST(UpdateOffer, AsksForWhatIsNewerAndStartsTheUpdaterOnYes) {
  struct Case {
    const char* name;
    CheckOutcome outcome;
    std::deque<Answer> answers;
    bool updaterThere;
    std::vector<std::string> shown;
    bool started, ends;
  };
  const auto answered = [](const char* program, const char* data) {
    return CheckOutcome{Exchange::Answered, {program, data}};
  };
  const std::string missing = "Narvel.exe cannot be started from the program folder: the update is not possible.";
  const auto newData = english(Text::NewDataVersion), newProgram = english(Text::NewProgramVersion);
  const auto warning = english(Text::UpdaterWarning);
  const auto Yes = Answer::Yes;
  // The installed program and data versions are both 1.1.61. When both are newer, the data offer
  // comes first. Each Yes to an offer is followed by the warning, which also needs Yes. "99.99.99"
  // means the server has no information, so nothing is shown. Unreachable shows one box; Failed
  // shows none.
  const Case cases[] = {
      {"newer program", answered("1.1.62", "1.1.61"), {Yes, Yes}, true, {newProgram, warning}, true, true},
      {"newer program, then No to the warning", answered("1.1.62", "1.1.61"), {Yes, Answer::No}, true,
       {newProgram, warning}, false, false},
      {"newer data, No", answered("1.1.61", "1.1.62"), {Answer::No}, true, {newData}, false, false},
      {"newer data, Yes", answered("1.1.61", "1.1.62"), {Yes, Yes}, true, {newData, warning}, true, true},
      {"both, No then Yes", answered("1.2.0", "1.2.0"), {Answer::No, Yes, Yes}, true, {newData, newProgram, warning},
       true, true},
      {"equal", answered("1.1.61", "1.1.61"), {}, true, {}, false, false},
      {"older", answered("1.0.20", "1.0.0"), {}, true, {}, false, false},
      {"no information", answered("99.99.99", "99.99.99"), {}, true, {}, false, false},
      {"unreachable", {Exchange::Unreachable, {}}, {}, true, {english(Text::CannotCheckVersion)}, false, false},
      {"failed", {Exchange::Failed, {}}, {}, true, {}, false, false},
      {"updater missing", answered("1.1.62", "1.1.61"), {Yes, Yes}, false, {newProgram, warning, missing}, true, false},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs;
    dialogs.answers = c.answers;
    bool started = false;
    // The starter lambda records that it was called and returns whether the updater could be
    // started; a false return adds the "missing" box and makes offerUpdate return false.
    const UpdateOffer offer{dialogs, englishTexts(), "1.1.61", "1.1.61",
                            [&] { return started = true, c.updaterThere; }};
    // offerUpdate returns true only when the updater was started successfully.
    EXPECT_EQ(offerUpdate(c.outcome, offer), c.ends) << c.name;
    EXPECT_EQ(started, c.started) << c.name;
    EXPECT_EQ(dialogs.shown, c.shown) << c.name;
  }
}

TEST(UpdateOffer, TheWarningBeforeTheFilterEndsSaysMailIsNotFilteredInEitherLanguage) {
  using language::catalogue;
  using language::Language;
  // In both languages a CRLF separates the warning from the question.
  EXPECT_EQ(catalogue()(Text::UpdaterWarning, Language::English), "VORNA stops during the update: mail is not filtered until the update is done.\r\n"
                                     "Continue?");
  EXPECT_EQ(catalogue()(Text::UpdaterWarning, Language::Italian),
            "Durante l'aggiornamento VORNA si ferma: la posta non viene filtrata finch\xc3\xa9 l'aggiornamento non \xc3\xa8 "
            "terminato.\r\nContinuare?");
}

TEST(VersionOutcome, ResultCodeAndConsoleLine) {
  const CheckOutcome newer{Exchange::Answered, {"1.2.0", "1.0.0"}};
  // The code is "0" only when a newer version exists; no information and failure both give "1".
  EXPECT_EQ(resultCode(newer), "0");
  // The second and third arguments are the installed program and data versions, printed next to
  // the newest ones.
  EXPECT_EQ(outcomeLine(newer, "1.0.0", "1.0.0"),
            "version check: program 1.0.0, newest 1.2.0; data 1.0.0, newest 1.0.0: an update is available");
  EXPECT_EQ(resultCode({Exchange::Answered, {"99.99.99", "1.0.0"}}), "1");
  EXPECT_EQ(outcomeLine({Exchange::Answered, {"99.99.99", "1.0.0"}}, "1.0.0", "1.0.0"),
            "version check: the version server has no information");
  EXPECT_EQ(resultCode({Exchange::Failed, {}}), "1");
  EXPECT_EQ(outcomeLine({Exchange::Unreachable, {}}, "1.0.0", "1.0.0"),
            "version check: the version server cannot be reached");
}

}  // namespace
}  // namespace vorna::testing
