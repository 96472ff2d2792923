/*
 * Reads one value from a profile file through the wide-character profile function and returns it
 * in UTF-8. The store's two writing calls throw instead of writing.
 */
#include "win32/settings_reader.h"

#include <windows.h>

#include <stdexcept>

#include "common/win32/wide_text.h"

namespace vorna::narvel::win32 {

using vorna::win32::narrow;
using vorna::win32::widen;

std::string SettingsReader::read(const std::string& section, const std::string& key, const std::string& path,
                                 std::size_t bufferSize) {
  std::wstring buffer(bufferSize, L'\0');
  // A missing key or file gives the empty default. A value longer than bufferSize - 1 characters
  // comes back cut short.
  const DWORD copied = GetPrivateProfileStringW(widen(section).c_str(), widen(key).c_str(), L"", buffer.data(),
                                                static_cast<DWORD>(bufferSize), widen(path).c_str());
  // Trims the unused zeros so they are not narrowed into the result.
  buffer.resize(copied);
  return narrow(buffer);
}

bool SettingsReader::write(const std::string&, const std::string&, const std::string&, const std::string&) {
  throw std::logic_error("Narvel.ini is only read");
}

bool SettingsReader::replaceSection(const std::string&, const std::vector<std::string>&, const std::string&) {
  throw std::logic_error("Narvel.ini is only read");
}

}  // namespace vorna::narvel::win32
