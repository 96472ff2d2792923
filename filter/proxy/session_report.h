#pragma once
// What one session of the mail client leaves for the status at a glance: how its fetch
// ended, how many messages it judged and tagged, and a note of each message it tagged.
#include <string>
#include <string_view>

namespace vorna::proxy {

enum class FetchResult {
  Done,          // the session ran to its end
  NotConnected,  // the real server was never reached (or refused as the account requires)
  Interrupted,   // the server's side failed during the session
};

struct FetchReport {
  FetchResult result = FetchResult::Done;
  int judged = 0;
  int tagged = 0;
  std::string detail;  // why it was not done, in the system's words
};

struct TaggedMessage {
  std::string sender;   // the address in From, or the From line
  std::string subject;  // decoded, its first line
  std::string reason;   // as the message's reason line says it
};

// The note of a tagged message from its held text: From and Subject as a line can show
// them (encoded words decoded, at most kNoteLength bytes each), and the reason.
inline constexpr std::size_t kNoteLength = 100;
TaggedMessage taggedMessage(std::string_view messageText, std::string_view reason);

}  // namespace vorna::proxy
