#include "win32/single_instance.h"

#include <windows.h>

#include <thread>

#include "common/win32/filter_instance.h"

namespace vorna::win32 {

bool claimSingleInstance() {
  // The handle stays open for the life of the process; the system closes it at exit.
  // Narvel looks for the same name to know whether the filter runs.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, filterInstanceName().c_str());
  return mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool waitUntilNoFilterRuns(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (filterRunning()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace vorna::win32
