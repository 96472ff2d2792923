#include "core/update_run.h"

#include <cstdio>
#include <new>
#include <stdexcept>

#include "core/filter_restart.h"
#include "core/pause.h"
#include "core/release_check.h"
#include "core/self_update_script.h"
#include "core/texts.h"
#include "core/windows_path.h"
#include "text/ascii.h"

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

Failure failureOf(const http::FetchResult& result, const std::string& url) {
  using Kind = http::FetchResult::Kind;
  switch (result.kind) {
    case Kind::Declined:
      return {Failure::Kind::HttpStatus, result.status, result.reason, url, 0, 0};
    case Kind::CutShort:
      return {Failure::Kind::CutShort, 0, {}, url, result.received, result.length.value_or(0)};
    case Kind::Transport:
    case Kind::Aborted:
    case Kind::Complete:
      break;
  }
  return {Failure::Kind::Transport, result.error, result.errorText, url, 0, 0};
}

// The size and SHA-256 of what was received or copied.
struct Measure {
  std::uint64_t size = 0;
  std::unique_ptr<Sha256> sha;
  void add(std::string_view bytes) {
    size += bytes.size();
    sha->add(bytes);
  }
};

Failure mismatchOf(const ManifestFile& line, std::uint64_t size, const Sha256Digest& digest, const std::string& where) {
  return {Failure::Kind::Mismatch, 0,
          std::to_string(size) + " bytes with SHA-256 " + hexOf(digest) + "; the manifest's " + line.name + ": " +
              std::to_string(line.size) + " bytes with SHA-256 " + hexOf(line.sha256),
          where, 0, 0};
}

// The shared folder of the run: that of the first entry whose shared copy lies in another
// folder than its file; "" when no entry has one.
std::string sharedFolderOf(const EntryTable& table) {
  for (const auto& entry : table.entries) {
    if (!samePath(folderPart(entry.ServerPath), folderPart(entry.ClientPath))) return folderPart(entry.ServerPath);
  }
  return {};
}

bool isUpdaterEntry(const Entry& entry) { return text::equalsIgnoreAsciiCase(entry.fileName, kProgramFileName); }

}  // namespace

// One GET's events: state lines, progress, the body to its sink; it ends the transfer at
// Cancel, past the time limit, or when more comes than may.
class UpdateRun::Transfer final : public http::FetchEvents {
 public:
  Transfer(UpdateRun& run, const std::function<bool(std::string_view)>& sink, std::uint64_t largest)
      : run_(run), sink_(sink), largest_(largest), start_(run.ports_.steadyClock.now()) {
    setLimit(std::nullopt);
  }

  void state(http::ClientState state) override { run_.list_.showState(static_cast<int>(state)); }
  bool response(int status, const std::optional<std::uint64_t>& length) override {
    length_ = length;
    if (length) setLimit(length);  // the limit grows with what the server says it sends
    if (successful(status) && length && *length > largest_) tooLarge_ = true;
    return successful(status) && !tooLarge_ && !stopping();  // an error page never becomes the file
  }
  bool body(std::string_view bytes) override {
    if (stopping()) return false;
    if (received_ + bytes.size() > largest_) {
      tooLarge_ = true;
      return false;
    }
    if (!sink_(bytes)) return false;
    received_ += bytes.size();
    run_.ports_.view.progress(received_, length_);
    return true;
  }

  bool tooLarge() const { return tooLarge_; }
  std::uint64_t received() const { return received_; }
  std::chrono::seconds limit() const { return limit_; }

 private:
  void setLimit(const std::optional<std::uint64_t>& length) {
    limit_ = run_.limit_.forLength(length);
    deadline_ = start_ + limit_;
    run_.ports_.alarm.set(deadline_, [&run = run_] {
      run.timedOut_ = true;
      run.ports_.http.abort();
    });
  }
  // Checked at every piece too, so a client that cannot break a blocked call still ends
  // the transfer when its next piece comes.
  bool stopping() {
    if (run_.ports_.steadyClock.now() >= deadline_) run_.timedOut_ = true;
    return run_.timedOut_ || run_.cancelled_;
  }

  UpdateRun& run_;
  const std::function<bool(std::string_view)>& sink_;
  std::uint64_t largest_;
  clock::SteadyClock::time_point start_;
  clock::SteadyClock::time_point deadline_;
  std::chrono::seconds limit_{};
  std::optional<std::uint64_t> length_;
  std::uint64_t received_ = 0;
  bool tooLarge_ = false;
};

