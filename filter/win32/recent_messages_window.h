#pragma once
// The recent messages: every judged message in a list (newest first, sorted by a click
// on a column), a box to find a sender or subject, "Spam" and "Not spam" acting on the
// selected rows, learning from a folder (on a thread of its own, its progress shown), the outcome of the last action and what the
// classifier has learned. Modeless and resizable; it remembers its size in VORNA.INI
// ([RecentMessages] Width, Height) and follows the history while open: the program calls
// recorded() on this thread for each message the recorder wrote. The presenter decides
// everything (history/recent_messages.h); this view forwards events and draws.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/recent_messages.h"
#include "profile/profile_store.h"
#include "settings/program_files.h"
#include "common/win32/dialog_window.h"
#include "win32/folder_learning_run.h"
#include "win32/list_grid.h"
#include "win32/message_box_dialogs.h"

namespace vorna::win32 {

class RecentMessagesWindow final : public DialogWindow {
 public:
  // Makes the presenter of one opening; its boxes are shown through the given dialogs.
  using PresenterFactory = std::function<std::unique_ptr<history::RecentMessages>(Dialogs&)>;
  // Learns the messages under a folder as `learn` does, on the learning thread: each line
  // of progress to `line`; returns the summary lines.
  using FolderLearning = std::function<std::string(const std::string& folder, classifier::Kind kind,
                                                   const std::function<void(const std::string&)>& line)>;

  RecentMessagesWindow(PresenterFactory makePresenter, FolderLearning learnFolder, profile::ProfileStore& store,
                       settings::ProgramFolder folder)
      : makePresenter_(std::move(makePresenter)),
        learnFolder_(std::move(learnFolder)),
        store_(store),
        folder_(std::move(folder)) {}

  // Opens the window, or brings the open one forward.
  void open(HWND owner);
  // A message was recorded: the rows are read again (the selection kept).
  void recorded();

 private:
  void onInit() override;
  void onCommand(int id, int code) override;
  void onNotify(const NMHDR& header) override;
  bool onSize(int width, int height) override;
  bool onOwnMessage(UINT message) override;
  void onClose() override;
  void onDestroy() override;

  void setCaptions();
  void showRows(const std::vector<history::EntryId>& selected);
  std::vector<history::EntryId> selectedIds() const;
  void mark(classifier::Kind kind);
  void learnFromFolder();
  void showLearningEnd();
  std::optional<std::string> askForFolder();
  void restoreSize();
  void saveSize();

  PresenterFactory makePresenter_;
  FolderLearning learnFolder_;
  profile::ProfileStore& store_;
  settings::ProgramFolder folder_;
  std::unique_ptr<MessageBoxDialogs> boxes_;
  std::unique_ptr<history::RecentMessages> presenter_;
  std::optional<ListGrid> grid_;
  bool drawing_ = false;
  std::unique_ptr<FolderLearningRun> learning_;  // outlives the window's closing
};

}  // namespace vorna::win32
