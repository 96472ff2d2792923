#include "core/self_update_script.h"

namespace vorna::narvel {

std::string selfUpdateScript(int retries) {
  // No "timeout" command under every interpreter: a ping of two echoes waits a second.
  return "@ECHO OFF\r\n"
         "SET tries=0\r\n"
         ":retry\r\n"
         "COPY /Y Narvel.new.exe Narvel.exe >NUL 2>NUL\r\n"
         "IF NOT ERRORLEVEL 1 GOTO copied\r\n"
         "SET /A tries=tries+1\r\n"
         "IF %tries% GEQ " +
         std::to_string(retries) +
         " GOTO done\r\n"
         "ping -n 2 127.0.0.1 >nul\r\n"
         "GOTO retry\r\n"
         ":copied\r\n"
         "DEL Narvel.new.exe\r\n"
         ":done\r\n"
         "DEL Narvel.bat\r\n";
}

}  // namespace vorna::narvel
