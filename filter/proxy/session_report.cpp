#include "proxy/session_report.h"

#include "classifier/mime_header.h"

namespace vorna::proxy {
namespace {

// One line of text, cut at a character boundary of UTF-8 so a line never ends inside one.
std::string shown(std::string_view value) {
  std::string text(value.substr(0, value.find_first_of("\r\n")));
  if (text.size() <= kNoteLength) return text;
  std::size_t cut = kNoteLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

std::string addressOf(std::string_view from) {
  const auto open = from.find('<');
  const auto close = open == std::string_view::npos ? open : from.find('>', open);
  if (close == std::string_view::npos) return std::string(from);
  return std::string(from.substr(open + 1, close - open - 1));
}

}  // namespace

TaggedMessage taggedMessage(std::string_view messageText, std::string_view reason) {
  // The header alone: the note never costs more than the header's fields.
  const auto header = classifier::parseHeader(messageText.substr(0, messageText.find("\r\n\r\n")));
  TaggedMessage note;
  if (const auto from = classifier::fieldValue(header, "from")) note.sender = shown(addressOf(*from));
  if (const auto subject = classifier::fieldValue(header, "subject")) {
    note.subject = shown(classifier::decodeEncodedWords(*subject));
  }
  note.reason = std::string(reason);
  return note;
}

}  // namespace vorna::proxy
