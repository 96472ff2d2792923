#pragma once
// The filter's state at a glance, for the tray icon's tip and the main window's empty
// area: the accounts served, the messages judged and tagged today, each account's last
// fetch and how it ended, and the last message tagged with its reason. Fed on the UI
// side by what the engine reports; the times are given, so every state is a table row.
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "clock/clock.h"
#include "language/texts.h"
#include "proxy/session_report.h"
#include "settings/account_table.h"

namespace vorna::mainwindow {

// The tip's field holds 64 characters with its ending NUL.
inline constexpr std::size_t kTrayTipLength = 63;

class FilterStatus {
 public:
  // The accounts served from now on; an account keeps its last fetch while its address,
  // server and port stay the same, whatever its number.
  void setAccounts(const settings::AccountTable& accounts);
  // A message judged; the counts of a new day start from nothing.
  void messageJudged(bool tagged, const clock::LocalTime& at);
  // The last message tagged, shown with its reason.
  void messageTagged(const proxy::TaggedMessage& message, const clock::LocalTime& at);
  // A session of account n (from 1) ended.
  void fetchEnded(int account, const proxy::FetchReport& report, const clock::LocalTime& at);

  // "VORNA - accounts: 2, messages today: 14, tagged: 3", at most kTrayTipLength characters.
  std::string trayTip(const language::Texts& texts, const clock::LocalTime& now) const;
  // The main window's lines: today's counts, one line per account, the last tagged.
  std::vector<std::string> lines(const language::Texts& texts, const clock::LocalTime& now) const;

 private:
  struct Fetch {
    proxy::FetchReport report;
    clock::LocalTime at;
  };
  using AccountKey = std::tuple<std::string, std::string, std::string>;  // address, server, port
  struct Tagged {
    proxy::TaggedMessage message;
    clock::LocalTime at;
  };
  int judgedToday(const clock::LocalTime& now) const;
  int taggedToday(const clock::LocalTime& now) const;
  void countOn(const clock::LocalTime& at);

  std::vector<settings::Account> accounts_;
  std::map<AccountKey, Fetch> fetches_;
  clock::LocalTime countedDay_{};
  int judged_ = 0;
  int tagged_ = 0;
  std::optional<Tagged> lastTagged_;
};

// A moment as the status shows it: "hh:mm" today, "dd/mm hh:mm" another day.
std::string momentText(const clock::LocalTime& at, const clock::LocalTime& now);

}  // namespace vorna::mainwindow
