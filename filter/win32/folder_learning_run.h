#pragma once
// Learning from a folder on a thread of its own, so that the window that started it keeps
// answering: each line of progress and the end are posted to a window, which takes them
// from here. The window may close and open again meanwhile (a closed one is told
// nothing). Destroying the run waits for its end: what it learns is written whole or not
// at all, so the program's end never cuts a write short.
#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vorna::win32 {

class FolderLearningRun {
 public:
  // Runs on the thread: hands each line of progress to `line`, returns the summary.
  using Learning = std::function<std::string(const std::function<void(const std::string&)>& line)>;
  struct Messages {
    UINT progress, ended;  // posted to the window for a new line and at the end
  };

  FolderLearningRun(Learning learn, std::string startText, HWND window, Messages messages);
  ~FolderLearningRun();
  FolderLearningRun(const FolderLearningRun&) = delete;
  FolderLearningRun& operator=(const FolderLearningRun&) = delete;

  void postTo(HWND window);  // null: nobody to tell
  bool ended() const;
  std::string progress() const;  // the start text until the first line
  std::string summary() const;   // once ended

 private:
  struct Shared {
    mutable std::mutex mutex;
    HWND window;
    Messages messages;
    std::string progress, summary;
    bool ended = false;
  };
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};

}  // namespace vorna::win32
