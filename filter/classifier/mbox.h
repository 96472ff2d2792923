#pragma once
// An mbox file cut into its messages, fed in pieces of any size: a message starts at a
// line "From " at the start of the file or after an empty line; the empty line before it
// ends the message before; a line ">From ", ">>From ", ... loses one ">" (the quoting of
// mboxrd, which in mboxo files at worst leaves a ">" too many). Lines end with LF or
// CR LF.
#include <functional>
#include <string>
#include <string_view>

namespace vorna::classifier {

class MboxReader {
 public:
  using MessageHandler = std::function<void(std::string message)>;
  explicit MboxReader(MessageHandler onMessage, std::size_t maxMessageBytes = std::size_t{4} << 20)
      : onMessage_(std::move(onMessage)), maxBytes_(maxMessageBytes) {}

  void feed(std::string_view bytes);
  // The end of the file: the last message, and one cut short, are handed on.
  void finish();

  // Whether bytes look like the start of an mbox file.
  static bool looksLikeMbox(std::string_view start) { return start.starts_with("From "); }

 private:
  void line(std::string_view text);
  void endMessage();

  MessageHandler onMessage_;
  std::size_t maxBytes_;
  std::string partial_;  // a line not yet ended
  std::string message_;
  bool inMessage_ = false;
  bool afterEmpty_ = true;
};

}  // namespace vorna::classifier
