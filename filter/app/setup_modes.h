#pragma once
// VORNA.exe /restore and /quit: what the setup program and its uninstaller run, with no
// window, acting on the exit status.
//   /restore  gives the mail client its real servers back before the filter is removed.
//             A filter that runs gets the control command (it restores, then ends); then
//             the restore from VORNA.INI is made here again and the mail client's
//             accounts are looked at (accounts/full_restore.h). What is not back goes to
//             VORNA.LOG.
//   /quit     ends a filter that runs and leaves the accounts pointed at it: an upgrade,
//             which starts the new filter at once.
#include <optional>

namespace vorna::app {

// Exit statuses. Every failure is also a line in VORNA.LOG.
namespace restore_status {
inline constexpr int kEveryAccountBack = 0;
inline constexpr int kNotEveryAccountBack = 1;
inline constexpr int kFilterStillRuns = 2;  // the running filter did not end
}  // namespace restore_status
namespace quit_status {
inline constexpr int kNoFilterRan = 0;
inline constexpr int kFilterEnded = 1;
inline constexpr int kFilterStillRuns = 2;
}  // namespace quit_status

// The mode the command line names, run; nothing when it names none.
std::optional<int> runSetupMode();

}  // namespace vorna::app
