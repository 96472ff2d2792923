#pragma once
// The control panel's grids without the window: the socket grid's rows, the block-list
// grid's header, the blocklists' health, and the column fitting that only widens.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/socket_state.h"
#include "analysis/blocklist_order.h"
#include "analysis/zone_health.h"
#include "settings/account_table.h"

namespace vorna::controlpanel {

using GridRow = std::vector<std::string>;

inline constexpr std::string_view kSocketGridFormat = "Email Address|Porta|Socket Status";
inline constexpr std::string_view kBlocklistGridFormat = "Block List|Status";
// The "Aggiornamenti" row's state when no version server is named.
inline constexpr std::string_view kNoVersionServer = "no server: no version check";

// The header row of a grid from its format text ("a|b|c").
GridRow headerRow(std::string_view format);

// Socket_Status: the header, one row per account (address, local port, state name),
// then "Server POP", "Spam List", "Aggiornamenti" and "Fine Programma". Without a version
// server the "Aggiornamenti" row says so instead of a socket state.
std::vector<GridRow> socketGridRows(const settings::AccountTable& accounts, const activity::SocketStates& states);

// The lookup tab's health grid: a header, then each zone with its health and the time of
// its last answer, in the panel's fixed English texts.
std::vector<GridRow> zoneHealthGridRows(const analysis::BlocklistHealth& health);

// The row of the block-list grid that says, once, that a zone was set aside:
// the zone, and its health ("refusing queries (127.255.255.254), set aside until 15:02").
analysis::BlocklistRow setAsideRow(const analysis::ZoneSetAside& setAside);

// Aggiusta_Larghezza_Colonne: each column is widened to its widest cell as measured;
// a column is never narrowed, and a column of width zero stays hidden.
void fitColumns(std::vector<int>& widths, const std::vector<GridRow>& rows,
                const std::function<int(const std::string&)>& measure);

}  // namespace vorna::controlpanel
