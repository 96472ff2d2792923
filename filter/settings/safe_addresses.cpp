/*
 * parseSafeAddresses splits the file through CommaFieldReader. saveSafeAddresses writes one
 * address per line in a form that the same reader splits back into the same entries.
 */
#include "settings/safe_addresses.h"

#include "settings/comma_fields.h"

namespace vorna::settings {

std::vector<std::string> parseSafeAddresses(std::string_view fileText) {
  std::vector<std::string> entries;
  CommaFieldReader reader(fileText);
  while (!reader.atEnd() && entries.size() < kMaxSafeAddresses) entries.push_back(reader.next());
  return entries;
}

void loadSafeAddresses(SafeAddressList& list, const fs::FileSystem& files, const ProgramFolder& folder) {
  const auto text = files.readAll(folder.file(kSafeAddressFile));
  // An unreadable file leaves the previous list in place.
  if (!text) return;
  list.EmailSicure = parseSafeAddresses(*text);
}

bool saveSafeAddresses(const std::vector<std::string>& addresses, fs::FileSystem& files, const ProgramFolder& folder) {
  std::string text;
  for (const auto& address : addresses) {
    // Unquoted, a comma would end the entry when the file is read.
    text += (address.find(',') != std::string::npos ? '"' + address + '"' : address) + "\r\n";
  }
  return files.writeAll(folder.file(kSafeAddressFile), text);
}

}  // namespace vorna::settings
