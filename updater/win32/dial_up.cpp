#include <windows.h>
#include <ras.h>

#include <algorithm>
#include <vector>

#include "win32/system_adapters.h"
#include "text/system_error_text.h"

namespace vorna::narvel::win32 {
namespace {

// The record size must be one the system knows for the build's pointer size: 708 bytes
// in a 64-bit build (412 is the 32-bit record of older headers).
#ifdef _WIN64
static_assert(sizeof(RASCONNA) == 708, "RASCONNA of a 64-bit build");
#endif
constexpr std::size_t kRecords = 256;

using EnumConnections = DWORD(WINAPI*)(LPRASCONNA, LPDWORD, LPDWORD);
using HangUp = DWORD(WINAPI*)(HRASCONN);

// Loaded at run time: a system without remote access still runs the updater, and the
// download reports the missing library. From the system folder only: a rasapi32.dll laid
// beside the updater or in the working folder is never loaded.
struct RasLibrary {
  HMODULE module = LoadLibraryW((systemFolder() + L"\\rasapi32.dll").c_str());
  EnumConnections enumConnections =
      module ? reinterpret_cast<EnumConnections>(reinterpret_cast<void*>(GetProcAddress(module, "RasEnumConnectionsA")))
             : nullptr;
  HangUp hangUp =
      module ? reinterpret_cast<HangUp>(reinterpret_cast<void*>(GetProcAddress(module, "RasHangUpA"))) : nullptr;
  DWORD loadError = module ? ERROR_PROC_NOT_FOUND : GetLastError();
  bool usable() const { return enumConnections != nullptr && hangUp != nullptr; }
};

RasLibrary& library() {
  static RasLibrary loaded;
  return loaded;
}

}  // namespace

std::vector<DialConnection> RasDialUp::activeConnections(FileResult& failure) {
  auto& ras = library();
  if (!ras.usable()) {
    const auto code = static_cast<int>(ras.loadError);
    failure = SystemFailure{code, text::systemErrorText(std::error_code(code, std::system_category()))};
    return {};
  }
  std::vector<RASCONNA> records(kRecords);
  records[0].dwSize = sizeof(RASCONNA);
  DWORD size = static_cast<DWORD>(records.size() * sizeof(RASCONNA));
  DWORD count = 0;
  ras.enumConnections(records.data(), &size, &count);  // its result is not examined: count says it all
  std::vector<DialConnection> connections;
  for (DWORD i = 0; i < count && i < kRecords; ++i) {
    const auto& record = records[i];
    const auto nameEnd = std::find(std::begin(record.szEntryName), std::end(record.szEntryName), '\0');
    connections.push_back({reinterpret_cast<std::uintptr_t>(record.hrasconn),
                           std::string(std::begin(record.szEntryName), nameEnd)});
  }
  return connections;
}

void RasDialUp::hangUp(std::uintptr_t handle) {
  if (library().usable()) library().hangUp(reinterpret_cast<HRASCONN>(handle));
}

}  // namespace vorna::narvel::win32
