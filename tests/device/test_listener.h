#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/capture_session.h"

namespace nivarel::test {

// Keeps every message and the download's calls; a download's end can be waited for.
class TestListener final : public CaptureListener {
 public:
  struct Shown {
    MessageId id;
    std::string note;
  };

  bool answerWorkerMessagesAtOnce = true;
  // Runs on the worker before OnWorkerMessage returns, as a box closed at once would.
  std::function<void()> closeBoxAtOnce;

  void ShowMessage(MessageId id, std::string_view note) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({id, std::string(note)});
  }
  bool OnWorkerMessage(MessageId id) override {
    {
      std::lock_guard lock(mutex_);
      workerMessages_.push_back(id);
      changed_.notify_all();
    }
    if (closeBoxAtOnce) closeBoxAtOnce();
    return answerWorkerMessagesAtOnce;
  }
  // Runs on the worker after each progress call has been kept.
  std::function<void(std::uint32_t frames)> onProgress;

  void OnCaptureProgress(std::uint64_t, std::uint32_t frames) override {
    {
      std::lock_guard lock(mutex_);
      progress_.push_back(frames);
    }
    if (onProgress) onProgress(frames);
  }
  void OnCaptureDone(std::uint64_t transfer) override {
    std::lock_guard lock(mutex_);
    ++done_;
    doneTransfer_ = transfer;
    changed_.notify_all();
  }
  void OnDeletingShown(bool shown) override {
    std::lock_guard lock(mutex_);
    deleting_.push_back(shown);
  }

  void WaitForDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ > 0; });
  }
  bool WaitForDone(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return done_ > 0; });
  }
  void WaitForWorkerMessage() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !workerMessages_.empty(); });
  }

  std::vector<MessageId> MessageIds() const {
    std::lock_guard lock(mutex_);
    std::vector<MessageId> ids;
    for (const Shown& s : shown_) ids.push_back(s.id);
    return ids;
  }
  std::vector<Shown> Messages() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<MessageId> WorkerMessages() const {
    std::lock_guard lock(mutex_);
    return workerMessages_;
  }
  std::vector<std::uint32_t> Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  int DoneCount() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  std::uint64_t DoneTransfer() const {
    std::lock_guard lock(mutex_);
    return doneTransfer_;
  }
  std::vector<bool> Deleting() const {
    std::lock_guard lock(mutex_);
    return deleting_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shown> shown_;
  std::vector<MessageId> workerMessages_;
  std::vector<std::uint32_t> progress_;
  std::vector<bool> deleting_;
  int done_ = 0;
  std::uint64_t doneTransfer_ = 0;
};

}  // namespace nivarel::test
