#include "proxy/end_line_scanner.h"

#include <cstring>

namespace vorna::proxy {

std::size_t EndLineScanner::find(std::string_view data) {
  std::size_t i = 0;
  while (i < data.size()) {
    const char c = data[i];
    switch (state_) {
      case State::InLine: {
        const auto* lf = static_cast<const char*>(std::memchr(data.data() + i, '\n', data.size() - i));
        if (lf == nullptr) return npos;
        i = static_cast<std::size_t>(lf - data.data()) + 1;
        state_ = State::LineStart;
        continue;
      }
      case State::LineStart:
        state_ = c == '.' ? State::Dot : c == '\n' ? State::LineStart : State::InLine;
        break;
      case State::Dot:
        state_ = c == '\r' ? State::DotCr : c == '\n' ? State::LineStart : State::InLine;
        break;
      case State::DotCr:
        if (c == '\n') {
          state_ = State::LineStart;
          return i + 1;
        }
        state_ = State::InLine;
        break;
    }
    ++i;
  }
  return npos;
}

}  // namespace vorna::proxy
