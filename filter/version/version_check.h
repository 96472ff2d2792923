#pragma once
// The version check without sockets: the request line, the reply read as the newest
// versions or as a failed check, versions compared field by field, and what the user is
// offered afterwards.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/texts.h"
#include "ports/dialogs.h"

namespace vorna::version {

inline constexpr std::string_view kVersionRequest = "1";       // the request kind of the check
inline constexpr std::string_view kNoInformation = "99.99.99";  // the server knows nothing newer
// A reply is complete at the end of its line (LF, with or without CR before it), at the
// server's close, or at this many bytes.
inline constexpr std::size_t kMaxReplyBytes = 256;

struct Request {
  std::string clientIdentifier;  // ten digits
  std::string programVersion;    // VersioneProgramma
  std::string dataVersion;       // VersioneDati
};

// "1|identifier|program version|data version", with no line terminator.
std::string requestLine(const Request& request);

struct NewestVersions {
  std::string program;
  std::string data;
};

// A complete reply "1|program|data" (what follows its first LF is dropped, and blanks,
// tabs and CR around the fields); nothing when it is not one: another first field, fewer
// than three fields, an empty field, or a version with characters other than digits and
// dots.
std::optional<NewestVersions> parseReply(std::string_view reply);

// Whether the bytes gathered so far are a whole reply (an LF, or the size limit).
bool replyComplete(std::string_view gathered);

// Versions compared as numbers field by field (major, then minor, then revision; a
// missing field counts 0): negative, zero or positive as a is older, equal or newer.
int compareVersions(std::string_view a, std::string_view b);

// How an exchange ended.
enum class Exchange {
  Answered,     // a reply came and could be read
  Unreachable,  // no connection could be made: the user is told (CannotCheckVersion)
  Failed,       // connected, then an error, a close, silence or a reply that is none
};

struct CheckOutcome {
  Exchange exchange = Exchange::Failed;
  NewestVersions newest{std::string(kNoInformation), std::string(kNoInformation)};
};

// The check's result code: "0" when both newest versions are known, else "1".
std::string resultCode(const CheckOutcome& outcome);

// What the user can do about the outcome, as the program acts on it at start-up.
struct UpdateOffer {
  Dialogs& dialogs;
  language::Texts texts;                    // the interface texts in the current language
  std::string programVersion;               // the local versions
  std::string dataVersion;
  std::function<bool()> startUpdater;       // false when Narvel.exe cannot be started
};

// Shows CannotCheckVersion for an unreachable server; asks NewDataVersion when the data
// file is older and NewProgramVersion when the program is; a Yes, confirmed after the
// warning that mail is not filtered during the update, starts the updater. True when the
// updater started and the program must end now. A missing updater is reported and the
// program goes on.
bool offerUpdate(const CheckOutcome& outcome, const UpdateOffer& offer);

// Before the filter ends for the updater: mail is not filtered until the update is done.
// True when the user goes on.
bool confirmUpdaterStart(Dialogs& dialogs, const language::Texts& texts);

// One line for the console: what the check found.
std::string outcomeLine(const CheckOutcome& outcome, const std::string& programVersion,
                        const std::string& dataVersion);

}  // namespace vorna::version
