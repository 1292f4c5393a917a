// Short replies from the device: version, data information and the acknowledgements, read
// through the protocol from whatever the line delivers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/bluetooth_library.h"
#include "device/protocol.h"

namespace {

using namespace nivarel;

class NoWaitClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return now_; }
  void SleepMs(std::uint32_t ms) override { now_ += ms; }

 private:
  std::uint64_t now_ = 0;
};

// Each read hands out the next piece of the input; the first byte of a piece is its length.
class FuzzPort final : public SerialPort {
 public:
  FuzzPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Open(const std::string&, std::uint32_t) override { return true; }
  bool Close() override { return true; }
  bool IsOpen() const override { return true; }
  bool Write(std::span<const std::uint8_t>) override { return true; }
  bool ReadAvailable(std::vector<std::uint8_t>& out) override {
    if (at_ >= size_) return true;
    const std::size_t wanted = data_[at_++];
    const std::size_t length = std::min(wanted, size_ - at_);
    out.insert(out.end(), data_ + at_, data_ + at_ + length);
    at_ += length;
    return true;
  }
  int LastOpenError() const override { return 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Silent final : MessageSink {
  void ShowMessage(MessageId, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPort port(data, size);
  BluetoothLibrary bluetooth;  // not loaded: the serial link only
  LinkChoice choice;
  DeviceLink link(port, bluetooth, choice);
  NoWaitClock clock;
  static RecordingStore store;
  Silent messages;
  DeviceProtocol protocol(link, clock, store, messages);
  protocol.QueryVersion();
  protocol.QueryDataInfo();
  protocol.SetClock(0x12345678);
  protocol.WaitDeleteAck();
  return 0;
}
