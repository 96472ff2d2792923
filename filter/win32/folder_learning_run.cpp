/*
 * Runs the learning function on a worker thread; progress, summary, end flag and target window
 * live in a Shared block under one mutex, which the worker also owns through its own shared_ptr.
 * Each line and the end are stored first, then announced with PostMessageW only while a window is
 * set.
 */
#include "win32/folder_learning_run.h"

namespace vorna::win32 {

FolderLearningRun::FolderLearningRun(Learning learn, std::string startText, HWND window, Messages messages)
    : shared_(std::make_shared<Shared>()) {
  shared_->window = window;
  shared_->messages = messages;
  shared_->progress = std::move(startText);
  worker_ = std::thread([shared = shared_, learn = std::move(learn)] {
    auto summary = learn([&shared](const std::string& line) {
      const std::lock_guard<std::mutex> lock(shared->mutex);
      shared->progress = line;
      // Posted under the lock, so postTo(nullptr) returning guarantees no later post.
      if (shared->window != nullptr) PostMessageW(shared->window, shared->messages.progress, 0, 0);
    });
    const std::lock_guard<std::mutex> lock(shared->mutex);
    shared->summary = std::move(summary);
    shared->ended = true;
    if (shared->window != nullptr) PostMessageW(shared->window, shared->messages.ended, 0, 0);
  });
}

FolderLearningRun::~FolderLearningRun() {
  // Clearing the window first stops posts to a window that may be gone; join then waits for the
  // learning to finish.
  postTo(nullptr);
  worker_.join();
}

void FolderLearningRun::postTo(HWND window) {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->window = window;
}

bool FolderLearningRun::ended() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->ended;
}

std::string FolderLearningRun::progress() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->progress;
}

std::string FolderLearningRun::summary() const {
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->summary;
}

}  // namespace vorna::win32
