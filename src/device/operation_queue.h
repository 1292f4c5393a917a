#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace nivarel {

// One thread that runs the operations posted to it, one after the other, in the order posted.
class OperationQueue {
 public:
  OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;
  // Runs what is still queued, then ends the thread.
  ~OperationQueue();

  void Post(std::function<void()> operation);
  bool OnQueueThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

 private:
  void Run();

  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<std::function<void()>> m_operations;
  bool m_bQuit = false;
  std::thread m_thread;
};

}  // namespace nivarel
