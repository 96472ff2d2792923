#pragma once
// Text output of VORNA.exe's commands (/learn, /classify): a program without a console
// of its own writes to the console of the shell that started it, or to the files and
// pipes its output was redirected to. UTF-8 inside; a console gets UTF-16.
#include <windows.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vorna::win32 {

class ConsoleOutput {
 public:
  ConsoleOutput();
  ~ConsoleOutput();
  std::ostream& out() { return *out_; }
  std::ostream& errors() { return *errors_; }
  // Progress may overwrite its line: the standard error is a console.
  bool errorsOnConsole() const { return errorsOnConsole_; }

 private:
  class Buffer;
  std::unique_ptr<Buffer> outBuffer_;
  std::unique_ptr<Buffer> errorBuffer_;
  std::unique_ptr<std::ostream> out_;
  std::unique_ptr<std::ostream> errors_;
  bool errorsOnConsole_ = false;
};

// The program's arguments in UTF-8, without the program's name.
std::vector<std::string> commandLineArguments();

}  // namespace vorna::win32
