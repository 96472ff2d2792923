#pragma once
// The update run's ports on Windows: files through the W functions, rasapi32 loaded at
// run time, programs and the script started through the shell.
#include "core/ports.h"

namespace vorna::narvel::win32 {

class Win32UpdateFiles final : public UpdateFiles {
 public:
  bool exists(const std::string& path) const override;
  std::optional<clock::LocalTime> modified(const std::string& path) const override;
  FileResult copy(const std::string& from, const std::string& to) override;
  FileResult replace(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  std::unique_ptr<FileWriter> create(const std::string& path, SystemFailure& failure) override;
  bool append(const std::string& path, std::string_view bytes) override;
  FileResult read(const std::string& path, const std::function<bool(std::string_view)>& piece) override;
  std::optional<VersionNumber> programVersion(const std::string& path) const override;
};

class RasDialUp final : public DialUp {
 public:
  std::vector<DialConnection> activeConnections(FileResult& failure) override;
  void hangUp(std::uintptr_t handle) override;
};

class ShellLauncher final : public Launcher {
 public:
  FileResult startProgram(const std::string& path) override;
  FileResult startScript(const std::string& path, const std::string& folder) override;
  bool filterRunning() const override;
};

// The system folder (System32), where the interpreter and the libraries the updater uses
// are taken from: never from the program's folder or the working one.
std::wstring systemFolder();

// The worker thread's wait: it has no window to serve.
class SleepWaiter final : public Waiter {
 public:
  void waitFor(std::chrono::steady_clock::duration longest) override;
};

}  // namespace vorna::narvel::win32
