#pragma once
// A reply held back until its end: the reply to RETR, released once judged, or CAPA's
// list. A message is held in blocks of memory taken from the budget shared by all
// sessions while it allows; past it the message goes on in a temporary file, so holding
// many large messages at once costs disk, not memory. While a message arrives the
// content rules and its subject marker are looked for, so nothing has to read it again.
//
// Its bytes lie in this order: the blocks in memory, then the file, then (only after a
// file failed when the message was too large to read back) a tail in memory.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/content_rules.h"
#include "fs/temporary_file.h"
#include "proxy/memory_budget.h"

namespace vorna::proxy {

// Held bytes handed on by reference, [from, to) of a block in memory or of the temporary
// file; they go to the client just before toClient[at]. A block's memory (and its share
// of the budget) is freed once the last part of it has been written.
struct HeldPart {
  std::size_t at = 0;
  std::shared_ptr<const HeldBlock> block;   // in memory, or else
  std::shared_ptr<fs::TemporaryFile> file;  // in the file
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t size() const { return to - from; }
  // Up to into.size() of the part's bytes from `offset` within it; how many were read.
  std::size_t read(std::size_t offset, std::span<char> into) const;
};

struct HoldingLimits {
  fs::TemporaryFileOpener openFile;       // none: everything stays in memory
  std::shared_ptr<MemoryBudget> budget;   // none: memory without bound (no file is used)
  // A file that fails is read back into memory only while the reply is no larger.
  std::size_t readBack = std::size_t(-1);
  // A longer reply is analysed from its first bytes this long (and its subject marker).
  std::size_t analysed = std::size_t(-1);
};

class HeldReply {
 public:
  explicit HeldReply(HoldingLimits limits) : limits_(std::move(limits)) {}

  // A new reply starts with its status line; only a message may go to a file or spend
  // the budget, and only a message is scanned. `announced` is the room its status line
  // asks for (0: none).
  void start(std::string_view status, bool message, std::size_t announced);
  void append(std::string_view bytes);
  std::size_t size() const { return inMemory_ + inFile_ + tail_.size(); }
  // No file could be made or written: the reply is held in memory (or, when it was too
  // large to read back, is to pass on unjudged).
  bool fileFailed() const { return fileRefused_; }

  // The text the analysis reads, the same wherever the reply is held: the whole reply up
  // to `analysed` bytes; of a longer one its first `analysed` bytes, or when its subject
  // marker ends past them, the text before the marker (at most `analysed` bytes of it)
  // followed by the marker.
  std::shared_ptr<const std::string> analysisText() const;
  analysis::ContentMatches contentMatches() const { return content_; }

  // Hands the reply on to the client as it came, or tagged as spam with its reason, and
  // starts empty. The held bytes go as parts, never copied.
  void release(std::string& toClient, std::vector<HeldPart>& parts);
  void releaseSpam(std::string_view Motivo, std::string& toClient, std::vector<HeldPart>& parts);
  // The whole reply of a reply that never goes to a file (CAPA).
  std::string take();
  // Nothing of the reply will be sent (its session has ended): its memory goes back now.
  void discard() { reset(); }

 private:
  bool mayUseFile() const { return message_ && limits_.openFile && limits_.budget && !fileRefused_; }
  bool toFile(std::string_view bytes);
  void backToMemory();
  bool makeRoom(std::size_t extra);
  std::size_t firstBlockRoom(std::size_t needed) const;
  std::size_t laterBlockRoom() const;
  bool growFirstBlock(std::size_t needed);
  bool counted() const { return message_ && limits_.budget; }
  std::size_t takeRoom(std::size_t wanted);
  void copyOut(std::size_t from, std::size_t to, char* into) const;
  void scanArrived(std::string_view bytes, std::size_t at);
  void scanPiece(std::string_view text, std::size_t from, std::size_t textAt);
  std::optional<std::size_t> subjectMarkEnd() const;
  std::string_view subjectMarker() const;
  void emit(std::size_t from, std::size_t to, std::string& toClient, std::vector<HeldPart>& parts) const;
  void reset();

  HoldingLimits limits_;
  std::vector<std::shared_ptr<HeldBlock>> blocks_;
  std::size_t inMemory_ = 0;
  std::shared_ptr<fs::TemporaryFile> file_;
  std::size_t inFile_ = 0;
  std::string tail_;  // bytes after a file that failed when too large to read back
  bool fileRefused_ = false;  // no file could be made or written: memory only
  bool message_ = false;
  std::size_t announced_ = 0;
  std::string recent_;  // the last bytes scanned, to see entries across a join
  analysis::ContentMatches content_;
  std::array<std::optional<std::size_t>, 2> markEnds_;  // past each kind of subject marker
};

}  // namespace vorna::proxy