std::chrono::seconds DownloadLimit::forLength(const std::optional<std::uint64_t>& length) const {
  const auto rate = bytesPerSecond == 0 ? 1 : bytesPerSecond;
  return base + std::chrono::seconds(length ? (*length + rate - 1) / rate : 0);
}

std::string fileStamp(const clock::LocalTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buffer;
}

std::string backupName(const std::string& path) { return path + ".old"; }
std::string downloadName(const std::string& path) { return path + ".download"; }

std::string manifestUrlBeside(const std::string& url) {
  const auto base = url.substr(0, url.find_first_of("?#"));
  const auto scheme = base.find("://");
  const auto path = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return base + "/" + kManifestFileName;
  return base.substr(0, base.rfind('/') + 1) + kManifestFileName;
}

UpdateRun::UpdateRun(const EntryTable& table, std::string updaterFolder, OperationsList& list, RunPorts ports,
                     DownloadLimit limit)
    : table_(table),
      updaterFolder_(std::move(updaterFolder)),
      list_(list),
      ports_(ports),
      limit_(limit) {}

EntryReport& UpdateRun::reportOf(int NumPgm) {
  if (reports_.size() < table_.entries.size()) reports_.resize(table_.entries.size());
  return reports_.at(static_cast<std::size_t>(NumPgm - 1));
}

void UpdateRun::cancel() {
  cancelled_ = true;
  ports_.http.abort();
}

void UpdateRun::report(const Failure& failure, const char* routine) {
  if (failure.kind == Failure::Kind::Cancelled) return;  // the user's choice, not an error
  ports_.errors.report(errorInfoOf(failure), routine);
}

// Runs a step; what it raises is given back.
template <typename Step>
static std::optional<Failure> attempt(Step step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.failure;
  } catch (const std::bad_alloc&) {
    return Failure{Failure::Kind::OutOfMemory, 0, {}, {}, 0, 0};
  } catch (const std::exception& error) {
    return Failure{Failure::Kind::Internal, 0, error.what(), {}, 0, 0};
  }
  return std::nullopt;
}

// Runs a procedure's body; whatever it raises is reported under the procedure's name and
// given back.
template <typename Step>
std::optional<Failure> UpdateRun::trapped(const char* routine, Step step) {
  const auto failure = attempt(step);
  if (failure) report(*failure, routine);
  return failure;
}

void UpdateRun::Avvia_Aggiornamento() {
  ports_.view.busy(true);
  reports_.assign(table_.entries.size(), {});
  bool performed = true;
  std::size_t current = 0;
  const auto stopped = trapped("Avvia_Aggiornamento", [&] {
    const auto& entries = table_.entries;
    if (entries.empty()) return;
    if (!Leggi_Manifesto()) {
      performed = false;
      return;
    }
    for (current = 0; current < entries.size() && !cancelled_; ++current) {
      const auto& entry = entries[current];
      auto& report = reports_[current];
      const int NumPgm = static_cast<int>(current) + 1;
      // A file the manifest does not name is never installed, so never fetched either.
      if (manifest_->find(entry.fileName) == nullptr) {
        report = {EntryReport::State::Failed, {Failure::Kind::NotInManifest, 0, {}, entry.fileName, 0, 0}, {}};
        this->report(report.failure, "Avvia_Aggiornamento");
        continue;
      }
      if (Controllo_Server(NumPgm) || cancelled_) continue;
      if (ports_.files.exists(entry.ClientPath))
        check(ports_.files.copy(entry.ClientPath, backupName(entry.ClientPath)), entry.ClientPath);
      // Only a proven copy is passed on: after a failed download the local file is the
      // old one, or none at all.
      if (Aggiorna_Da_Internet(NumPgm)) passToSharedFolder(entry, report);
    }
  });
  // A failed copy ends the run; its entry says so, and the run's end still comes.
  if (stopped && current < reports_.size() && reports_[current].state == EntryReport::State::NotReached)
    reports_[current] = {EntryReport::State::Failed, *stopped, {}};
  trapped("Avvia_Aggiornamento", [&] { passManifestToSharedFolders(); });
  finish(cancelled_ ? RunConclusion::Cancelled : performed ? conclusion() : RunConclusion::NotPerformed);
  ports_.view.busy(false);
}

