/*
 * Converts between UTF-16 and either UTF-8 or the ANSI code page through one pair of helpers; the
 * code page is the only difference.
 */
#include "common/win32/wide_text.h"

#include <windows.h>

namespace vorna::win32 {
namespace {

std::wstring toWide(UINT codePage, std::string_view bytes) {
  // Each helper first asks for the needed length, then converts into a string of that size. Empty
  // input returns at once, as the API treats a zero length as failure, and a failed count gives an
  // empty result.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

std::string toBytes(UINT codePage, std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length = WideCharToMultiByte(codePage, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, utf16.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::wstring widen(std::string_view utf8) { return toWide(CP_UTF8, utf8); }
std::string narrow(std::wstring_view utf16) { return toBytes(CP_UTF8, utf16); }
std::wstring fromAnsi(std::string_view bytes) { return toWide(CP_ACP, bytes); }
std::string toAnsi(std::wstring_view utf16) { return toBytes(CP_ACP, utf16); }

}  // namespace vorna::win32
