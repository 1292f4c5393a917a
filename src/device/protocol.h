#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "device/clock.h"
#include "device/device_link.h"
#include "device/frames.h"
#include "store/messages.h"
#include "store/recording_store.h"

namespace nivarel {

// Shows a message the viewer puts in a message box: the message's text followed by `note`.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(MessageId id, std::string_view note = {}) = 0;
};

enum class RequestResult { kWritten = 0, kWriteFailed = 1, kNotConnected = 2 };

inline std::uint32_t TotalFrames(const DataInfoCounts& c) {
  return std::uint32_t{c.a} + c.b + c.c;
}

// The oximeter's exchanges over whichever link is selected: send, wait, collect, check.
// Every wait goes through the clock.
class DeviceProtocol {
 public:
  // `cancel`, when given, cuts short the wait for a delete's acknowledgement.
  DeviceProtocol(DeviceLink& link, Clock& clock, RecordingStore& store, MessageSink& messages,
                 const std::atomic<bool>* cancel = nullptr)
      : m_link(link), m_clock(clock), m_store(store), m_messages(messages), m_pCancel(cancel) {}

  // Data rate from the last version reply that passed the sync, type and status checks.
  std::atomic<std::uint32_t> g_nDataBaudRate{0};

  bool SendCommand(std::uint8_t code, std::uint8_t p1, std::uint8_t p2);
  bool SendFrame(const CommandFrame& frame);
  // One short reply, up to six attempts 10 ms apart; the number of bytes gathered (at most 38).
  std::size_t CollectReply(ShortReply& reply);

  bool QueryVersion();
  // nullopt when the exchange failed; the caller then runs the stop procedure.
  std::optional<DataInfoCounts> QueryDataInfo();
  RequestResult RequestFrame(std::uint16_t index);
  // Requests a frame again after a silence; a failed serial write is shown through `messages`.
  void ResendFrameRequest(std::uint16_t index, MessageSink& messages);
  // Serial port: the stop frame twice, `pause` 500 ms apart; the device hears the second only
  // after that pause, so the caller gives a clock that no cancel cuts short.
  void SendStop(Clock& pause);
  void DrainInput();

  bool SendDelete(int id, int dataType);
  bool WaitDeleteAck();
  // Both set-clock commands; shows "Set Date and Time Succeed !" on success.
  bool SetClock(std::uint32_t clockWord);

  Clock& clock() { return m_clock; }
  DeviceLink& link() { return m_link; }

 private:
  bool ConnectedForWrite();
  std::size_t ReadAttempt(ShortReply& reply, std::size_t gathered);

  DeviceLink& m_link;
  Clock& m_clock;
  RecordingStore& m_store;
  MessageSink& m_messages;
  const std::atomic<bool>* m_pCancel;
};

// Short replies start with the sync pair and have the two low bits of the type byte clear.
bool HasReplyHeader(const ShortReply& reply);

}  // namespace nivarel
