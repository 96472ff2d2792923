/*
 * Turns a path into found messages handed to a visitor. walkMessages sends a folder to walkFolder,
 * which lists its entries, sorts them and recurses, and sends anything else to readFile. readFile
 * reads the first 4096 bytes to tell an mbox, cut by MboxReader in readMbox with its messages
 * numbered from 1, from a single message read whole, and otherwise reports or skips the file. A
 * file that cannot be opened or read, or a folder that cannot be listed, reaches the visitor as an
 * entry with no bytes instead of stopping the walk.
 */
#include "classifier/mail_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "classifier/mbox.h"

namespace vorna::classifier {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kChunk = std::size_t{1} << 20;
// The loop stops once the message holds this many bytes, so the last chunk can carry it past by up
// to kChunk.
constexpr std::size_t kLargestMessageFile = std::size_t{64} << 20;  // more is read only in part

// The bytes are read as UTF-8 through char8_t, so the path does not depend on the locale's narrow
// encoding.
stdfs::path pathOf(const std::string& utf8) {
  return stdfs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8Of(const stdfs::path& path) {
  const auto text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// start holds what readFile already read and is fed first, so the reader sees the file from its
// beginning. A read error ends with one more entry, numbered after the last message handed on,
// with no bytes.
void readMbox(std::ifstream& in, const std::string& where, std::string start, const MessageVisitor& visit) {
  std::size_t number = 0;
  MboxReader reader([&](std::string message) {
    visit({where + "#" + std::to_string(++number), std::move(message)});
  });
  reader.feed(start);
  std::string chunk(kChunk, '\0');
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read at end of file fills the buffer only in part; gcount gives what it got, so no
    // stale bytes from the buffer are fed.
    reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
  }
  reader.finish();
  if (in.bad()) visit({where + "#" + std::to_string(number + 1), std::nullopt});
}

// A file: an mbox, a message, or (when `named` is false, met in a walk) nothing at all.
void readFile(const stdfs::path& path, bool named, const MessageVisitor& visit) {
  const auto where = utf8Of(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) return visit({where, std::nullopt});
  std::string start(4096, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(in.gcount()));
  if (MboxReader::looksLikeMbox(start)) return readMbox(in, where, std::move(start), visit);
  if (!looksLikeMessage(start)) {
    if (named) visit({where, std::nullopt});
    return;
  }
  std::string message = std::move(start);
  std::string chunk(kChunk, '\0');
  while (in && message.size() < kLargestMessageFile) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    message.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return visit({where, std::nullopt});
  visit({where, std::move(message)});
}

bool passedOver(const stdfs::path& path) {
  const auto name = utf8Of(path.filename());
  return name.starts_with('.') || path.extension() == ".msf" || name == "tmp";
}

void walkFolder(const stdfs::path& folder, const MessageVisitor& visit) {
  std::error_code failed;
  std::vector<stdfs::path> entries;
  // Listing stops at the first error, and the folder is then reported once as unreadable. Entries
  // are collected before any is read so they can be sorted, giving path order within each folder.
  for (stdfs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    entries.push_back(it->path());
  }
  if (failed) return visit({utf8Of(folder), std::nullopt});
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    if (passedOver(entry)) continue;  // a maildir's tmp holds messages still being written
    std::error_code ignored;
    if (stdfs::is_directory(entry, ignored)) {
      walkFolder(entry, visit);
    } else if (stdfs::is_regular_file(entry, ignored)) {
      readFile(entry, false, visit);
    }
  }
}

}  // namespace

bool looksLikeMessage(std::string_view start) {
  const auto colon = start.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 76) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(start[i]);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

void walkMessages(const std::string& path, const MessageVisitor& visit) {
  const auto at = pathOf(path);
  std::error_code failed;
  if (stdfs::is_directory(at, failed)) return walkFolder(at, visit);
  readFile(at, true, visit);
}

}  // namespace vorna::classifier
