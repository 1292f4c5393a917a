#include "device/download.h"

#include <new>

namespace nivarel {
namespace {

constexpr std::uint32_t kStartDelayMs = 500;
constexpr int kTransferReadMax = static_cast<int>(kAssemblyBufferSize);
constexpr int kTransferReadWait = 50;
constexpr int kSilentPollLimit = 350;  // the 351st silent poll re-requests the frame
constexpr int kRetryLimit = 3;         // the fourth silence ends the transfer

std::uint32_t PollIntervalMs(int deviceType) {
  return GroupsMostSignificantFirst(deviceType) ? 6 : 9;
}

bool IsEndStatus(std::uint32_t status) {
  return status == kStatusDeviceEnd || status == kStatusDeviceAbort;
}

}  // namespace

MessageId ReceiveErrorMessage(ReceiveError error) {
  switch (error) {
    case ReceiveError::kNotConnected:
      return MessageId::kNoConnection;
    case ReceiveError::kTimeout:
      return MessageId::kReadTimeout;
    case ReceiveError::kReadFailed:
      return MessageId::kReadComFailed;
    case ReceiveError::kOverflow:
    case ReceiveError::kNone:
      break;
  }
  return MessageId::kReadOutOfBuffer;
}

DownloadEngine::DownloadEngine(DeviceProtocol& protocol, RecordingStore& store,
                               DownloadListener& listener, MessageGate& messages)
    : m_protocol(protocol),
      m_store(store),
      m_listener(listener),
      m_messages(messages),
      m_parser(*this) {}

DownloadEngine::~DownloadEngine() {
  Stop();
}

std::uint64_t DownloadEngine::StartTransfer(std::uint32_t frameCount) {
  Stop();
  m_protocol.clock().SleepMs(kStartDelayMs);
  {
    std::lock_guard lock(m_mutex);
    m_bStop = false;
    m_bFrameEvent = true;  // the first request goes out at once
  }
  g_nFramesReceived = 0;
  m_bDeviceEnded = false;
  m_nRunningTransfer = ++m_nTransfer;
  m_receiveThread = std::thread([this, frameCount] { ReceiveThreadProc(frameCount); });
  m_requestThread = std::thread([this, frameCount] { RequestThreadProc(frameCount); });
  return m_nRunningTransfer;
}

bool DownloadEngine::EndTransfer(std::uint64_t transfer) {
  if (transfer % 2 == 0 || !m_nTransfer.compare_exchange_strong(transfer, transfer + 1)) {
    return false;
  }
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_messages.Wake();
  return true;
}

void DownloadEngine::Stop() {
  RequestStop();
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_messages.Wake();
  if (m_requestThread.joinable()) m_requestThread.join();
  if (m_receiveThread.joinable()) m_receiveThread.join();
}

void DownloadEngine::ShowMessage(MessageId id, std::string_view note) {
  m_messages.ShowAndWait(id, note, m_bStop);
}

bool DownloadEngine::WaitForFrameEvent() {
  std::unique_lock lock(m_mutex);
  m_wake.wait(lock, [&] { return m_bStop.load() || m_bFrameEvent; });
  m_bFrameEvent = false;
  return !m_bStop.load();
}

void DownloadEngine::RequestThreadProc(std::uint32_t count) {
  MessageId error{};
  bool failed = false;
  std::uint32_t index = 0;
  if (FrameStatus() != kStatusDeviceEnd) {
    while (FrameStatus() != kStatusDeviceAbort && index < count) {
      if (!WaitForFrameEvent()) return;
      const RequestResult result = m_protocol.RequestFrame(static_cast<std::uint16_t>(index));
      if (result != RequestResult::kWritten) {
        failed = true;
        error = result == RequestResult::kWriteFailed ? MessageId::kWriteComFailed
                                                      : MessageId::kNoConnection;
        break;
      }
      ++index;
      if (FrameStatus() == kStatusDeviceEnd) break;
    }
  }
  if (failed) ShowMessage(error, {});
}

bool DownloadEngine::TransferEnded() const {
  return m_bDeviceEnded.load() || StopRequested();
}

void DownloadEngine::ReceiveThreadProc(std::uint32_t total) {
  Clock& clock = m_protocol.clock();
  const std::uint32_t interval = PollIntervalMs(m_store.g_nDeviceType);
  std::uint64_t t = clock.NowMs();
  int idle = 0;
  int retries = 0;
  ReceiveError error = ReceiveError::kNone;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kAssemblyBufferSize);
  while (!TransferEnded() && g_nFramesReceived.load() < total) {
    clock.SleepUntil(t + interval);
    t = clock.NowMs();
    error = PollOnce(bytes, idle, retries);
    if (error != ReceiveError::kNone) break;
  }
  if (StopRequested()) return;
  if (error != ReceiveError::kNone) ShowMessage(ReceiveErrorMessage(error), {});
  if (StopRequested()) return;
  m_listener.OnCaptureProgress(m_nRunningTransfer, total);
  m_listener.OnCaptureDone(m_nRunningTransfer);
}

ReceiveError DownloadEngine::PollOnce(std::vector<std::uint8_t>& bytes, int& idle, int& retries) {
  DeviceLink& link = m_protocol.link();
  if (!link.IsSerial() && !link.LinkIsConnected()) return ReceiveError::kNotConnected;
  bytes.clear();
  const int count = link.LinkRead(bytes, kTransferReadMax, kTransferReadWait);
  if (count < 0 && link.IsSerial()) return ReceiveError::kReadFailed;
  if (count > kTransferReadMax) return ReceiveError::kOverflow;
  if (count > 0) {
    m_parser.Parse(bytes);
    idle = 0;
    return ReceiveError::kNone;
  }
  if (++idle <= kSilentPollLimit) return ReceiveError::kNone;
  // Every frame has an even length, so a stray byte would shift the pair test for all later
  // frames; the frame asked for again must start on a fresh pair.
  m_parser.DropPartialFrame();
  m_protocol.ResendFrameRequest(static_cast<std::uint16_t>(g_nFramesReceived.load()), *this);
  idle = 0;
  return ++retries > kRetryLimit ? ReceiveError::kTimeout : ReceiveError::kNone;
}

bool DownloadEngine::StoreGroup(std::span<const std::uint8_t, kGroupSize> group) {
  const SampleRecord sample = DecodeSampleGroup(group, m_store.g_nDeviceType);
  if (sample.byId == 0) return true;
  try {
    m_store.AppendIdSample(sample);
  } catch (const std::bad_alloc&) {
    ShowMessage(MessageId::kNewMemoryError, {});
    return false;
  }
  return true;
}

void DownloadEngine::FrameComplete() {
  const std::uint32_t received = ++g_nFramesReceived;
  if (IsEndStatus(FrameStatus())) m_bDeviceEnded = true;
  {
    std::lock_guard lock(m_mutex);
    m_bFrameEvent = true;
  }
  m_wake.notify_all();
  m_listener.OnCaptureProgress(m_nRunningTransfer, received);
}

}  // namespace nivarel
