#pragma once
// The messages under a path given to `vorna learn` or `vorna classify`: a message file
// (.eml, a maildir file), an mbox file (each message in it; Thunderbird keeps its
// folders so), a maildir (the messages of its cur and new folders), or any other folder,
// walked with its subfolders in name order. Files that a walk meets and that are no
// mail (Thunderbird's .msf summaries, hidden files) are passed over; a path given by
// name that holds no mail is reported as unreadable.
#include <functional>
#include <optional>
#include <string>

namespace vorna::classifier {

struct FoundMessage {
  std::string where;                 // the file, or the mbox file and "#" and the message's number
  std::optional<std::string> bytes;  // nothing: it could not be read, or is no message
};

using MessageVisitor = std::function<void(const FoundMessage& found)>;
// How the commands find messages (tests pass their own).
using MessageWalk = std::function<void(const std::string& path, const MessageVisitor& visit)>;

// Files of the disk, through the standard library. Paths are UTF-8.
void walkMessages(const std::string& path, const MessageVisitor& visit);

// Whether the start of a file looks like a message: a header field name and its colon.
bool looksLikeMessage(std::string_view start);

}  // namespace vorna::classifier
