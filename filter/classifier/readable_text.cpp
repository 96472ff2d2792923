#include "classifier/readable_text.h"

#include <algorithm>
#include <array>

#include "classifier/html_text.h"
#include "classifier/mime_header.h"

namespace vorna::classifier {
namespace {

// The header fields read: where the message came from and through which relays, who
// sent it and how, what it says it is about, and what it is made of.
constexpr std::array<std::string_view, 22> kFieldsRead = {
    "received",     "from",          "reply-to",   "return-path",   "sender",
    "to",           "cc",            "subject",    "content-type",  "content-transfer-encoding",
    "x-mailer",     "user-agent",    "message-id", "organization",  "x-priority",
    "x-msmail-priority", "importance", "errors-to", "list-id",      "precedence",
    "mime-version", "x-originating-ip"};
constexpr std::size_t kLongestValue = 1000;

constexpr std::string_view kTag = "VORNA:";
constexpr std::string_view kReasonLine = "Motivo Scarto: ";

bool isRead(std::string_view name) {
  return std::find(kFieldsRead.begin(), kFieldsRead.end(), name) != kFieldsRead.end();
}

// A large body has one on every line: the text between them is moved in one go.
void removeCarriageReturns(std::string& text) {
  auto at = text.find('\r');
  if (at == std::string::npos) return;
  auto kept = at;
  while (at != std::string::npos) {
    const auto from = at + 1;
    at = text.find('\r', from);
    const auto end = at == std::string::npos ? text.size() : at;
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(end),
              text.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += end - from;
  }
  text.resize(kept);
}

class Reader {
 public:
  explicit Reader(const ReadingLimits& limits) : limits_(limits) {}

  void message(std::string_view entity) {
    const auto header = parseHeader(entity);
    for (const auto& field : header.fields) {
      if (!isRead(field.name)) continue;
      auto value = decodeEncodedWords(field.value);
      if (field.name == "subject" && std::string_view(value).starts_with(kTag)) {
        value.erase(0, kTag.size());
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      }
      headLine(field.name, value);
    }
    content(header, 0, true);
  }

  // Line ends as LF alone and no blank lines at the end, so the text (and its digest) is
  // the same whether the message came with CR LF from a server or LF from a file.
  std::string result() && {
    removeCarriageReturns(head_);
    removeCarriageReturns(body_);
    while (!body_.empty() && (body_.back() == '\n' || body_.back() == ' ' || body_.back() == '\t')) body_.pop_back();
    head_ += '\n';
    head_ += body_;
    return std::move(head_);
  }

 private:
  void headLine(std::string_view name, std::string_view value) {
    head_ += name;
    head_ += ": ";
    head_ += value.substr(0, kLongestValue);
    head_ += '\n';
  }

  // One entity's body by its type: parts walked, text kept, anything else an attachment.
  void content(const ParsedHeader& header, int depth, bool top) {
    if (++partsSeen_ > limits_.parts) return;
    const auto type = parseParameters(fieldValue(header, "content-type").value_or("text/plain"));
    const auto main = type.main.empty() ? std::string("text/plain") : type.main;
    const auto encoding = parseParameters(fieldValue(header, "content-transfer-encoding").value_or("")).main;
    if (!top) {
      std::string description = main;
      if (const auto charset = type.parameter("charset"); !charset.empty()) description += " charset=" + charset;
      headLine("content-type", description);
      if (!encoding.empty()) headLine("content-transfer-encoding", encoding);
    }
    const auto disposition = parseParameters(fieldValue(header, "content-disposition").value_or(""));
    if (main.starts_with("multipart/") && depth < limits_.depth) {
      for (const auto part : partsOf(header.body, type.parameter("boundary"))) {
        content(parseHeader(part), depth + 1, false);
      }
      return;
    }
    if (main == "message/rfc822" && depth < limits_.depth) {
      const auto enclosed = decoded(header.body, encoding);
      const auto inner = parseHeader(enclosed);
      if (const auto subject = fieldValue(inner, "subject")) bodyText(decodeEncodedWords(*subject));
      content(inner, depth + 1, false);
      return;
    }
    const bool isText = main.starts_with("text/") || main == "message/delivery-status";
    if (!isText || disposition.main == "attachment") {
      auto name = disposition.parameter("filename");
      if (name.empty()) name = type.parameter("name");
      headLine("attachment", main + (name.empty() ? "" : " " + decodeEncodedWords(name)));
      if (!isText) return;
    }
    const auto text = decoded(header.body, encoding);
    if (main == "text/html") {
      appendHtmlText(text, body_, limits_.textBytes);
    } else {
      bodyText(text);
    }
    if (body_.size() < limits_.textBytes) body_ += '\n';
  }

