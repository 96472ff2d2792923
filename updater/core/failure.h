#pragma once
// Why a step of the run failed, as data; errorInfoOf is the one place that turns it into
// the number and description of the error report.
#include <cstdint>
#include <string>

#include "core/error_report.h"

namespace vorna::narvel {

struct Failure {
  enum class Kind {
    System,      // the platform's code and text, about subject (a path or a URL)
    HttpStatus,  // the server answered, but not with 2xx: code is the status
    CutShort,    // the body ended before its announced length
    Unreadable,  // a file's time of last change could not be read
    Internal,    // an unexpected exception
    OutOfMemory,
  };
  Kind kind = Kind::Internal;
  long code = 0;
  std::string text;  // the platform's text, the reason phrase or what()
  std::string subject;
  std::uint64_t received = 0;
  std::uint64_t length = 0;
};

ErrorInfo errorInfoOf(const Failure& failure);

}  // namespace vorna::narvel
