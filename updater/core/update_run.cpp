#include "core/update_run.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "core/failure.h"
#include "core/pause.h"
#include "core/self_update_script.h"

namespace vorna::narvel {
namespace {

// A step that failed; caught by the procedure it happened in.
struct RunError {
  Failure failure;
};

void check(const FileResult& result, const std::string& subject) {
  if (result) throw RunError{{Failure::Kind::System, result->code, result->text, subject, 0, 0}};
}

std::string stampOf(const UpdateFiles& files, const std::string& path) {
  const auto time = files.modified(path);
  if (!time) throw RunError{{Failure::Kind::Unreadable, 0, {}, path, 0, 0}};
  return fileStamp(*time);
}

bool successful(int status) { return status >= 200 && status <= 299; }

// Receives the body into the download file and reports states and progress.
class Receiver final : public http::FetchEvents {
 public:
  Receiver(FileWriter& writer, OperationsList& list, RunView& view) : writer_(writer), list_(list), view_(view) {}

  void state(http::ClientState state) override { list_.showState(static_cast<int>(state)); }
  bool response(int status, const std::optional<std::uint64_t>& length) override {
    length_ = length;
    return successful(status);  // an error page never becomes the file
  }
  bool body(std::string_view bytes) override {
    if (!writer_.write(bytes)) return false;
    received_ += bytes.size();
    view_.progress(received_, length_);
    return true;
  }

