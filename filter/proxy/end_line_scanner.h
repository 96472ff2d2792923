#pragma once
// Finds the end of a multi-line POP3 reply (RFC 1939 3: the line "." ended by CR LF, after
// a line ended by CR LF) in data that arrives in pieces. Only CR LF "." CR LF ends a
// reply, as mail clients read it: a "." after a bare line feed is message text, so a
// message cannot end the judged part early and pass its rest as later replies. Each byte
// is looked at once, most of them in the search for the next line feed (text::findByte),
// so a large reply costs one quick pass.
#include <cstddef>
#include <string_view>

namespace vorna::proxy {

class EndLineScanner {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  // The scan starts at the beginning of a line (just after the status line).
  void reset() {
    state_ = State::LineStart;
    lastWasCr_ = false;
  }

  // The offset in `data` just past the end line, or npos when the reply goes on.
  std::size_t find(std::string_view data);

 private:
  enum class State { InLine, LineStart, Dot, DotCr };
  State state_ = State::LineStart;
  bool lastWasCr_ = false;  // the last byte of the previous piece was CR
};

}  // namespace vorna::proxy
