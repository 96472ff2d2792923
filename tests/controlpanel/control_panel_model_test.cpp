/*
 * Tests for the controlpanel functions that turn socket and blocklist state into grids of strings.
 * socketGridRows gives a header, one row per account, then four fixed rows. zoneHealthGridRows and
 * setAsideRow render lookup-zone health. fitColumns widens columns to fit measured text, and
 * headerRow splits a format text. Every row is compared as exact strings.
 */
#include <gtest/gtest.h>

#include "controlpanel/control_panel_model.h"
#include "activity/socket_state.h"

namespace vorna::testing {
namespace {

using controlpanel::GridRow;

// The four rows that come after any account rows, in the states that both socket tests set.
std::vector<GridRow> fixedRows() {
  return {{"Server POP", "110", "sckConnected"},
          {"Spam List", "53 UPD", "sckClosed"},
          {"Aggiornamenti", "30000", "sckClosed"},
          {"Fine Programma", "7000", "sckListening"}};
}

TEST(ControlPanelModel, SocketGridHasAccountRowsThenTheFixedRows) {
  // The first member, the per-account states, starts empty. The other four give the states of the
  // fixed rows in their listed order.
  activity::SocketStates states{{}, activity::kConnected, activity::kClosed, activity::kClosed, activity::kListening};
  settings::AccountTable accounts;
  auto rows = controlpanel::socketGridRows(accounts, states);
  std::vector<GridRow> expected{{"Email Address", "Porta", "Socket Status"}};
  for (const auto& row : fixedRows()) expected.push_back(row);
  EXPECT_EQ(rows, expected);

  // Accounts are indexed from 1, and NumAccount decides how many account rows appear between the
  // header and the fixed rows.
  accounts.NumAccount = 3;
  for (int n = 1; n <= 3; ++n) accounts[n].EmailA = "user" + std::to_string(n) + "@test";
  states.accounts = {activity::kListening, activity::kConnected, activity::kListening};
  rows = controlpanel::socketGridRows(accounts, states);
  ASSERT_EQ(rows.size(), 8u);
  // The expected ports rise by one per account (7501, 7502, 7503), and each status follows the
  // matching entry in states.accounts.
  EXPECT_EQ(rows[1], (GridRow{"user1@test", "7501", "sckListening"}));
  EXPECT_EQ(rows[2], (GridRow{"user2@test", "7502", "sckConnected"}));
  EXPECT_EQ(rows[3], (GridRow{"user3@test", "7503", "sckListening"}));
  EXPECT_EQ(rows[4], fixedRows()[0]);
}

// The lookup tab's health, in the panel's English whatever the interface language.
TEST(ControlPanelModel, ZoneHealthAndTheRowOfAZoneSetAside) {
  using analysis::ZoneState;
  const clock::LocalTime now{2026, 3, 14, 14, 2, 0, 6};
  analysis::BlocklistHealth health{now, {}};
  health.zones.push_back({"zen.spamhaus.org", ZoneState::Answering, 50, 2, {}, {}, clock::LocalTime{2026, 3, 14, 14, 1, 59, 6}});
  health.zones.push_back({"bl.test", ZoneState::NotAsked, 0, 0, {}, {}, {}});
  // Fifty answers with two listings show as 4%. The last-answer time is shown as hh:mm:ss, and a
  // zone never asked gets an empty time.
  EXPECT_EQ(controlpanel::zoneHealthGridRows(health),
            (std::vector<GridRow>{{"DNS blocklist", "Health", "Last answer"},
                                  {"zen.spamhaus.org", "answering: lists 4% of addresses (2 of 50)", "14:01:59"},
                                  {"bl.test", "not asked yet", ""}}));
  const analysis::ZoneSetAside refused{
      now, {"dq.test", ZoneState::Refusing, 0, 0, dns::Ipv4{{127, 255, 255, 254}}, clock::LocalTime{2026, 3, 14, 15, 2, 0, 6}, now}};
  // The refusing address goes in parentheses, and the set-aside end is shown as hh:mm without
  // seconds.
  EXPECT_EQ(controlpanel::setAsideRow(refused),
            (analysis::BlocklistRow{"dq.test", "refusing queries (127.255.255.254), set aside until 15:02"}));
}

TEST(ControlPanelModel, WithoutAVersionServerTheUpdateRowSaysThatNoCheckIsMade) {
  activity::SocketStates states{{}, activity::kConnected, activity::kClosed, activity::kClosed, activity::kListening};
  states.versionCheckOff = true;
  const auto rows = controlpanel::socketGridRows({}, states);
  ASSERT_EQ(rows.size(), 5u);
  // With versionCheckOff the port cell is blank and the status is replaced by the no-check text.
  // The fixed row after it is unchanged.
  EXPECT_EQ(rows[3], (GridRow{"Aggiornamenti", "", "no server: no version check"}));
  EXPECT_EQ(rows[4], fixedRows()[3]);
}

TEST(ControlPanelModel, ColumnsOnlyGrowAndHiddenOnesStayHidden) {
  std::vector<int> widths{50, 0, 200};
  const std::vector<GridRow> rows{{"abcdefgh", "abcdefghijkl", "ab"}, {"abc", "", "abcd"}};
  // At 10 units per character, column 0 needs 80 and grows from 50. Column 1 stays 0 (hidden)
  // despite needing 120. Column 2 needs at most 40 and keeps its 200.
  controlpanel::fitColumns(widths, rows, [](const std::string& text) { return 10 * static_cast<int>(text.size()); });
  EXPECT_EQ(widths, (std::vector<int>{80, 0, 200}));
}

TEST(ControlPanelModel, HeaderFromFormatText) {
  // The blocklist format text yields its two column titles as the header row.
  EXPECT_EQ(controlpanel::headerRow(controlpanel::kBlocklistGridFormat), (GridRow{"Block List", "Status"}));
}

}  // namespace
}  // namespace vorna::testing
