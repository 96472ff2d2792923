#pragma once
// An output stream's buffer that hands each line to a callback as it ends, and keeps the
// lines that end in a line feed. A line ending in a carriage return (the progress of a
// long run, overwritten by the next one on a terminal) is handed on and not kept. Empty
// lines are kept and not handed on.
#include <functional>
#include <streambuf>
#include <string>

namespace vorna::text {

class LineForwardingBuffer final : public std::streambuf {
 public:
  explicit LineForwardingBuffer(std::function<void(const std::string&)> line) : line_(std::move(line)) {}
  const std::string& kept() const { return kept_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    if (byte != '\n' && byte != '\r') {
      current_ += byte;
      return c;
    }
    if (!current_.empty()) line_(current_);
    if (byte == '\n') kept_ += current_ + '\n';
    current_.clear();
    return c;
  }

 private:
  std::function<void(const std::string&)> line_;
  std::string current_, kept_;
};

}  // namespace vorna::text
