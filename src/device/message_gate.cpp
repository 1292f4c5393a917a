#include "device/message_gate.h"

namespace nivarel {

void MessageGate::ShowAndWait(MessageId id, std::string_view note,
                              const std::atomic<bool>& release) {
  if (release.load()) return;
  std::unique_lock lock(m_mutex);
  // Open before the box is shown: the user may close it before this sender waits.
  const std::uint64_t ticket = ++m_nNextTicket;
  m_open.insert(ticket);
  lock.unlock();
  const bool answered = m_boxes.OnMessage(ticket, id, note);
  lock.lock();
  if (answered) m_open.erase(ticket);
  m_answered.wait(lock, [&] { return !m_open.contains(ticket) || release.load(); });
  m_open.erase(ticket);
}

void MessageGate::Show(MessageId id, std::string_view note, const std::atomic<bool>& release) {
  if (release.load()) return;
  std::unique_lock lock(m_mutex);
  const std::uint64_t ticket = ++m_nNextTicket;
  lock.unlock();
  m_boxes.OnMessage(ticket, id, note);
}

void MessageGate::Answer(std::uint64_t ticket) {
  {
    std::lock_guard lock(m_mutex);
    m_open.erase(ticket);
  }
  m_answered.notify_all();
}

void MessageGate::Wake() {
  { std::lock_guard lock(m_mutex); }
  m_answered.notify_all();
}

}  // namespace nivarel
