/*
 * Keeps the counts and the latest events the engine reports, and turns them into the tray tip and
 * the main window's status lines in the current language. Today's counts are reset lazily, by the
 * first message judged on a new day, and readers show zero while the stored counts belong to an
 * earlier day. Fetch results are keyed by address, server and port, not by account number.
 */
#include "mainwindow/filter_status.h"

#include <cstdio>

#include "accounts/account_window.h"

namespace vorna::mainwindow {

using language::Text;
using language::withValues;

namespace {

// Only the date is compared; hour and minute are ignored.
bool sameDay(const clock::LocalTime& a, const clock::LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Any result outside the three listed cases yields an empty string.
std::string fetchText(const language::Texts& texts, const proxy::FetchReport& report, const std::string& when) {
  switch (report.result) {
    case proxy::FetchResult::Done:
      return withValues(texts(Text::FetchDone), {when, std::to_string(report.judged), std::to_string(report.tagged)});
    case proxy::FetchResult::NotConnected: return withValues(texts(Text::FetchNotConnected), {when, report.detail});
    case proxy::FetchResult::Interrupted: return withValues(texts(Text::FetchInterrupted), {when, report.detail});
  }
  return {};
}

}  // namespace

// Example: at 14:05 on the 3rd of November, seen on the same day, gives "14:05"; seen on a later
// day it gives "03/11 14:05", day before month.
std::string momentText(const clock::LocalTime& at, const clock::LocalTime& now) {
  char text[32];
  if (sameDay(at, now)) {
    std::snprintf(text, sizeof text, "%02d:%02d", at.hour, at.minute);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d", at.day, at.month, at.hour, at.minute);
  }
  return text;
}

void FilterStatus::setAccounts(const settings::AccountTable& accounts) {
  // Slot 0 is skipped, so accounts_[n-1] is account n, which is how fetchEnded indexes it.
  accounts_.assign(accounts.slots.begin() + 1, accounts.slots.begin() + 1 + accounts.NumAccount);
}

void FilterStatus::countOn(const clock::LocalTime& at) {
  // Resets only when the day changes, so several messages on the same day add to the same counts.
  if (sameDay(countedDay_, at)) return;
  countedDay_ = at;
  judged_ = 0;
  tagged_ = 0;
}

void FilterStatus::messageJudged(bool tagged, const clock::LocalTime& at) {
  countOn(at);
  ++judged_;
  if (tagged) ++tagged_;
}

void FilterStatus::messageTagged(const proxy::TaggedMessage& message, const clock::LocalTime& at) {
  lastTagged_ = Tagged{message, at};
}

void FilterStatus::fetchEnded(int account, const proxy::FetchReport& report, const clock::LocalTime& at) {
  // Account numbers outside 1..size, for example those of a table replaced since, are ignored.
  if (account < 1 || account > static_cast<int>(accounts_.size())) return;
  const auto& a = accounts_[static_cast<std::size_t>(account - 1)];
  fetches_[{a.EmailA, a.Server, a.PortNr}] = {report, at};
}

// If nothing has been judged yet today, the stored counts belong to an earlier day, so zero is
// shown.
int FilterStatus::judgedToday(const clock::LocalTime& now) const { return sameDay(countedDay_, now) ? judged_ : 0; }
int FilterStatus::taggedToday(const clock::LocalTime& now) const { return sameDay(countedDay_, now) ? tagged_ : 0; }

std::string FilterStatus::trayTip(const language::Texts& texts, const clock::LocalTime& now) const {
  auto tip = withValues(texts(Text::TrayTip), {std::to_string(accounts_.size()), std::to_string(judgedToday(now)),
                                               std::to_string(taggedToday(now))});
  if (tip.size() > kTrayTipLength) tip.resize(kTrayTipLength);  // the texts are ASCII
  return tip;
}

std::vector<std::string> FilterStatus::lines(const language::Texts& texts, const clock::LocalTime& now) const {
  std::vector<std::string> lines{withValues(texts(Text::StatusToday),
                                            {std::to_string(accounts_.size()), std::to_string(judgedToday(now)),
                                             std::to_string(taggedToday(now))})};
  if (accounts_.empty()) lines.push_back(texts(Text::StatusNoAccount));
  for (const auto& a : accounts_) {
    const auto fetch = fetches_.find({a.EmailA, a.Server, a.PortNr});
    const auto last = fetch == fetches_.end() ? texts(Text::NotFetchedYet)
                                              : fetchText(texts, fetch->second.report, momentText(fetch->second.at, now));
    lines.push_back(a.EmailA + " - " + a.Server + ":" + a.PortNr + " (" + accounts::securityCaption(texts, a.security) +
                    ") - " + last);
  }
  if (!lastTagged_) {
    lines.push_back(texts(Text::NothingTagged));
  } else {
    const auto& m = lastTagged_->message;
    lines.push_back(withValues(texts(Text::LastTagged), {momentText(lastTagged_->at, now), m.sender, m.subject, m.reason}));
  }
  return lines;
}

}  // namespace vorna::mainwindow
