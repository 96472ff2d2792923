#pragma once
// VORNA.BLS: the blocklists' health as the running Linux filter last saw it, so that
// `vorna lists`, a process of its own, can show it. Text, one zone a line:
//
//   VORNA blocklist health 1
//   taken 2026/03/14-09:55:00
//   zen.spamhaus.org<TAB>answering<TAB>400<TAB>13<TAB>-<TAB>-<TAB>2026/03/14-09:54:30
//
// the fields: zone, state, addresses answered, listed, refusal code, set aside until,
// last answer ("-" for none).
#include <optional>
#include <string>
#include <string_view>

#include "analysis/zone_health.h"

namespace vorna::blocklists {

std::string healthFileText(const analysis::BlocklistHealth& health);

// Nothing when the text is not such a file (another version, cut short, damaged).
std::optional<analysis::BlocklistHealth> parseHealthFile(std::string_view text);

}  // namespace vorna::blocklists
