/*
 * Turns a Failure into the number and text an error report shows, chosen by kind. System and
 * transport failures keep their own code and text, and HTTP statuses use the status as the number.
 * The other kinds map to fixed numbers, with texts built from the failure's counts, detail and
 * subject.
 */
#include "core/failure.h"

namespace vorna::narvel {
namespace {

// The numbers Basic gave these errors, so a log reads as it always has.
constexpr long kUserInterrupt = 18;
constexpr long kFileNotFound = 53;
constexpr long kInputPastEnd = 62;
constexpr long kPathFileAccess = 75;
constexpr long kInvalidFileFormat = 321;
constexpr long kInternalError = 51;
constexpr long kOutOfMemory = 7;
// WinINet's "The operation timed out".
constexpr long kTimedOut = 12002;

// E.g. subject "x.dll" gives " (x.dll)"; an empty subject adds nothing.
std::string about(const std::string& subject) { return subject.empty() ? std::string() : " (" + subject + ")"; }

}  // namespace

ErrorInfo errorInfoOf(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::System:
    case Failure::Kind::Transport:
      return {failure.code, failure.text + about(failure.subject)};
    case Failure::Kind::HttpStatus:
      // E.g. code 404 with text "Not Found" gives "HTTP status 404 Not Found"; with no text, just
      // "HTTP status 404".
      return {failure.code,
              "HTTP status " + std::to_string(failure.code) + (failure.text.empty() ? "" : " " + failure.text) +
                  about(failure.subject)};
    case Failure::Kind::CutShort:
      // E.g. received 100 of length 500 reads "Transfer cut short: 100 of 500 bytes received".
      return {kInputPastEnd, "Transfer cut short: " + std::to_string(failure.received) + " of " +
                                 std::to_string(failure.length) + " bytes received" + about(failure.subject)};
    case Failure::Kind::TimeLimit:
      // Here code holds the limit in seconds, not an error number; the number reported is the
      // timed-out one.
      return {kTimedOut, "Download time limit of " + std::to_string(failure.code) + " s passed: " +
                             std::to_string(failure.received) + " bytes received" + about(failure.subject)};
    case Failure::Kind::Cancelled:
      return {kUserInterrupt, "Cancelled by the user" + about(failure.subject)};
    case Failure::Kind::NotInManifest:
      return {kInvalidFileFormat, "Not in the signed manifest: not installed" + about(failure.subject)};
    case Failure::Kind::Mismatch:
      return {kInvalidFileFormat, "Does not match the signed manifest (" + failure.text + "): not installed" +
                                      about(failure.subject)};
    case Failure::Kind::ManifestMissing:
      // Unlike the others, this text ends with failure.text and carries no subject.
      return {kFileNotFound, "No signed manifest could be read: " + failure.text};
    case Failure::Kind::ManifestNotValid:
      return {kInvalidFileFormat, "The manifest is not in its form" + about(failure.subject)};
    case Failure::Kind::ManifestNotSigned:
      return {kInvalidFileFormat, "The manifest is not signed with the maker's key" + about(failure.subject)};
    case Failure::Kind::ManifestOlder:
      return {kInvalidFileFormat, "The manifest is of an older version than the one installed (" + failure.text +
                                      ")" + about(failure.subject)};
    case Failure::Kind::Unreadable:
      return {kPathFileAccess, "Path/File access error" + about(failure.subject)};
    case Failure::Kind::OutOfMemory:
      return {kOutOfMemory, "Out of memory"};
    case Failure::Kind::Internal:
      break;
  }
  // Internal, and any kind value the switch does not name, ends here; the failure's own text is
  // used when it has one.
  return {kInternalError, failure.text.empty() ? "Internal error" : failure.text};
}

}  // namespace vorna::narvel
