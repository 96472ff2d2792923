#pragma once
// frm_Narvel: the updater's one window. It draws what the run reports and runs the run
// on a worker thread of its own, so the window answers while files are copied and
// downloaded. The worker reaches the window only through messages: a list line or an
// error box is sent (the worker waits until it is shown, as the run expects), progress
// and the run's end are posted. Cancel reaches the run from this thread through
// UpdateRun::cancel, which only sets a flag and ends the transfer in progress.
#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/win32/dialog_window.h"
#include "core/crypto.h"
#include "core/entry_table.h"
#include "core/texts.h"
#include "core/update_run.h"

namespace vorna::narvel::win32 {

struct NarvelSetup {
  EntryTable table;
  std::string folder;  // the program's folder, no backslash at its end
  Texts texts{Language::English};  // in the language chosen at start
  ProgramVersion version;
  std::shared_ptr<const ReleaseCrypto> crypto;  // the maker's key built in
  DownloadLimit downloadLimit;
};

class NarvelWindow final : public vorna::win32::DialogWindow {
 public:
  explicit NarvelWindow(NarvelSetup setup);
  ~NarvelWindow() override;

  // Creates and shows the window; false when it cannot be created.
  bool show();

 private:
  class RunSide;
  void onInit() override;
  void onCommand(int id, int code) override;
  // The close button, Alt+F4 and Escape: refused while a run is in progress.
  void onClose() override;
  void onDestroy() override { PostQuitMessage(0); }
  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void load();
  void startUpdate();
  void cancelRun();
  void onRunEnded();
  void addLine(const std::wstring& line);
  void showProgress(std::uint64_t received, std::optional<std::uint64_t> length);
  void showError(const std::wstring& text);
  void setRunning(bool running);

  NarvelSetup setup_;
  HFONT titleFont_ = nullptr;
  int widestLine_ = 0;
  std::atomic<bool> running_{false};
  std::unique_ptr<RunSide> run_;
  std::thread worker_;
};

}  // namespace vorna::narvel::win32
