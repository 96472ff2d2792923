#include "core/failure.h"

namespace vorna::narvel {
namespace {

// The numbers Basic gave these errors, so a log reads as it always has.
constexpr long kInputPastEnd = 62;
constexpr long kPathFileAccess = 75;
constexpr long kInternalError = 51;
constexpr long kOutOfMemory = 7;

std::string about(const std::string& subject) { return subject.empty() ? std::string() : " (" + subject + ")"; }

}  // namespace

ErrorInfo errorInfoOf(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::System:
      return {failure.code, failure.text + about(failure.subject)};
    case Failure::Kind::HttpStatus:
      return {failure.code,
              "HTTP status " + std::to_string(failure.code) + (failure.text.empty() ? "" : " " + failure.text) +
                  about(failure.subject)};
    case Failure::Kind::CutShort:
      return {kInputPastEnd, "Transfer cut short: " + std::to_string(failure.received) + " of " +
                                 std::to_string(failure.length) + " bytes received" + about(failure.subject)};
    case Failure::Kind::Unreadable:
      return {kPathFileAccess, "Path/File access error" + about(failure.subject)};
    case Failure::Kind::OutOfMemory:
      return {kOutOfMemory, "Out of memory"};
    case Failure::Kind::Internal:
      break;
  }
  return {kInternalError, failure.text.empty() ? "Internal error" : failure.text};
}

}  // namespace vorna::narvel
