#include "core/entry_table.h"

#include "core/windows_path.h"
#include "profile/profile_store.h"
#include "text/ascii.h"

namespace vorna::narvel {
namespace {

constexpr std::size_t kValueBuffer = 255;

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
  if (entry.ClientPath.empty()) return entry;  // nothing to place; the run reports it
  // No shared copy named: the entry has none, as if ServerPath repeated ClientPath.
  if (entry.ServerPath.empty()) entry.ServerPath = entry.ClientPath;
  // Judged on the full path, so "C:\Programmi\..\Windows\x.dll" is not inside the root.
  const auto client = fullPath(entry.ClientPath, updaterFolder);
  const auto server = fullPath(entry.ServerPath, updaterFolder);
  entry.fileName = fileNameOf(client);
  // A file outside the install root is taken to live beside the updater, so one settings
  // file serves every computer whatever its own folder is.
  entry.ClientPath = isInsideFolder(client, kInstallRoot) ? client : updaterFolder + "\\" + entry.fileName;
  entry.ServerPath = samePath(server, client) ? entry.ClientPath : server;
  // The running program cannot be overwritten: its new copy waits beside it for the
  // script that swaps it in after the updater has ended.
  if (text::equalsIgnoreAsciiCase(entry.fileName, kProgramFileName)) {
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
