#pragma once
// A reader of comma-delimited text fields, one field per call, in the manner of a
// BASIC "Input #" statement:
//   - a field ends at a comma or at the end of a line (CR LF, LF or CR);
//   - blanks and tabs before a field are skipped;
//   - a field that begins with a double quote runs to the next double quote (commas
//     included) and is taken without the quotes; what follows the closing quote up to
//     the comma or the line end is dropped. A quote left open ends with its line;
//   - an empty line gives an empty field.
#include <string>
#include <string_view>

namespace vorna::settings {

class CommaFieldReader {
 public:
  explicit CommaFieldReader(std::string_view text) : rest_(text) {}
  bool atEnd() const { return rest_.empty(); }
  std::string next();

 private:
  std::string quotedField();
  void skipToFieldEnd();
  void takeLineEnd();

  std::string_view rest_;
};

}  // namespace vorna::settings
