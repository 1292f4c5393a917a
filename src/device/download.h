#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/frame_parser.h"
#include "device/message_gate.h"
#include "device/protocol.h"
#include "store/recording_store.h"

namespace nivarel {

// What a download reports. Every call comes from a worker thread and names its transfer: a call
// that is handled after the transfer was stopped must be ignored (DownloadEngine::IsCurrent).
class DownloadListener {
 public:
  virtual ~DownloadListener() = default;
  virtual void OnCaptureProgress(std::uint64_t transfer, std::uint32_t framesReceived) = 0;
  // The transfer has ended (all frames, the device's end status, or an error). The last call.
  virtual void OnCaptureDone(std::uint64_t transfer) = 0;
};

// Download errors of the receiver, by the message each one shows.
enum class ReceiveError {
  kNone = 0,
  kNotConnected = 1,
  kTimeout = 2,
  kReadFailed = 4,
  kOverflow = 5
};

// The two-thread transfer of every data frame into the per-ID buffers: a requester that sends
// one frame request per completed frame, and a receiver that polls the link, parses and
// re-requests after silences. A worker's message waits for its box to close, or for the stop.
// Stopping is cooperative: after Stop() returns, no worker touches the link, the parser or the
// buffers.
class DownloadEngine final : private FrameSink, private MessageSink {
 public:
  DownloadEngine(DeviceProtocol& protocol, RecordingStore& store, DownloadListener& listener,
                 MessageGate& messages);
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;
  ~DownloadEngine() override;

  // Waits 500 ms, then starts the receiver and the requester for frames 0 .. frameCount-1.
  // Returns the new transfer's number.
  std::uint64_t StartTransfer(std::uint32_t frameCount);
  // Ends both workers (also one waiting for a frame or for a message box) and joins them.
  void Stop();
  // Ends `transfer` if it is still current, without waiting for its workers: from here on its
  // calls still on their way are to be ignored. Exactly one caller ends a transfer: true for it.
  bool EndTransfer(std::uint64_t transfer);
  // Ends whichever transfer is current; false when none is.
  bool RequestStop() { return EndTransfer(m_nTransfer.load()); }
  // True while `transfer` is the one started last and has not been ended.
  bool IsCurrent(std::uint64_t transfer) const { return transfer == m_nTransfer.load(); }
  bool IsRunning() const { return m_receiveThread.joinable() || m_requestThread.joinable(); }
  bool StopRequested() const { return m_bStop.load(); }

  void ResetParser() { m_parser.Reset(); }
  std::uint32_t FramesReceived() const { return g_nFramesReceived.load(); }
  std::uint32_t FrameStatus() const { return m_parser.FrameStatus(); }

  std::atomic<std::uint32_t> g_nFramesReceived{0};

 private:
  void ReceiveThreadProc(std::uint32_t total);
  void RequestThreadProc(std::uint32_t count);
  ReceiveError PollOnce(std::vector<std::uint8_t>& bytes, int& idle, int& retries);
  bool TransferEnded() const;

  bool StoreGroup(std::span<const std::uint8_t, kGroupSize> group) override;
  void FrameComplete() override;
  void ShowMessage(MessageId id, std::string_view note) override;

  bool WaitForFrameEvent();

  DeviceProtocol& m_protocol;
  RecordingStore& m_store;
  DownloadListener& m_listener;
  MessageGate& m_messages;
  FrameParser m_parser;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bFrameEvent = false;
  std::atomic<bool> m_bStop{false};
  // The device's end status arrived in a frame that is now complete. The status word is known
  // from the frame's fifth byte on; ending there would lose the rest of that frame.
  std::atomic<bool> m_bDeviceEnded{false};
  // Odd while a transfer is current: StartTransfer and EndTransfer each move it on by one.
  std::atomic<std::uint64_t> m_nTransfer{0};
  std::uint64_t m_nRunningTransfer = 0;  // the number the workers report under
  std::thread m_receiveThread;
  std::thread m_requestThread;
};

MessageId ReceiveErrorMessage(ReceiveError error);

}  // namespace nivarel
