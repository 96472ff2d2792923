#pragma once
// The safe-address rules as commands (`vorna safe list|add|delete|import`), for a system
// without the editor window. Each command writes VORNA.TXT as closing the window does.
#include <iosfwd>
#include <string>
#include <vector>

#include "safelist/safe_address_editor.h"

namespace vorna::safelist {

// Runs one command (the words after "safe"). Returns the exit status: 0 done, 1 refused,
// 2 misused.
int runSafeCommand(const std::vector<std::string>& words, SafeAddressContext context, std::ostream& out,
                   std::ostream& errors);

}  // namespace vorna::safelist
