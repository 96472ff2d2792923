#include "analysis/address_scan.h"

#include <optional>

#include "text/ascii.h"

// The scan, on 0-based positions:
//
//   dot p1 (digit on both sides) ──> next qualifying dot within 4 characters: p2
//        └─> a dot further away restarts the scan there as a new p1
//   p2 ──> likewise p3
//   octets: up to 3 characters before p1 (right to left), p1..p2, p2..p3, and up to
//   3 characters after p3, each keeping only its digits; all four below 256 -> address.
//   The scan goes on after p3 whether or not an address was taken.

namespace vorna::analysis {
namespace {

constexpr std::size_t kReach = 4;

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<std::string> run() {
    std::vector<std::string> found;
    std::size_t pos = 0;
    while (found.size() < kMaxHeaderAddresses && pos + 1 < text_.size()) {
      const auto p1 = text_.find('.', pos);
      if (p1 == std::string_view::npos) break;
      if (!qualifies(p1)) {
        pos = p1 + 1;
        continue;
      }
      const auto p2 = nextDot(p1);
      if (!p2) break;
      if (p2->restart) {
        pos = p2->position;
        continue;
      }
      const auto p3 = nextDot(p2->position);
      if (!p3) break;
      if (p3->restart) {
        pos = p3->position;
        continue;
      }
      if (auto address = addressAt(p1, p2->position, p3->position)) found.push_back(std::move(*address));
      pos = p3->position + 1;
    }
    return found;
  }

 private:
  struct Dot {
    std::size_t position;
    bool restart;  // too far away: the scan starts again at this dot
  };

  bool digitAt(std::size_t i) const { return i < text_.size() && text::isAsciiDigit(text_[i]); }
  bool qualifies(std::size_t dot) const { return dot > 0 && digitAt(dot - 1) && digitAt(dot + 1); }

  // The first qualifying dot within reach after `from`; nothing when no dot follows.
  std::optional<Dot> nextDot(std::size_t from) const {
    for (auto dot = text_.find('.', from + 1); dot != std::string_view::npos; dot = text_.find('.', dot + 1)) {
      if (dot > from + kReach) return Dot{dot, true};
      if (qualifies(dot)) return Dot{dot, false};
    }
    return std::nullopt;
  }

  std::string digitsIn(std::size_t first, std::size_t last) const {
    std::string digits;
    for (auto i = first; i <= last; ++i) {
      if (digitAt(i)) digits += text_[i];
    }
    return digits;
  }

  std::string digitsBefore(std::size_t dot) const {
    std::string digits;
    for (std::size_t back = 1; back <= 3 && back <= dot; ++back) {
      if (digitAt(dot - back)) digits.insert(digits.begin(), text_[dot - back]);
    }
    return digits;
  }

  std::optional<std::string> addressAt(std::size_t p1, std::size_t p2, std::size_t p3) const {
    const std::string octets[] = {digitsBefore(p1), digitsIn(p1, p2), digitsIn(p2, p3), digitsIn(p3 + 1, p3 + 3)};
    std::string address;
    for (const auto& octet : octets) {
      const long value = text::leadingNumber(octet);
      if (value > 255) return std::nullopt;
      if (!address.empty()) address += '.';
      address += std::to_string(value);
    }
    return address;
  }

  std::string_view text_;
};

}  // namespace

std::vector<std::string> dottedQuadsIn(std::string_view headerPart) { return Scanner(headerPart).run(); }

std::string reversedOctets(std::string_view address) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (auto dot = address.find('.'); dot != std::string_view::npos; dot = address.find('.', start)) {
    parts.push_back(address.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(address.substr(start));
  std::string reversed;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!reversed.empty()) reversed += '.';
    reversed += *it;
  }
  return reversed;
}

}  // namespace vorna::analysis
