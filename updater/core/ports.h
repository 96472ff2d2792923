#pragma once
// What the update run needs from the world. Paths are UTF-8 with Windows separators.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clock/clock.h"
#include "common/version/version_number.h"

namespace vorna::narvel {

// A failure as the platform reports it: its code and its text.
struct SystemFailure {
  long code = 0;
  std::string text;
};
using FileResult = std::optional<SystemFailure>;  // nothing: done

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual bool write(std::string_view bytes) = 0;
  // Flushes and closes; the failure of any write or of the close.
  virtual FileResult close() = 0;
};

class UpdateFiles {
 public:
  virtual ~UpdateFiles() = default;
  virtual bool exists(const std::string& path) const = 0;
  // Local time of the last change; nothing when it cannot be read.
  virtual std::optional<clock::LocalTime> modified(const std::string& path) const = 0;
  // Overwrites the target.
  virtual FileResult copy(const std::string& from, const std::string& to) = 0;
  // Moves from over to, replacing it.
  virtual FileResult replace(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // A new, empty file (an old one of the name is truncated); null with the failure.
  virtual std::unique_ptr<FileWriter> create(const std::string& path, SystemFailure& failure) = 0;
  virtual bool append(const std::string& path, std::string_view bytes) = 0;
  // Hands the file's bytes to piece in order, until piece says false; the failure of the
  // opening or of a read.
  virtual FileResult read(const std::string& path, const std::function<bool(std::string_view)>& piece) = 0;
  // The version an executable carries in its version resource; nothing without one.
  virtual std::optional<VersionNumber> programVersion(const std::string& path) const = 0;
};

struct DialConnection {
  std::uintptr_t handle = 0;
  std::string entryName;
};

class DialUp {
 public:
  virtual ~DialUp() = default;
  // The active remote-access connections in the system's order; a failure when the
  // remote-access library is missing.
  virtual std::vector<DialConnection> activeConnections(FileResult& failure) = 0;
  virtual void hangUp(std::uintptr_t handle) = 0;
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // In a normal window.
  virtual FileResult startProgram(const std::string& path) = 0;
  // The command script, with its window hidden, in the folder given.
  virtual FileResult startScript(const std::string& path, const std::string& folder) = 0;
  // Whether the filter runs now (for this user): then it is not started again.
  virtual bool filterRunning() const = 0;
};

// Rings once, on a thread of its own, at the time set, unless cleared or set anew first.
// The ring must be safe to call from that thread.
class Alarm {
 public:
  virtual ~Alarm() = default;
  virtual void set(std::chrono::steady_clock::time_point when, std::function<void()> ring) = 0;
  virtual void clear() = 0;
};

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns after at most this long; earlier is allowed (the caller checks the time).
  virtual void waitFor(std::chrono::steady_clock::duration longest) = 0;
};

// What the run shows beside the list.
class RunView {
 public:
  virtual ~RunView() = default;
  virtual void busy(bool running) = 0;  // the hourglass
  virtual void progress(std::uint64_t received, const std::optional<std::uint64_t>& length) = 0;
};

}  // namespace vorna::narvel
