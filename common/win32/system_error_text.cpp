/*
 * Asks FormatMessageW for the system's wide text and converts it to UTF-8.
 */
#include "text/system_error_text.h"

#include <windows.h>

#include "common/win32/wide_text.h"

namespace vorna::text {

std::string systemErrorText(const std::error_code& error) {
  if (error.category() != std::system_category()) return error.message();
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0) return error.message();
  std::wstring_view message(buffer, length);
  // Strips trailing spaces, full stops and line breaks; a text made only of these becomes empty,
  // since npos plus one is 0.
  message = message.substr(0, message.find_last_not_of(L" .\r\n") + 1);
  auto text = win32::narrow(message);
  LocalFree(buffer);
  return text;
}

}  // namespace vorna::text