 private:
  FileWriter& writer_;
  OperationsList& list_;
  RunView& view_;
  std::uint64_t received_ = 0;
  std::optional<std::uint64_t> length_;
};

Failure failureOf(const http::FetchResult& result, const std::string& url) {
  using Kind = http::FetchResult::Kind;
  switch (result.kind) {
    case Kind::Declined:
      return {Failure::Kind::HttpStatus, result.status, result.reason, url, 0, 0};
    case Kind::CutShort:
      return {Failure::Kind::CutShort, 0, {}, url, result.received, result.length.value_or(0)};
    case Kind::Transport:
    case Kind::Complete:
      break;
  }
  return {Failure::Kind::System, result.error, result.errorText, url, 0, 0};
}

}  // namespace

std::string fileStamp(const clock::LocalTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buffer;
}

std::string backupName(const std::string& path) { return path + ".old"; }
std::string downloadName(const std::string& path) { return path + ".download"; }

void UpdateRun::report(const Failure& failure, const char* routine) {
  ports_.errors.report(errorInfoOf(failure), routine);
}

// Runs a procedure's body; whatever it raises is reported under the procedure's name.
template <typename Step>
bool UpdateRun::trapped(const char* routine, Step step) {
  try {
    step();
    return true;
  } catch (const RunError& error) {
    report(error.failure, routine);
  } catch (const std::bad_alloc&) {
    report({Failure::Kind::OutOfMemory, 0, {}, {}, 0, 0}, routine);
  } catch (const std::exception& error) {
    report({Failure::Kind::Internal, 0, error.what(), {}, 0, 0}, routine);
  }
  return false;
}

RunEnd UpdateRun::Avvia_Aggiornamento() {
  ports_.view.busy(true);
  RunEnd end = RunEnd::Stopped;
  trapped("Avvia_Aggiornamento", [&] {
    const int count = static_cast<int>(table_.entries.size());
    for (int NumPgm = 1; NumPgm <= count; ++NumPgm) {
      if (Controllo_Server(NumPgm)) continue;
      const auto& entry = table_.entries[static_cast<std::size_t>(NumPgm - 1)];
      if (ports_.files.exists(entry.ClientPath))
        check(ports_.files.copy(entry.ClientPath, backupName(entry.ClientPath)), entry.ClientPath);
      // Only a new copy is passed on: after a failed download the local file is the
      // old one, or none at all.
      if (Aggiorna_Da_Internet(NumPgm)) passToSharedFolder(entry);
    }
    list_.addLine(kUpdateFinished);
    Pausa(5, ports_.steadyClock, ports_.waiter);  // time to read the list
    end = finish();
  });
  ports_.view.busy(false);
  return end;
}

void UpdateRun::passToSharedFolder(const Entry& entry) {
  if (folderPart(entry.ServerPath) == folderPart(entry.ClientPath)) return;
  if (ports_.files.exists(entry.ServerPath))
    check(ports_.files.copy(entry.ServerPath, backupName(entry.ServerPath)), entry.ServerPath);
  check(ports_.files.copy(entry.ClientPath, entry.ServerPath), entry.ServerPath);
}

RunEnd UpdateRun::finish() {
  if (table_.selfUpdate) {
    const auto script = updaterFolder_ + "\\" + kScriptFileName;
    SystemFailure failure;
    auto writer = ports_.files.create(script, failure);
    if (!writer) check(failure, script);
    if (!writer->write(selfUpdateScript())) check(writer->close(), script);
    check(writer->close(), script);
    check(ports_.launcher.startScript(script, updaterFolder_), script);
    return RunEnd::EndProgram;
  }
  if (!table_.entries.empty()) {
    const auto& first = table_.entries.front().ClientPath;
    if (!first.empty() && ports_.files.exists(first)) check(ports_.launcher.startProgram(first), first);
  }
  return RunEnd::EndProgram;
}

bool UpdateRun::Controllo_Server(int NumPgm) {
  bool updated = false;
  trapped("Controllo_Server", [&] {
    const auto& entry = table_.entries.at(static_cast<std::size_t>(NumPgm - 1));
    auto& files = ports_.files;
    if (!files.exists(entry.ClientPath) || !files.exists(entry.ServerPath)) return;
    if (stampOf(files, entry.ClientPath) >= stampOf(files, entry.ServerPath)) return;
    check(files.copy(entry.ClientPath, backupName(entry.ClientPath)), entry.ClientPath);
    check(files.copy(entry.ServerPath, entry.ClientPath), entry.ClientPath);
    list_.addLine(kUpdatedFromServer);
    updated = true;
  });
  return updated;
}

bool UpdateRun::Aggiorna_Da_Internet(int NumPgm) {
  bool enumerated = false;
  const bool done = trapped("Aggiorna_Da_Internet", [&] {
    const auto& entry = table_.entries.at(static_cast<std::size_t>(NumPgm - 1));
    dialUpName_.clear();
    noteDialUpLine();
    enumerated = true;
    download(entry.RemotePath, entry.ClientPath);
    ports_.http.cancel();
    Pausa(1, ports_.steadyClock, ports_.waiter);
    hangUpDialledLine();
    Pausa(1, ports_.steadyClock, ports_.waiter);
  });
  if (!done) {
    ports_.http.cancel();
    // A line the download dialled is hung up even when the download failed: left up,
    // it would stay connected (and charged) until somebody noticed.
    if (enumerated) trapped("Aggiorna_Da_Internet", [&] { hangUpDialledLine(); });
  }
  return done;
}

void UpdateRun::download(const std::string& url, const std::string& target) {
  const auto partial = downloadName(target);
  SystemFailure failure;
  auto writer = ports_.files.create(partial, failure);
  if (!writer) check(failure, partial);
  Receiver receiver(*writer, list_, ports_.view);
  ports_.view.progress(0, std::nullopt);  // the bar starts again for each download
  const auto result = ports_.http.get(url, receiver);
  const auto closed = writer->close();
  const bool received = result.kind == http::FetchResult::Kind::Complete;
  // The target is replaced only by a whole body: a failed or cut transfer leaves it as
  // it was.
  if (!received || closed) {
    ports_.files.remove(partial);
    if (closed && (received || successful(result.status))) check(closed, partial);
    throw RunError{failureOf(result, url)};
  }
  const auto moved = ports_.files.replace(partial, target);
  if (moved) ports_.files.remove(partial);
  check(moved, target);
}

void UpdateRun::noteDialUpLine() {
  FileResult failure;
  const auto connections = ports_.dialUp.activeConnections(failure);
  check(failure, "RasApi32.dll");
  for (const auto& connection : connections) dialUpName_ = connection.entryName;
}

void UpdateRun::hangUpDialledLine() {
  FileResult failure;
  const auto connections = ports_.dialUp.activeConnections(failure);
  check(failure, "RasApi32.dll");
  // A connection that was up before the download is the user's: it stays.
  if (!dialUpName_.empty()) return;
  for (const auto& connection : connections) ports_.dialUp.hangUp(connection.handle);
}

}  // namespace vorna::narvel
