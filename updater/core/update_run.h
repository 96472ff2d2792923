#pragma once
// The update run. The release's signed manifest comes first (beside entry 01's file on
// the web, or, when the web cannot be reached, in the shared folder); then for each entry
// a newer copy from the shared folder, else a download that then goes to the shared
// folder. A file replaces a local one only when its size and SHA-256 are the manifest's.
// At the end: one line per entry and a closing line, the self-update script when the
// updater's own new copy is in place, the filter started again when it does not run, and
// the run's errors in one box.
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clock/steady_clock.h"
#include "core/crypto.h"
#include "core/entry_table.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/manifest.h"
#include "core/operations_list.h"
#include "core/ports.h"
#include "core/run_report.h"
#include "http/http_client.h"

namespace vorna::narvel {

struct RunPorts {
  UpdateFiles& files;
  http::HttpClient& http;
  DialUp& dialUp;
  Launcher& launcher;
  RunView& view;
  ErrorReporter& errors;
  const clock::SteadyClock& steadyClock;
  Waiter& waiter;
  const ReleaseCrypto& crypto;
  Alarm& alarm;
};

// How long one download may take before its request is closed: a base, plus the length
// the server announces at the slowest rate a working line gives.
struct DownloadLimit {
  std::chrono::seconds base{60};
  std::uint64_t bytesPerSecond = 10 * 1024;
  std::chrono::seconds forLength(const std::optional<std::uint64_t>& length) const;
};

// "yyyymmddhhnnss": compared as text, two stamps compare as times.
std::string fileStamp(const clock::LocalTime& t);
std::string backupName(const std::string& path);
// Where a download or a shared copy is received and proven before it replaces its
// target: beside it, so the move over the target stays on one volume.
std::string downloadName(const std::string& path);
// The manifest's URL: beside the file the URL names.
std::string manifestUrlBeside(const std::string& url);

class UpdateRun {
 public:
  UpdateRun(const EntryTable& table, std::string updaterFolder, OperationsList& list, RunPorts ports,
            DownloadLimit limit = {});

  // The whole run, always to its end; the program ends after it.
  void Avvia_Aggiornamento();
  // True when entry NumPgm (1-based) was brought up to date from the shared folder.
  bool Controllo_Server(int NumPgm);
  // True when entry NumPgm's file now holds the downloaded copy.
  bool Aggiorna_Da_Internet(int NumPgm);
  void noteDialUpLine();
  void hangUpDialledLine();

  // From another thread (the window's Cancel): the transfer in progress ends and no
  // further entry is begun; the files already replaced stay.
  void cancel();

  const std::string& dialUpName() const { return dialUpName_; }
  const std::vector<EntryReport>& reports() const { return reports_; }

 private:
  class Transfer;

  bool Leggi_Manifesto();
  EntryReport& reportOf(int NumPgm);
  std::optional<std::string> fetchManifest(const std::string& url, Failure& failure);
  void takeManifest(Manifest manifest, std::string bytes, const std::string& source);
  void download(const Entry& entry);
  void fetch(const std::string& url, const std::function<bool(std::string_view)>& sink, std::uint64_t largest);
  void passToSharedFolder(const Entry& entry, EntryReport& report);
  void passManifestToSharedFolders();
  void finish(RunConclusion conclusion);
  RunConclusion conclusion() const;
  void report(const Failure& failure, const char* routine);
  template <typename Step>
  std::optional<Failure> trapped(const char* routine, Step step);

  const EntryTable& table_;
  std::string updaterFolder_;
  OperationsList& list_;
  RunPorts ports_;
  DownloadLimit limit_;
  std::string dialUpName_;
  std::vector<EntryReport> reports_;
  std::optional<Manifest> manifest_;
  std::string manifestBytes_;
  std::string manifestFolder_;  // the shared folder it came from; empty: the web
  std::set<std::string> sharedFoldersFed_;
  bool selfUpdatePlaced_ = false;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> timedOut_{false};
};

}  // namespace vorna::narvel