RunConclusion UpdateRun::conclusion() const {
  if (cancelled_) return RunConclusion::Cancelled;
  for (const auto& report : reports_) {
    const bool updated =
        report.state == EntryReport::State::Downloaded || report.state == EntryReport::State::FromSharedFolder;
    if (!updated || report.notPassed) return RunConclusion::DoneWithErrors;
  }
  return ports_.errors.anyCollected() ? RunConclusion::DoneWithErrors : RunConclusion::Done;
}

// The end of every run: what became of each file, the closing line, the time to read
// them, then the updater's own swap, the filter running again and the errors' box.
void UpdateRun::finish(RunConclusion conclusion) {
  if (conclusion != RunConclusion::NotPerformed) {
    for (std::size_t i = 0; i < reports_.size(); ++i) {
      auto report = reports_[i];
      if (cancelled_ && report.state == EntryReport::State::NotReached)
        report = {EntryReport::State::Failed, {Failure::Kind::Cancelled, 0, {}, {}, 0, 0}, {}};
      list_.addLine(entryLine(list_.texts(), table_.entries[i].fileName, report));
    }
  }
  list_.addLine(conclusionLine(list_.texts(), conclusion));
  Pausa(5, ports_.steadyClock, ports_.waiter);  // time to read the list
  if (selfUpdatePlaced_) {
    trapped("Avvia_Aggiornamento", [&] {
      for (const auto& entry : table_.entries) {
        if (!isUpdaterEntry(entry)) continue;
        const auto folder = folderPart(entry.ClientPath);
        const auto script = folder + kScriptFileName;
        SystemFailure failure;
        auto writer = ports_.files.create(script, failure);
        if (!writer) check(failure, script);
        writer->write(selfUpdateScript());
        check(writer->close(), script);
        check(ports_.launcher.startScript(script, folder.substr(0, folder.size() - 1)), script);
        break;
      }
    });
  }
  trapped("Avvia_Aggiornamento", [&] {
    const auto program = filterProgram(table_, updaterFolder_);
    check(restartFilter(table_, updaterFolder_, ports_.files, ports_.launcher), program);
  });
  ports_.errors.showCollected();
}

bool UpdateRun::Leggi_Manifesto() {
  const auto failure = trapped("Leggi_Manifesto", [&] {
    const auto url = manifestUrlBeside(table_.entries.front().RemotePath);
    const auto installed = ports_.files.programVersion(filterProgram(table_, updaterFolder_));
    const auto judge = [&](const std::string& bytes, const std::string& where, const std::string& folder) {
      auto result = acceptManifest(bytes, ports_.crypto, installed);
      if (auto* manifest = std::get_if<Manifest>(&result)) return takeManifest(std::move(*manifest), bytes, folder);
      Failure problem{Failure::Kind::ManifestNotValid, 0, {}, where, 0, 0};
      switch (std::get<ManifestProblem>(result)) {
        case ManifestProblem::NotSigned: problem.kind = Failure::Kind::ManifestNotSigned; break;
        case ManifestProblem::Older: {
          problem.kind = Failure::Kind::ManifestOlder;
          const auto offered = parseManifest(bytes);
          problem.text = versionText(offered->version) + " < " + versionText(*installed);
          break;
        }
        default: break;
      }
      throw RunError{problem};
    };
    Failure fetchFailure;
    if (const auto bytes = fetchManifest(url, fetchFailure)) return judge(*bytes, url, {});
    if (fetchFailure.kind == Failure::Kind::Cancelled) throw RunError{fetchFailure};
    // The web cannot give it: the copy another computer passed to the shared folder will.
    const auto webError = errorInfoOf(fetchFailure);
    std::string missing = std::to_string(webError.number) + " " + webError.description;
    if (const auto folder = sharedFolderOf(table_); !folder.empty()) {
      const auto path = folder + kManifestFileName;
      std::string bytes;
      const auto read = ports_.files.read(path, [&](std::string_view piece) {
        bytes.append(piece);
        return bytes.size() <= kMaxManifestBytes;
      });
      if (!read) return judge(bytes, path, folder);
      missing += "; " + std::to_string(read->code) + " " + read->text + " (" + path + ")";
    }
    throw RunError{{Failure::Kind::ManifestMissing, 0, missing, {}, 0, 0}};
  });
  if (manifest_) return true;
  // The reason is in the log and the box; the list says what it means for the run.
  if (failure && failure->kind != Failure::Kind::Cancelled)
    list_.addLine(manifestProblemLine(list_.texts(), *failure));
  return false;
}

