/*
 * Builds the batch script that replaces the updater's own executable once the updater has exited;
 * it is returned as text, with CR LF line ends.
 */
#include "core/self_update_script.h"

namespace vorna::narvel {

// retries is written into the script as a literal. tries is raised before it is compared, so the
// move aside is tried at most retries times: with 30, up to 30 attempts with a wait after each of
// the first 29.
std::string selfUpdateScript(int retries) {
  // No "timeout" command under every interpreter: a ping of two echoes waits a second.
  return "@ECHO OFF\r\n"
         "IF NOT EXIST \"%~dp0Narvel.new.exe\" GOTO end\r\n"
         "FOR %%F IN (\"%~dp0Narvel.new.exe\") DO IF %%~zF EQU 0 GOTO end\r\n"
         "SET tries=0\r\n"
         ":aside\r\n"
         "IF NOT EXIST \"%~dp0Narvel.exe\" GOTO swap\r\n"
         "MOVE /Y \"%~dp0Narvel.exe\" \"%~dp0Narvel.exe.old\" >NUL 2>NUL\r\n"
         "IF NOT EXIST \"%~dp0Narvel.exe\" GOTO swap\r\n"
         "SET /A tries=tries+1\r\n"
         "IF %tries% GEQ " +
         std::to_string(retries) +
         " GOTO end\r\n"
         "ping -n 2 127.0.0.1 >NUL\r\n"
         "GOTO aside\r\n"
         ":swap\r\n"
         "MOVE /Y \"%~dp0Narvel.new.exe\" \"%~dp0Narvel.exe\" >NUL 2>NUL\r\n"
         "IF NOT EXIST \"%~dp0Narvel.exe\" GOTO restore\r\n"
         "FOR %%F IN (\"%~dp0Narvel.exe\") DO IF %%~zF GTR 0 GOTO end\r\n"
         ":restore\r\n"
         "MOVE /Y \"%~dp0Narvel.exe.old\" \"%~dp0Narvel.exe\" >NUL 2>NUL\r\n"
         ":end\r\n"
         "DEL \"%~f0\"\r\n";
}

}  // namespace vorna::narvel
