#pragma once
// A reply held back until its end: the reply to RETR, released once judged, or CAPA's
// list. A message's first bytes stay in memory; given a way to open temporary files,
// the rest of a large message goes to one, so holding it costs disk, not memory. While a
// message arrives the content rules and its subject marker are looked for, so nothing
// has to read it again.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/content_rules.h"
#include "fs/temporary_file.h"

namespace vorna::proxy {

// Held bytes kept in a file, [from, to); they go to the client just before toClient[at].
struct FilePart {
  std::size_t at = 0;
  std::shared_ptr<fs::TemporaryFile> file;
  std::size_t from = 0;
  std::size_t to = 0;
};

struct HoldingLimits {
  std::size_t inMemory = 0;         // a message's bytes kept in memory before a file is used
  fs::TemporaryFileOpener openFile;  // none: everything stays in memory
  // A file that fails is read back into memory only while the reply is no larger.
  std::size_t readBack = std::size_t(-1);
  // The part before the subject marker that analysisText reads at most.
  std::size_t analysedHeader = std::size_t(-1);
};

class HeldReply {
 public:
  explicit HeldReply(HoldingLimits limits) : limits_(std::move(limits)) {}

  // A new reply starts with its status line; only a message may go to a file, and only
  // a message is scanned. `announced` is the room its status line asks for (0: none).
  void start(std::string_view status, bool message, std::size_t announced);
  void append(std::string_view bytes);
  std::size_t size() const { return head_->size() + inFile_ + tail_.size(); }
  // No file could be made or written: the reply is held in memory (or, when it was too
  // large to read back, is to pass on unjudged).
  bool fileFailed() const { return fileRefused_; }

  // The text the analysis reads: the whole reply when it is all in memory, else the
  // part in memory, or, when the subject marker came later, the text before it (at most
  // analysedHeader bytes of it, never more of the file) followed by the marker.
  std::shared_ptr<const std::string> analysisText() const;
  analysis::ContentMatches contentMatches() const { return content_; }

  // Hands the reply on to the client as it came, or tagged as spam with its reason, and
  // starts empty.
  void release(std::string& toClient, std::vector<FilePart>& files);
  void releaseSpam(std::string_view Motivo, std::string& toClient, std::vector<FilePart>& files);
  // The whole reply of a reply that never goes to a file (CAPA).
  std::string take();

 private:
  bool mayUseFile() const { return message_ && limits_.openFile && !fileRefused_; }
  bool toFile(std::string_view bytes);
  void backToMemory();
  void makeRoomFor(std::size_t extra);
  void scanArrived(std::string_view bytes, std::size_t at);
  void scanPiece(std::string_view text, std::size_t from, std::size_t textAt);
  std::optional<std::size_t> subjectMarkEnd() const;
  std::string_view subjectMarker() const;
  void emitFile(std::size_t from, std::size_t to, std::string& toClient, std::vector<FilePart>& files) const;
  void reset();

  HoldingLimits limits_;
  std::shared_ptr<std::string> head_ = std::make_shared<std::string>();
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
