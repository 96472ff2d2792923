#pragma once
// The blocklist rules as commands (`vorna lists`, `vorna lists add|delete ZONE`,
// `vorna lists reset`), for a system without the blocklist window. A change is written
// to VORNA.INI, which a running filter follows from its next message.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "blocklists/zone_list_editor.h"

namespace vorna::blocklists {

// Runs one command (the words after "lists"). `health`: what the running filter last
// wrote to VORNA.BLS, if anything. Returns the exit status: 0 done, 1 refused, 2 misused.
int runListsCommand(const std::vector<std::string>& words, ZoneListContext context,
                    const std::optional<analysis::BlocklistHealth>& health, std::ostream& out, std::ostream& errors);

}  // namespace vorna::blocklists
