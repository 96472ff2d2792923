#pragma once
// The update run: for each entry a newer copy from the shared folder, else a download
// that then goes to the shared folder; at the end the self-update script or the restart
// of the first entry's program.
#include <string>

#include "clock/steady_clock.h"
#include "core/entry_table.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/operations_list.h"
#include "core/ports.h"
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
};

enum class RunEnd {
  EndProgram,  // the script or the first entry's program has been started
  Stopped,     // an error ended the run; the window stays open
};

// "yyyymmddhhnnss": compared as text, two stamps compare as times.
std::string fileStamp(const clock::LocalTime& t);
std::string backupName(const std::string& path);
// Where a download is received before it replaces its target: beside it, so the move
// over the target stays on one volume.
std::string downloadName(const std::string& path);

class UpdateRun {
 public:
  UpdateRun(const EntryTable& table, std::string updaterFolder, OperationsList& list, RunPorts ports)
      : table_(table), updaterFolder_(std::move(updaterFolder)), list_(list), ports_(ports) {}

  RunEnd Avvia_Aggiornamento();
  // True when entry NumPgm (1-based) was brought up to date from the shared folder.
  bool Controllo_Server(int NumPgm);
  // True when entry NumPgm's file now holds the downloaded copy.
  bool Aggiorna_Da_Internet(int NumPgm);
  void noteDialUpLine();
  void hangUpDialledLine();

  const std::string& dialUpName() const { return dialUpName_; }

 private:
  void passToSharedFolder(const Entry& entry);
  void download(const std::string& url, const std::string& target);
  RunEnd finish();
  void report(const Failure& failure, const char* routine);
  template <typename Step>
  bool trapped(const char* routine, Step step);

  const EntryTable& table_;
  std::string updaterFolder_;
  OperationsList& list_;
  RunPorts ports_;
  std::string dialUpName_;
};

}  // namespace vorna::narvel
