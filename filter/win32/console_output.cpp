/*
 * Routes the program's standard output and error through a std::streambuf that gathers text and
 * writes it in one call per flush: widened to UTF-16 through WriteConsoleW when the handle is a
 * console, as raw bytes through WriteFile when it was redirected. The constructor attaches to the
 * parent shell's console before the buffers read their handles, and commandLineArguments gives the
 * arguments as UTF-8.
 */
#include "win32/console_output.h"

#include <shellapi.h>

#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

}  // namespace

// Collects what is written and hands it to the handle at each flush (and line end).
class ConsoleOutput::Buffer final : public std::streambuf {
 public:
  // The standard handle is read once, here, so any console must already be attached when a buffer
  // is made.
  explicit Buffer(DWORD which) : handle_(GetStdHandle(which)), console_(isConsole(handle_)) {}
  ~Buffer() override { sync(); }
  bool console() const { return console_; }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    pending_ += static_cast<char>(c);
    // A line end or 4096 pending bytes writes at once, so a progress line shows without waiting
    // and the buffer stays bounded.
    if (c == '\n' || pending_.size() >= 4096) sync();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos || pending_.size() >= 4096) sync();
    return n;
  }
  int sync() override {
    // With no usable handle the text is dropped and success is still returned, so the stream never
    // falls into a failed state.
    if (pending_.empty() || !usable(handle_)) {
      pending_.clear();
      return 0;
    }
    DWORD written = 0;
    if (console_) {
      const auto wide = widen(pending_);
      WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
      WriteFile(handle_, pending_.data(), static_cast<DWORD>(pending_.size()), &written, nullptr);
    }
    pending_.clear();
    return 0;
  }

 private:
  HANDLE handle_;
  bool console_;
  std::string pending_;
};

ConsoleOutput::ConsoleOutput() {
  // Output not redirected: the console of the shell that started the program, if any.
  if (!usable(GetStdHandle(STD_OUTPUT_HANDLE)) || !usable(GetStdHandle(STD_ERROR_HANDLE))) {
    // This comes before the buffers are made, so they see the attached console's handles.
    AttachConsole(ATTACH_PARENT_PROCESS);
  }
  outBuffer_ = std::make_unique<Buffer>(STD_OUTPUT_HANDLE);
  errorBuffer_ = std::make_unique<Buffer>(STD_ERROR_HANDLE);
  out_ = std::make_unique<std::ostream>(outBuffer_.get());
  errors_ = std::make_unique<std::ostream>(errorBuffer_.get());
  errorsOnConsole_ = errorBuffer_->console();
}

ConsoleOutput::~ConsoleOutput() {
  out_->flush();
  errors_->flush();
}

std::vector<std::string> commandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  // Index 0, the program's own name, is skipped; a failed parse gives an empty list.
  for (int i = 1; arguments != nullptr && i < count; ++i) result.push_back(narrow(arguments[i]));
  if (arguments != nullptr) LocalFree(arguments);
  return result;
}

}  // namespace vorna::win32
