#include "classifier/mbox.h"

namespace vorna::classifier {
namespace {

bool isEmptyLine(std::string_view line) { return line == "\n" || line == "\r\n"; }

}  // namespace

void MboxReader::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      // A line without end is kept only as far as a message may grow.
      if (partial_.size() < maxBytes_) partial_.append(bytes.substr(0, maxBytes_ - partial_.size()));
      return;
    }
    if (partial_.empty()) {
      line(bytes.substr(0, newline + 1));
    } else {
      partial_.append(bytes.substr(0, newline + 1));
      line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(newline + 1);
  }
}

void MboxReader::finish() {
  if (!partial_.empty()) {
    line(partial_);
    partial_.clear();
  }
  endMessage();
}

void MboxReader::line(std::string_view text) {
  if (afterEmpty_ && text.starts_with("From ")) {
    endMessage();
    inMessage_ = true;
    afterEmpty_ = false;
    return;
  }
  afterEmpty_ = isEmptyLine(text);
  if (!inMessage_) return;  // text before the first "From " line
  if (text.starts_with('>')) {
    const auto quoted = text.find_first_not_of('>');
    if (quoted != std::string_view::npos && text.substr(quoted).starts_with("From ")) text.remove_prefix(1);
  }
  if (message_.size() + text.size() <= maxBytes_) message_.append(text);
}

void MboxReader::endMessage() {
  if (!inMessage_) return;
  // The empty line before the next "From " line separates; it is no part of the message.
  if (message_.ends_with("\r\n\r\n")) {
    message_.resize(message_.size() - 2);
  } else if (message_.ends_with("\n\n")) {
    message_.pop_back();
  }
  inMessage_ = false;
  onMessage_(std::move(message_));
  message_.clear();
}

}  // namespace vorna::classifier
