#include "text/system_error_text.h"

namespace vorna::text {

// strerror's texts are what message() gives, already without a line break.
std::string systemErrorText(const std::error_code& error) { return error.message(); }

}  // namespace vorna::text
