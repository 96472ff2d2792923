#pragma once
// The text the classifier reads from a message: the header fields that tell about its
// origin and form, one "name: value" line each (names in lower case, encoded words
// decoded), a blank line, and the body as a mail client shows it (multipart walked,
// base64 and quoted-printable decoded, HTML tags dropped with link and image addresses
// kept, attachments reduced to an "attachment:" line with their type and name in the
// header block).
//
// It is a value: learning and scoring read only it, a learned message is known by its
// digest, and a record of a judged message can keep it to be learned later without the
// message. The work is bounded: at most rawBytes of the message are read and at most
// textBytes of body text kept, so a huge message costs no more than a large one.
#include <cstddef>
#include <string>
#include <string_view>

namespace vorna::classifier {

struct ReadingLimits {
  std::size_t rawBytes = std::size_t{2} << 20;
  std::size_t textBytes = std::size_t{256} << 10;
  int depth = 8;  // nested multiparts and enclosed messages
  int parts = 64;
};

std::string readableTextOf(std::string_view message, const ReadingLimits& limits = {});

// The message itself, from a message or a reply to RETR as the filter holds it (its
// status line and end line removed, dot-stuffing undone), without what the filter put in
// when it tagged it (the "VORNA:" after "Subject:", the reason line at the end), so a
// message saved after it was tagged reads the same as when it came. At most maxBytes.
std::string plainMessageOf(std::string_view text, std::size_t maxBytes);

}  // namespace vorna::classifier