void UpdateRun::takeManifest(Manifest manifest, std::string bytes, const std::string& folder) {
  list_.addLine(manifestVerifiedLine(list_.texts(), versionText(manifest.version)));
  manifest_ = std::move(manifest);
  manifestBytes_ = std::move(bytes);
  manifestFolder_ = folder;
}

// The manifest over the web, like a download (the dial-up line handled around it); the
// reason when it cannot be had.
std::optional<std::string> UpdateRun::fetchManifest(const std::string& url, Failure& failure) {
  std::string bytes;
  bool enumerated = false;
  // Not reported here: the shared folder may still have it.
  const auto failed = attempt([&] {
    dialUpName_.clear();
    noteDialUpLine();
    enumerated = true;
    fetch(url, [&](std::string_view piece) { return bytes.append(piece), true; }, kMaxManifestBytes);
    ports_.http.cancel();
    hangUpDialledLine();
  });
  if (!failed) return bytes;
  ports_.http.cancel();
  if (enumerated) trapped("Leggi_Manifesto", [&] { hangUpDialledLine(); });
  failure = *failed;
  return std::nullopt;
}

// One GET under the time limit and Cancel; the body goes to sink, at most largest bytes.
void UpdateRun::fetch(const std::string& url, const std::function<bool(std::string_view)>& sink,
                      std::uint64_t largest) {
  timedOut_ = false;
  if (cancelled_) throw RunError{{Failure::Kind::Cancelled, 0, {}, url, 0, 0}};
  struct Silenced {  // no ring from here on, however the transfer ends
    Alarm& alarm;
    ~Silenced() { alarm.clear(); }
  };
  http::FetchResult result;
  Transfer transfer(*this, sink, largest);
  {
    Silenced silenced{ports_.alarm};
    result = ports_.http.get(url, transfer);
  }
  if (result.kind == http::FetchResult::Kind::Complete && !transfer.tooLarge()) return;
  if (cancelled_) throw RunError{{Failure::Kind::Cancelled, 0, {}, url, 0, 0}};
  if (timedOut_)
    throw RunError{{Failure::Kind::TimeLimit, static_cast<long>(transfer.limit().count()), {}, url,
                    transfer.received(), 0}};
  if (transfer.tooLarge())
    throw RunError{{Failure::Kind::Mismatch, 0, "more than the " + std::to_string(largest) + " bytes it may have",
                    url, 0, 0}};
  throw RunError{failureOf(result, url)};
}

bool UpdateRun::Controllo_Server(int NumPgm) {
  bool updated = false;
  const auto& entry = table_.entries.at(static_cast<std::size_t>(NumPgm - 1));
  const auto proof = downloadName(entry.ClientPath);
  const auto failure = trapped("Controllo_Server", [&] {
    auto& files = ports_.files;
    if (!manifest_ || !files.exists(entry.ClientPath) || !files.exists(entry.ServerPath)) return;
    if (stampOf(files, entry.ClientPath) >= stampOf(files, entry.ServerPath)) return;
    // Newer, but taken only once a local copy of it has proven to be the signed file: the
    // shared folder is writable by others.
    check(files.copy(entry.ServerPath, proof), proof);
    Measure measure{0, ports_.crypto.start()};
    check(files.read(proof, [&](std::string_view piece) { return measure.add(piece), true; }), proof);
    const auto digest = measure.sha->finish();
    if (checkFile(*manifest_, entry.fileName, measure.size, digest) != FileCheck::Matches) {
      files.remove(proof);
      list_.addLine(sharedCopyRefusedLine(list_.texts(), entry.fileName));
      return;
    }
    check(files.copy(entry.ClientPath, backupName(entry.ClientPath)), entry.ClientPath);
    check(files.replace(proof, entry.ClientPath), entry.ClientPath);
    list_.addLine(kUpdatedFromServer);
    if (isUpdaterEntry(entry)) selfUpdatePlaced_ = true;
    updated = true;
  });
  if (failure) ports_.files.remove(proof);
  if (updated) reportOf(NumPgm).state = EntryReport::State::FromSharedFolder;
  return updated;
}