  void bodyText(std::string_view text) {
    if (body_.size() >= limits_.textBytes) return;
    body_ += text.substr(0, limits_.textBytes - body_.size());
  }

  std::string decoded(std::string_view body, std::string_view encoding) const {
    // Only what can still be kept is decoded: base64 gives 3 bytes for 4, QP at most one for one.
    const auto room = limits_.textBytes - std::min(limits_.textBytes, body_.size());
    if (encoding == "base64") return decodeBase64(body.substr(0, room / 3 * 4 + 4 + room / 38));
    if (encoding == "quoted-printable") return decodeQuotedPrintable(body.substr(0, room * 3 + 2));
    // Tags take room that the text they leave does not.
    return std::string(body.substr(0, room * 4));
  }

  // The parts between the boundary lines (RFC 2046 5.1.1): each starts after a line
  // "--boundary" and ends before the line break of the next; a missing last boundary
  // (a cut message) ends the last part at the end of the body.
  static std::vector<std::string_view> partsOf(std::string_view body, const std::string& boundary) {
    std::vector<std::string_view> parts;
    if (boundary.empty()) return parts;
    const auto delimiter = "--" + boundary;
    auto next = [&](std::size_t from) {
      for (auto at = body.find(delimiter, from); at != std::string_view::npos; at = body.find(delimiter, at + 1)) {
        if (at == 0 || body[at - 1] == '\n') return at;
      }
      return std::string_view::npos;
    };
    auto at = next(0);
    while (at != std::string_view::npos) {
      const auto after = at + delimiter.size();
      if (body.substr(after, 2) == "--") break;  // the close delimiter
      const auto lineEnd = body.find('\n', after);
      if (lineEnd == std::string_view::npos) break;
      const auto following = next(lineEnd + 1);
      auto end = following == std::string_view::npos ? body.size() : following;
      // The line break before a delimiter belongs to the delimiter.
      if (following != std::string_view::npos && end > lineEnd + 1 && body[end - 1] == '\n') --end;
      if (following != std::string_view::npos && end > lineEnd + 1 && body[end - 1] == '\r') --end;
      parts.push_back(body.substr(lineEnd + 1, end - (lineEnd + 1)));
      at = following;
    }
    return parts;
  }

  const ReadingLimits& limits_;
  std::string head_;
  std::string body_;
  int partsSeen_ = 0;
};

// The last line of text, and where it starts.
std::string_view lastLine(std::string_view text, std::size_t& start) {
  auto end = text.size();
  if (end > 0 && text[end - 1] == '\n') --end;
  if (end > 0 && text[end - 1] == '\r') --end;
  const auto newline = text.rfind('\n', end == 0 ? 0 : end - 1);
  start = newline == std::string_view::npos || end == 0 ? 0 : newline + 1;
  return text.substr(start, end - start);
}

}  // namespace

std::string plainMessageOf(std::string_view text, std::size_t maxBytes) {
  const bool reply = text.starts_with("+OK");
  if (reply) {
    const auto newline = text.find('\n');
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    if (text.ends_with("\r\n.\r\n")) text.remove_suffix(3);
    if (text == ".\r\n") text = {};
  }
  const bool cut = text.size() > maxBytes;
  text = text.substr(0, maxBytes);
  if (!cut) {  // what the filter appended to a tagged message
    std::size_t start = 0;
    if (lastLine(text, start).starts_with(kReasonLine)) text = text.substr(0, start);
    if (lastLine(text, start) == "Subject: VORNA:") text = text.substr(0, start);
  }
  std::string plain;
  plain.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // RFC 1939 3: a line that starts with "." came with one more.
    if (reply && text.substr(at, 2) == "..") ++at;
    const auto newline = text.find('\n', at);
    const auto end = newline == std::string_view::npos ? text.size() : newline + 1;
    plain.append(text.substr(at, end - at));
    at = end;
  }
  return plain;
}

std::string readableTextOf(std::string_view message, const ReadingLimits& limits) {
  const auto plain = plainMessageOf(message, limits.rawBytes);
  Reader reader(limits);
  reader.message(plain);
  return std::move(reader).result();
}

}  // namespace vorna::classifier
