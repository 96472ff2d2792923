#pragma once
// The filter's one instance per user, as both programs know it: VORNA.exe holds this
// named mutex while it runs; Narvel looks for it to know whether the filter runs.
#include <string>

namespace vorna::win32 {

std::wstring filterInstanceName();

// Whether a VORNA.exe of this user runs now.
bool filterRunning();

}  // namespace vorna::win32