bool UpdateRun::Aggiorna_Da_Internet(int NumPgm) {
  const auto& entry = table_.entries.at(static_cast<std::size_t>(NumPgm - 1));
  auto& report = reportOf(NumPgm);
  bool enumerated = false;
  bool replaced = false;
  const auto failure = trapped("Aggiorna_Da_Internet", [&] {
    dialUpName_.clear();
    noteDialUpLine();
    enumerated = true;
    download(entry);
    replaced = true;
    ports_.http.cancel();
    Pausa(1, ports_.steadyClock, ports_.waiter);
    hangUpDialledLine();
    Pausa(1, ports_.steadyClock, ports_.waiter);
  });
  if (failure) {
    ports_.http.cancel();
    // A line the download dialled is hung up even when the download failed: left up,
    // it would stay connected (and charged) until somebody noticed.
    if (enumerated && !replaced) trapped("Aggiorna_Da_Internet", [&] { hangUpDialledLine(); });
  }
  // A failure after the file was replaced (the hang-up) is reported, but the file is new.
  if (replaced) {
    report.state = EntryReport::State::Downloaded;
    return true;
  }
  report = {EntryReport::State::Failed, *failure, {}};
  return false;
}

// Received beside the target, measured as it comes, and moved over the target only when
// it is the file the manifest describes.
void UpdateRun::download(const Entry& entry) {
  const auto* line = manifest_ ? manifest_->find(entry.fileName) : nullptr;
  if (line == nullptr) throw RunError{{Failure::Kind::NotInManifest, 0, {}, entry.fileName, 0, 0}};
  const auto partial = downloadName(entry.ClientPath);
  SystemFailure failure;
  auto writer = ports_.files.create(partial, failure);
  if (!writer) check(failure, partial);
  Measure measure{0, ports_.crypto.start()};
  ports_.view.progress(0, std::nullopt);  // the bar starts again for each download
  try {
    fetch(entry.RemotePath, [&](std::string_view piece) { return writer->write(piece) && (measure.add(piece), true); },
          line->size);
  } catch (const RunError&) {
    const auto closed = writer->close();
    ports_.files.remove(partial);
    check(closed, partial);  // a write that failed is the reason, not the ended transfer
    throw;
  }
  const auto closed = writer->close();
  if (closed) ports_.files.remove(partial);
  check(closed, partial);
  const auto digest = measure.sha->finish();
  if (checkFile(*manifest_, entry.fileName, measure.size, digest) != FileCheck::Matches) {
    ports_.files.remove(partial);
    throw RunError{mismatchOf(*line, measure.size, digest, entry.RemotePath)};
  }
  const auto moved = ports_.files.replace(partial, entry.ClientPath);
  if (moved) ports_.files.remove(partial);
  check(moved, entry.ClientPath);
  if (isUpdaterEntry(entry)) selfUpdatePlaced_ = true;
}

// The shared folder receives only what was proven here.
void UpdateRun::passToSharedFolder(const Entry& entry, EntryReport& report) {
  if (samePath(folderPart(entry.ServerPath), folderPart(entry.ClientPath))) return;
  try {
    if (ports_.files.exists(entry.ServerPath))
      check(ports_.files.copy(entry.ServerPath, backupName(entry.ServerPath)), entry.ServerPath);
    check(ports_.files.copy(entry.ClientPath, entry.ServerPath), entry.ServerPath);
    sharedFoldersFed_.insert(folderPart(entry.ServerPath));
  } catch (const RunError& error) {
    report.notPassed = error.failure;
    throw;  // a failed copy ends the run
  }
}

// The manifest follows the files, so the other computers can prove them in turn.
void UpdateRun::passManifestToSharedFolders() {
  if (!manifest_) return;
  for (const auto& folder : sharedFoldersFed_) {
    if (samePath(folder, manifestFolder_)) continue;
    const auto path = folder + kManifestFileName;
    const auto fresh = downloadName(path);
    SystemFailure failure;
    auto writer = ports_.files.create(fresh, failure);
    if (!writer) check(failure, fresh);
    writer->write(manifestBytes_);
    const auto closed = writer->close();
    if (closed) ports_.files.remove(fresh);
    check(closed, fresh);
    const auto moved = ports_.files.replace(fresh, path);
    if (moved) ports_.files.remove(fresh);
    check(moved, path);
  }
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
