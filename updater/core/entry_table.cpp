#include "core/entry_table.h"

#include "profile/profile_store.h"
#include "text/ascii.h"

namespace vorna::narvel {
namespace {

constexpr std::size_t kValueBuffer = 255;

// A file outside the install root is taken to live beside the updater, so one settings
// file serves every computer whatever its own folder is.
std::string relocated(const std::string& clientPath, const std::string& updaterFolder) {
  if (clientPath.empty()) return clientPath;  // nothing to place; the run reports it
  const auto cut = clientPath.rfind('\\');
  if (cut == std::string::npos) return updaterFolder + "\\" + clientPath;
  return updaterFolder + clientPath.substr(cut);
}

}  // namespace

std::string readValue(profile::ProfileStore& store, const std::string& settingsPath, const std::string& section,
                      const std::string& key) {
  return store.read(section, key, settingsPath, kValueBuffer);
}

std::string folderPart(const std::string& path) {
  const auto cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

Entry placeEntry(Entry entry, const std::string& updaterFolder, bool& selfUpdate) {
  // No shared copy named: the entry has none, as if ServerPath repeated ClientPath.
  if (entry.ServerPath.empty()) entry.ServerPath = entry.ClientPath;
  if (entry.ClientPath.compare(0, 12, kInstallRoot) != 0) {
    const bool sameAsClient = entry.ServerPath == entry.ClientPath;
    entry.ClientPath = relocated(entry.ClientPath, updaterFolder);
    if (sameAsClient) entry.ServerPath = entry.ClientPath;
  }
  // The running program cannot be overwritten: its new copy waits beside it for the
  // script that swaps it in after the updater has ended.
  if (entry.ClientPath.find(kProgramFileName) != std::string::npos) {
    entry.ClientPath = folderPart(entry.ClientPath) + kNewProgramFileName;
    selfUpdate = true;
  }
  return entry;
}

EntryTable readEntryTable(profile::ProfileStore& store, const std::string& updaterFolder) {
  const auto path = updaterFolder + "\\" + kSettingsFileName;
  EntryTable table;
  for (int i = 1; i <= kMaxEntries; ++i) {
    const auto number = text::twoDigits(i);
    Entry entry;
    entry.RemotePath = readValue(store, path, kProductName, "RemotePath" + number);
    if (entry.RemotePath.empty()) break;
    entry.ClientPath = readValue(store, path, kProductName, "ClientPath" + number);
    entry.ServerPath = readValue(store, path, kProductName, "ServerPath" + number);
    table.entries.push_back(placeEntry(std::move(entry), updaterFolder, table.selfUpdate));
  }
  return table;
}

}  // namespace vorna::narvel
