#include "proxy/end_line_scanner.h"

#include "text/byte_search.h"

namespace vorna::proxy {

std::size_t EndLineScanner::find(std::string_view data) {
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    switch (state_) {
      case State::InLine: {
        const auto* lf = text::findByte(data.data() + i, data.data() + data.size(), '\n');
        if (lf == nullptr) {
          lastWasCr_ = data.back() == '\r';
          return npos;
        }
        const auto at = static_cast<std::size_t>(lf - data.data());
        // A line starts only after CR LF; the CR may be the last byte of the previous piece.
        const bool crBefore = at > 0 ? data[at - 1] == '\r' : lastWasCr_;
        i = at + 1;
        if (crBefore) state_ = State::LineStart;
        continue;
      }
      case State::LineStart:
        if (c != '.') {
          state_ = State::InLine;  // the byte is looked at again as line text
          continue;
        }
        state_ = State::Dot;
        break;
      case State::Dot:
        if (c != '\r') {
          state_ = State::InLine;
          continue;
        }
        state_ = State::DotCr;
        break;
      case State::DotCr:
        if (c == '\n') {
          state_ = State::LineStart;
          return i + 1;
        }
        state_ = State::InLine;
        continue;
    }
    ++i;
  }
  lastWasCr_ = !data.empty() && data.back() == '\r';
  return npos;
}

}  // namespace vorna::proxy
