#pragma once
// The files the updater keeps up to date, read from Narvel.ini: for each entry the URL
// of its new copy, the local file it replaces and the copy in the shared folder.
#include <string>
#include <vector>

namespace vorna::profile {
class ProfileStore;
}

namespace vorna::narvel {

inline constexpr int kMaxEntries = 30;
inline constexpr const char* kProductName = "Narvel";
inline constexpr const char* kSettingsFileName = "Narvel.ini";
inline constexpr const char* kProgramFileName = "Narvel.exe";
inline constexpr const char* kNewProgramFileName = "Narvel.new.exe";
// Files under this folder stay where the settings say; all others move to the updater's.
inline constexpr const char* kInstallRoot = "C:\\Programmi";

struct Entry {
  std::string RemotePath;
  std::string ClientPath;
  std::string ServerPath;
  // The file's name as the release's manifest lists it: ClientPath's last segment
  // before the self-update rule (the updater's entry is "Narvel.exe").
  std::string fileName;
};

struct EntryTable {
  std::vector<Entry> entries;  // entries[0] is entry 01; the operation count is size()
  bool selfUpdate = false;
};

// One value of the settings file, as the profile functions report it into a buffer of
// 255 characters: missing file, section or key read as "".
std::string readValue(profile::ProfileStore& store, const std::string& settingsPath, const std::string& section,
                      const std::string& key);

// Folder part of a path: up to and including its last backslash; "" without one.
std::string folderPart(const std::string& path);

// Where an entry's files are, once the paths are full (relative ones taken from the
// updater's folder) and the relocation and self-update rules have applied. A file not
// inside the install root moves beside the updater; the updater's own file (named
// exactly "Narvel.exe", in any letter case) is downloaded as Narvel.new.exe beside it.
// updaterFolder is full, with no backslash at its end.
Entry placeEntry(Entry entry, const std::string& updaterFolder, bool& selfUpdate);

// The entry table from Narvel.ini in updaterFolder. Never fails: whatever the file holds
// gives some table.
EntryTable readEntryTable(profile::ProfileStore& store, const std::string& updaterFolder);

}  // namespace vorna::narvel
