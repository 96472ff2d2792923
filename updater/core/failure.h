#pragma once
// Why a step of the run failed, as data; errorInfoOf is the one place that turns it into
// the number and description of the error report.
#include <cstdint>
#include <string>

#include "core/error_report.h"

namespace vorna::narvel {

struct Failure {
  enum class Kind {
    System,        // the platform's code and text, about subject (a path)
    Transport,     // no response from the server: the platform's code and text, about the URL
    HttpStatus,    // the server answered, but not with 2xx: code is the status
    CutShort,      // the body ended before its announced length
    TimeLimit,     // the download passed its time limit (code: the limit in seconds)
    Cancelled,     // the user pressed Cancel: not an error
    NotInManifest, // the signed manifest names no file of this name (subject)
    Mismatch,      // size or SHA-256 other than the manifest's (text says which)
    ManifestMissing,    // no manifest could be read (text: from where, and why not)
    ManifestNotValid,   // not in the manifest's form
    ManifestNotSigned,  // its signature is not the maker's
    ManifestOlder,      // of a version older than the installed one (text: both)
    Unreadable,    // a file's time of last change could not be read
    Internal,      // an unexpected exception
    OutOfMemory,
  };
  Kind kind = Kind::Internal;
  long code = 0;
  std::string text;  // the platform's text, the reason phrase, what() or the details
  std::string subject;
  std::uint64_t received = 0;
  std::uint64_t length = 0;
};

ErrorInfo errorInfoOf(const Failure& failure);

}  // namespace vorna::narvel
