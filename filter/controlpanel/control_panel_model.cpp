/*
 * Builds the control panel's grids as rows of strings, with no window involved. headerRow splits a
 * "|"-separated format into the first row, and socketGridRows and zoneHealthGridRows add data rows
 * after it. fitColumns then widens a caller's column widths to what a measuring function reports
 * for those rows.
 */
#include "controlpanel/control_panel_model.h"

#include "blocklists/health_text.h"
#include "language/texts.h"

namespace vorna::controlpanel {

GridRow headerRow(std::string_view format) {
  GridRow header;
  // Each piece ends at the next bar; the last piece is taken when find gives npos, since substr
  // then runs to the end. "a|b|c" gives "a", "b", "c", and a format with no bar gives one column.
  for (std::size_t start = 0;;) {
    const auto bar = format.find('|', start);
    header.emplace_back(format.substr(start, bar - start));
    if (bar == std::string_view::npos) return header;
    start = bar + 1;
  }
}

std::vector<GridRow> socketGridRows(const settings::AccountTable& accounts, const activity::SocketStates& states) {
  const auto name = [](int code) { return std::string(activity::socketStateName(code)); };
  std::vector<GridRow> rows{headerRow(kSocketGridFormat)};
  // Accounts are numbered from 1 in the table and in localPortOf, so account i+1 fills row i. An
  // account with no recorded state is shown as activity::kClosed.
  for (int i = 0; i < accounts.NumAccount; ++i) {
    const auto& account = accounts[i + 1];
    const int state = i < static_cast<int>(states.accounts.size()) ? states.accounts[i] : activity::kClosed;
    rows.push_back({account.EmailA, std::to_string(settings::localPortOf(i + 1)), name(state)});
  }
  rows.push_back({"Server POP", "110", name(states.upstream) + (states.upstreamEncrypted ? " TLS" : "")});
  rows.push_back({"Spam List", "53 UPD", name(states.dns)});
  if (states.versionCheckOff) {
    rows.push_back({"Aggiornamenti", "", std::string(kNoVersionServer)});
  } else {
    rows.push_back({"Aggiornamenti", "30000", name(states.versionCheck)});
  }
  rows.push_back({"Fine Programma", "7000", name(states.control)});
  return rows;
}

// The panel's texts are English whatever the interface language.
std::vector<GridRow> zoneHealthGridRows(const analysis::BlocklistHealth& health) {
  std::vector<GridRow> rows{headerRow(language::catalogue()(language::Text::BlocklistColumns, language::Language::English))};
  for (const auto& zone : health.zones) {
    rows.push_back({zone.zone, blocklists::healthText(zone, health.takenAt, language::Language::English),
                    blocklists::lastAnswerText(zone, health.takenAt)});
  }
  return rows;
}

analysis::BlocklistRow setAsideRow(const analysis::ZoneSetAside& setAside) {
  return {setAside.health.zone, blocklists::healthText(setAside.health, setAside.at, language::Language::English)};
}

void fitColumns(std::vector<int>& widths, const std::vector<GridRow>& rows,
                const std::function<int(const std::string&)>& measure) {
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
      const int width = measure(row[c]);
      // A column of width 80 with a cell measuring 120 becomes 120, and with a cell measuring 50
      // it stays 80. A width of zero is never touched, so a hidden column stays hidden.
      if (widths[c] != 0 && widths[c] < width) widths[c] = width;
    }
  }
}

}  // namespace vorna::controlpanel
