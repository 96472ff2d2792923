#pragma once
// Adding bytes to the end of a file, or writing a file whole, and flushing them to the
// disk before returning, so a journal written this way loses at most the record being
// written when the machine stops. Paths are UTF-8.
#include <string>
#include <string_view>

namespace vorna::fs {

// False when the bytes could not be written or flushed (some may have been: a reader of
// the journal must take a cut last record for none).
bool appendToDisk(const std::string& path, std::string_view bytes);

// Creates the file or empties it, writes the bytes and flushes them. False when they
// could not be written or flushed; the file is then removed.
bool writeToDisk(const std::string& path, std::string_view bytes);

}  // namespace vorna::fs
