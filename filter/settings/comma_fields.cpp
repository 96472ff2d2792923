/*
 * Each call to next() skips leading blanks, then reads either a quoted field or an unquoted one.
 * Both paths end in skipToFieldEnd, which consumes the delimiter, and that calls takeLineEnd to
 * consume one CR LF, LF or CR. rest_ only shrinks, so atEnd turns true once the last delimiter has
 * been taken.
 */
#include "settings/comma_fields.h"

namespace vorna::settings {
namespace {

constexpr bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string CommaFieldReader::next() {
  while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
  if (!rest_.empty() && rest_.front() == '"') return quotedField();
  std::size_t length = 0;
  while (length < rest_.size() && rest_[length] != ',' && !isLineEnd(rest_[length])) ++length;
  std::string field(rest_.substr(0, length));
  rest_.remove_prefix(length);
  skipToFieldEnd();
  return field;
}

std::string CommaFieldReader::quotedField() {
  rest_.remove_prefix(1);
  std::size_t length = 0;
  while (length < rest_.size() && rest_[length] != '"' && !isLineEnd(rest_[length])) ++length;
  std::string field(rest_.substr(0, length));
  rest_.remove_prefix(length);
  skipToFieldEnd();
  return field;
}

// Drops what is left of the field and its delimiter: a comma or a line end.
void CommaFieldReader::skipToFieldEnd() {
  while (!rest_.empty() && rest_.front() != ',' && !isLineEnd(rest_.front())) rest_.remove_prefix(1);
  if (!rest_.empty() && rest_.front() == ',') {
    rest_.remove_prefix(1);
    return;
  }
  takeLineEnd();
}

void CommaFieldReader::takeLineEnd() {
  if (rest_.empty()) return;
  const bool cr = rest_.front() == '\r';
  if (cr || rest_.front() == '\n') rest_.remove_prefix(1);
  // CR LF counts as one line end, so a Windows line does not yield an extra empty field.
  if (cr && !rest_.empty() && rest_.front() == '\n') rest_.remove_prefix(1);
}

}  // namespace vorna::settings
