#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>

#include "store/messages.h"

namespace nivarel {

// Where the boxes of a capture appear.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box of message `ticket`: the message's text followed by `note`. True when nothing
  // will answer it (standard error); false when MessageGate::Answer(ticket) follows once the
  // user has closed the box.
  virtual bool OnMessage(std::uint64_t ticket, MessageId id, std::string_view note) = 0;
};

// Messages shown from the device thread and the download workers. A message blocks its sender
// until the user closes its box, so a second message of the same sender never overtakes the
// first; each answer releases only the sender of its own message. A sender also goes on when
// its release flag (a stop or a cancel) is raised; a message whose release flag is already up is
// not shown at all.
class MessageGate {
 public:
  explicit MessageGate(MessageBoxes& boxes) : m_boxes(boxes) {}

  void ShowAndWait(MessageId id, std::string_view note, const std::atomic<bool>& release);
  // Shown without waiting: the sender goes on while the box is open.
  void Show(MessageId id, std::string_view note, const std::atomic<bool>& release);
  // The box of `ticket` was closed. Unknown and repeated answers are ignored.
  void Answer(std::uint64_t ticket);
  // A release flag was raised: every waiting sender looks at its flag again.
  void Wake();

 private:
  MessageBoxes& m_boxes;
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::uint64_t m_nNextTicket = 0;
  std::set<std::uint64_t> m_open;  // shown and waited for, not answered yet
};

}  // namespace nivarel
