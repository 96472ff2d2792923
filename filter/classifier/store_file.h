#pragma once
// The file that keeps what the classifier learned (VORNA.LRN in the program folder): a
// binary file read whole at start and written whole, beside the old one and then moved
// over it (fs::FileSystem::writeAll), so a crash leaves the old or the new file, never a
// part. A file that is cut or changed, or of a format this program does not know, is
// refused as a whole. A file of another tokenizer is read as it is: the user never loses
// what was taught (teacher.h).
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
// Raised whenever the tokenizer's tokens change. A store written with another tokenizer
// keeps its counts and its learned messages: the tokens both tokenizers make go on
// counting, new learning adds to them, and tokens the tokenizer no longer makes only
// wait to be pruned. (A message learned before the change and moved after it takes
// away the tokens the tokenizer makes now, none below zero.) A store is written with the
// version of the tokenizer that wrote it last.
inline constexpr std::uint32_t kTokenizerVersion = 3;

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
