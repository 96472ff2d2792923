#pragma once
#include <string>

namespace vorna::narvel {

inline constexpr const char* kScriptFileName = "Narvel.bat";

// The script that swaps Narvel.new.exe in for Narvel.exe after the updater has ended, in
// the folder the script lies in. Every path in it is that folder ("%~dp0", which the
// interpreter knows in full, whatever letters or "(", ")", "&", "^", "@" it holds), so
// nothing in the script depends on its folder's name or on the console's code page.
//  - A new copy that is missing or empty leaves everything as it is.
//  - Narvel.exe is first renamed aside to Narvel.exe.old (tried once a second, at most
//    retries times, while the ending updater still holds it); then the new copy is
//    moved into its place, never copied over it.
//  - When Narvel.exe is then missing or empty, the old one is moved back: a failed swap
//    never leaves the folder without a working Narvel.exe.
// The results of MOVE are checked by looking at the files, not at ERRORLEVEL, which some
// interpreters leave at 0 after a failed move. The script deletes itself in any case.
std::string selfUpdateScript(int retries = 30);

}  // namespace vorna::narvel
