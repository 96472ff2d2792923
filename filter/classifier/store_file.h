#pragma once
// The file that keeps what the classifier learned (VORNA.LRN in the program folder): a
// binary file read whole at start and written whole, beside the old one and then moved
// over it (fs::FileSystem::writeAll), so a crash leaves the old or the new file, never a
// part. A file that is cut, changed or of another version is refused as a whole.
//
// Layout, little-endian: "VORNALRN", format version (u32), tokenizer version (u32),
// spam and good message counts (u32 each), token count and learned-message count
// (u64 each), the tokens (id u64, spam u32, good u32, day u16), the learned messages
// (digest 16 bytes, kind u8), and an FNV-1a 64 checksum of everything before it.
#include <optional>
#include <string>
#include <string_view>

#include "classifier/knowledge.h"
#include "fs/file_system.h"

namespace vorna::classifier {

inline constexpr std::string_view kStoreFile = "VORNA.LRN";
inline constexpr std::uint32_t kStoreFormat = 1;
// Raised whenever the tokenizer's tokens change: counts of other tokens mean nothing.
inline constexpr std::uint32_t kTokenizerVersion = 1;

std::string encodeStore(const Knowledge& knowledge);
std::optional<Knowledge> decodeStore(std::string_view bytes);

enum class StoreState {
  Fresh,       // no file yet: nothing learned
  Loaded,
  Damaged,     // the file is there but is not a store this program can read
  Unreadable,  // the file is there but cannot be opened
};

struct LoadedStore {
  StoreState state = StoreState::Fresh;
  Knowledge knowledge;
};

LoadedStore loadStore(const fs::FileSystem& files, const std::string& path);
bool saveStore(fs::FileSystem& files, const std::string& path, const Knowledge& knowledge);

}  // namespace vorna::classifier
