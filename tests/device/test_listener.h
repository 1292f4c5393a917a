#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/capture_session.h"

namespace nivarel::test {

// Keeps every message and result of a capture; results and messages can be waited for. Boxes
// are closed at once unless the test closes them itself (answerAtOnce = false).
class TestListener final : public CaptureListener {
 public:
  struct Shown {
    MessageId id;
    std::string note;
    std::uint64_t ticket;
  };

  bool answerAtOnce = true;
  // Run on the sender's thread after each message / progress call has been kept.
  std::function<void(const Shown&)> onMessage;
  std::function<void(std::uint32_t frames)> onProgress;

  bool OnMessage(std::uint64_t ticket, MessageId id, std::string_view note) override {
    const Shown shown{id, std::string(note), ticket};
    {
      std::lock_guard lock(mutex_);
      shown_.push_back(shown);
      changed_.notify_all();
    }
    if (onMessage) onMessage(shown);
    return answerAtOnce;
  }
  void OnProgress(std::uint32_t frames) override {
    {
      std::lock_guard lock(mutex_);
      progress_.push_back(frames);
      changed_.notify_all();
    }
    if (onProgress) onProgress(frames);
  }
  void OnDeletingShown(bool shown) override {
    std::lock_guard lock(mutex_);
    deleting_.push_back(shown);
    changed_.notify_all();
  }
  void OnFinished(const OperationResult& result) override {
    std::lock_guard lock(mutex_);
    results_.push_back(result);
    operations_.push_back(result.operation);
    changed_.notify_all();
  }

  // The first result of `operation` not taken yet, once it has come; it is taken.
  OperationResult WaitFor(DeviceOperation operation) {
    std::unique_lock lock(mutex_);
    const auto found = [&] {
      return std::find_if(results_.begin(), results_.end(),
                          [&](const OperationResult& r) { return r.operation == operation; });
    };
    changed_.wait(lock, [&] { return found() != results_.end(); });
    const auto at = found();
    OperationResult result = *at;
    results_.erase(at);
    return result;
  }
  void WaitForMessages(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return shown_.size() >= count; });
  }
  void WaitForProgress(std::uint32_t frames) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !progress_.empty() && progress_.back() >= frames; });
  }
  void WaitForDeleting() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !deleting_.empty(); });
  }

  std::vector<MessageId> MessageIds() const {
    std::lock_guard lock(mutex_);
    std::vector<MessageId> ids;
    for (const Shown& s : shown_) ids.push_back(s.id);
    return ids;
  }
  // For messages sent from two threads, whose order is not fixed.
  std::vector<MessageId> MessageIdsSorted() const {
    std::vector<MessageId> ids = MessageIds();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<Shown> Messages() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<std::uint32_t> Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  std::vector<bool> Deleting() const {
    std::lock_guard lock(mutex_);
    return deleting_;
  }
  std::vector<DeviceOperation> Operations() const {
    std::lock_guard lock(mutex_);
    return operations_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Shown> shown_;
  std::vector<std::uint32_t> progress_;
  std::vector<bool> deleting_;
  std::vector<OperationResult> results_;
  std::vector<DeviceOperation> operations_;
};

}  // namespace nivarel::test
