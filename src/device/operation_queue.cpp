#include "device/operation_queue.h"

namespace nivarel {

OperationQueue::OperationQueue() : m_thread([this] { Run(); }) {}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_bQuit = true;
  }
  m_posted.notify_all();
  m_thread.join();
}

void OperationQueue::Post(std::function<void()> operation) {
  {
    std::lock_guard lock(m_mutex);
    m_operations.push_back(std::move(operation));
  }
  m_posted.notify_all();
}

void OperationQueue::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_posted.wait(lock, [this] { return m_bQuit || !m_operations.empty(); });
    if (m_operations.empty()) return;
    std::function<void()> operation = std::move(m_operations.front());
    m_operations.pop_front();
    lock.unlock();
    operation();
    lock.lock();
  }
}

}  // namespace nivarel
