/*
 * Feeds FilterStatus the events the filtering engine reports at fixed moments, then compares the
 * tray tip and the status lines it renders in English at a chosen moment. Each scenario starts
 * from a fresh status given two accounts, so every line list opens with a summary line, has one
 * line per served account and ends with the last tagged message. The last test checks
 * taggedMessage, which builds the note for a tagged message from the raw header.
 */
#include <gtest/gtest.h>

#include <functional>

#include "mainwindow/filter_status.h"
#include "support/english_texts.h"

namespace vorna::testing {
namespace {

using mainwindow::FilterStatus;
using proxy::FetchReport;
using proxy::FetchResult;

// kMorning and kNoon fall on the same day and kNextDay on the following one, which decides whether
// today's counts still hold and whether a time is shown with its day.
constexpr clock::LocalTime kMorning{2024, 5, 6, 9, 5, 0, 1};
constexpr clock::LocalTime kNoon{2024, 5, 6, 12, 30, 0, 1};
constexpr clock::LocalTime kNextDay{2024, 5, 7, 8, 0, 0, 2};

// Two served accounts in slots 1 and 2, one over TLS and one without; the account count the tip
// shows comes from NumAccount.
settings::AccountTable twoAccounts() {
  settings::AccountTable table;
  table[1] = {"00000001", "me@example.org", "pop.example.org", "995", "", settings::Security::Tls};
  table[2] = {"00000000", "other@example.net", "mail.example.net", "110", "", settings::Security::None};
  table.NumAccount = 2;
  return table;
}

// What the tip and the main window say after what the engine reported, at a moment.
TEST(FilterStatus, SaysWhatTheEngineReported) {
  struct Case {
    std::string name;
    std::function<void(FilterStatus&)> feed;
    clock::LocalTime now;
    std::string tip;
    std::vector<std::string> lines;
  };
  // Reports clean messages first, then spam, all at the same moment; each spam judgement adds one
  // to the tagged count, whether or not messageTagged follows.
  const auto judged = [](FilterStatus& s, int clean, int spam, const clock::LocalTime& at) {
    for (int i = 0; i < clean; ++i) s.messageJudged(false, at);
    for (int i = 0; i < spam; ++i) s.messageJudged(true, at);
  };
  const Case cases[] = {
      {"nothing fetched yet", [](FilterStatus&) {}, kMorning, "VORNA - accounts: 2, messages today: 0, tagged: 0",
       {"Accounts served: 2 - messages judged today: 0, tagged: 0",
        "me@example.org - pop.example.org:995 (TLS) - no mail fetched yet",
        "other@example.net - mail.example.net:110 (None) - no mail fetched yet", "No message tagged yet."}},
      {"a fetch with a tagged message, another account unreachable",
       [&](FilterStatus& s) {
         // Worked through: two clean and one spam give messages today 3 and tagged 1 at noon,
         // since both moments share a day; Done prints the report's message and tagged counts,
         // NotConnected its error text in parentheses.
         judged(s, 2, 1, kMorning);
         s.messageTagged({"spammer@example.com", "Cheap pills", "KeyWord   "}, kMorning);
         s.fetchEnded(1, {FetchResult::Done, 3, 1, ""}, kMorning);
         s.fetchEnded(2, {FetchResult::NotConnected, 0, 0, "Connection refused"}, kMorning);
       },
       kNoon, "VORNA - accounts: 2, messages today: 3, tagged: 1",
       {"Accounts served: 2 - messages judged today: 3, tagged: 1",
        "me@example.org - pop.example.org:995 (TLS) - last fetch 09:05: 3 messages, 1 tagged",
        "other@example.net - mail.example.net:110 (None) - last fetch 09:05: server not reached (Connection refused)",
        "Last tagged message, 09:05: spammer@example.com - \"Cheap pills\" - reason: KeyWord   "}},
      {"the next day: today's counts start again, the last fetch keeps its day",
       [&](FilterStatus& s) {
         // Six messages judged in the morning drop out of today's counts once one more is judged
         // the next day, leaving 1 and 0; the interrupted fetch and the tagged note keep their
         // morning time and, being on an earlier day, show day and month before it.
         judged(s, 4, 2, kMorning);
         s.messageTagged({"a@example.com", "Offer", "SpamList 192.0.2.7"}, kMorning);
         s.fetchEnded(1, {FetchResult::Interrupted, 1, 0, "Connection reset by peer"}, kMorning);
         judged(s, 1, 0, kNextDay);
       },
       kNextDay, "VORNA - accounts: 2, messages today: 1, tagged: 0",
       {"Accounts served: 2 - messages judged today: 1, tagged: 0",
        "me@example.org - pop.example.org:995 (TLS) - last fetch 06/05 09:05: interrupted (Connection reset by peer)",
        "other@example.net - mail.example.net:110 (None) - no mail fetched yet",
        "Last tagged message, 06/05 09:05: a@example.com - \"Offer\" - reason: SpamList 192.0.2.7"}},
      {"no more accounts", [](FilterStatus& s) { s.setAccounts({}); }, kMorning,
       "VORNA - accounts: 0, messages today: 0, tagged: 0",
       {"Accounts served: 0 - messages judged today: 0, tagged: 0", english(language::Text::StatusNoAccount),
        "No message tagged yet."}},
      {"a session of an account no longer served is passed over",
       [](FilterStatus& s) { s.fetchEnded(3, {FetchResult::Done, 1, 0, ""}, kMorning); }, kMorning,
       "VORNA - accounts: 2, messages today: 0, tagged: 0",
       {"Accounts served: 2 - messages judged today: 0, tagged: 0",
        "me@example.org - pop.example.org:995 (TLS) - no mail fetched yet",
        "other@example.net - mail.example.net:110 (None) - no mail fetched yet", "No message tagged yet."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilterStatus status;
    status.setAccounts(twoAccounts());
    c.feed(status);
    EXPECT_EQ(status.trayTip(englishTexts(), c.now), c.tip);
    EXPECT_EQ(status.lines(englishTexts(), c.now), c.lines);
  }
}

// An account keeps its last fetch through a change of the table that moves it.
TEST(FilterStatus, AnAccountKeepsItsLastFetchWhenRenumbered) {
  FilterStatus status;
  auto table = twoAccounts();
  status.setAccounts(table);
  status.fetchEnded(2, {FetchResult::Done, 5, 0, ""}, kMorning);
  // The second account moves to slot 1 and the table shrinks to one; its fetch still shows at the
  // first account line, so the last fetch follows the account, not its slot number.
  table[1] = table[2];
  table.NumAccount = 1;
  status.setAccounts(table);
  EXPECT_EQ(status.lines(englishTexts(), kMorning).at(1),
            "other@example.net - mail.example.net:110 (None) - last fetch 09:05: 5 messages, 0 tagged");
}

// The tip's field holds 63 characters: in either language, with large counts, it fits.
TEST(FilterStatus, TheTipFitsItsField) {
  FilterStatus status;
  settings::AccountTable full;
  // Only NumAccount is set: the tip's account count follows it although every row is empty.
  full.NumAccount = settings::kMaxAccounts;
  status.setAccounts(full);
  // Six-digit counts for both today's messages and the tagged ones, the widest case checked
  // against the field.
  for (int i = 0; i < 123456; ++i) status.messageJudged(true, kMorning);
  settings::Settings italian;
  italian.Language = language::Language::Italian;
  EXPECT_EQ(status.trayTip(language::Texts(italian), kMorning),
            "VORNA - account 50, oggi 123456 messaggi, 123456 contrassegnati");
  EXPECT_EQ(status.trayTip(englishTexts(), kMorning), "VORNA - accounts: 50, messages today: 123456, tagged: 123456");
}

// The note of a tagged message: From's address, the decoded subject's first line.
TEST(TaggedMessage, TakesSenderAndSubjectFromTheHeader) {
  struct Case {
    std::string message;
    std::string sender, subject;
  };
  const std::string longSubject(150, 'x');
  // Traced from the cases: the display name around an angle-bracketed address is dropped, an
  // encoded word is decoded, header order does not matter, a Subject after the blank line is body
  // and ignored, a folded line joins with one blank, and in the last case the two escaped bytes
  // that would cross the limit are dropped together.
  const Case cases[] = {
      {"From: Spammer <s@example.com>\r\nSubject: Buy now\r\n\r\nbody", "s@example.com", "Buy now"},
      {"Subject: =?UTF-8?B?w6A=?= la carte\r\nFrom: plain@example.com\r\n\r\n", "plain@example.com",
       "\xc3\xa0 la carte"},
      {"From: a@example.com\r\n\r\nSubject: in the body", "a@example.com", ""},
      {"Subject: folded\r\n line\r\n\r\n", "", "folded line"},
      {"Subject: " + longSubject + "\r\n\r\n", "", std::string(proxy::kNoteLength, 'x')},
      {"Subject: " + std::string(99, 'y') + "\xc3\xa0\r\n\r\n", "", std::string(99, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The reason is passed through untouched, trailing blank included.
    const auto note = proxy::taggedMessage(c.message, "Only Head ");
    EXPECT_EQ(note.sender, c.sender);
    EXPECT_EQ(note.subject, c.subject);
    EXPECT_EQ(note.reason, "Only Head ");
  }
}

}  // namespace
}  // namespace vorna::testing
