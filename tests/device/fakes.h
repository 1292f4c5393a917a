#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "device/bluetooth_library.h"
#include "device/clock.h"
#include "device/serial_port.h"
#include "sim_device.h"

namespace nivarel::test {

// Time that runs ten times faster than real time: waits stay short, but the threads of a
// download still get real time to answer each other.
class FastClock final : public Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::microseconds(100) * ms);
    now_ += ms;
  }

 private:
  std::atomic<std::uint64_t> now_{1000};
};

// Serial ports by path, each either a simulated device or an error at open. The device answers
// every write at once; the answer waits in the input queue until read.
class SimulatedPorts final : public SerialPort {
 public:
  void AddDevice(const std::string& path, sim::SimDevice& device) {
    std::lock_guard lock(mutex_);
    devices_[path] = &device;
  }
  // Each write is noted with the time of `clock`.
  void StampWrites(Clock& clock) { clock_ = &clock; }
  void RefuseOpen(const std::string& path, int error) { openErrors_[path] = error; }
  // Every port refuses this data rate, as a line whose driver cannot run it.
  void RefuseRate(std::uint32_t baud) { refusedRate_ = baud; }
  // Bytes that appear in the input queue without a command, as line noise would.
  void Inject(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    input_.insert(input_.end(), bytes.begin(), bytes.end());
  }
  void FailWrites(bool fail) { failWrites_ = fail; }
  // Writes of this command fail; the device never sees them.
  void FailWritesOf(std::uint8_t command) { failCommand_ = command; }
  // The device hears this command but its answer is lost on the line.
  void LoseRepliesTo(std::uint8_t command) { lostReply_ = command; }
  // Once, right after the device's answer to this command, as line noise would.
  void InjectAfter(std::uint8_t command, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    injectAfter_ = command;
    injected_ = std::move(bytes);
  }
  // A port that opens and takes every write, with nothing behind it that answers.
  void AddSilentPort(const std::string& path) { silent_.insert(path); }
  // Each read takes at most this many bytes, as when a frame arrives over a slow line.
  void LimitReads(std::size_t bytes) { readLimit_ = bytes; }

  std::vector<std::string> OpenLog() const {
    std::lock_guard lock(mutex_);
    return openLog_;
  }
  std::uint32_t Baud() const {
    std::lock_guard lock(mutex_);
    return baud_;
  }
  // When each command with this code was written, by the clock given to StampWrites.
  std::vector<std::uint64_t> WriteTimes(std::uint8_t command) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint64_t> times;
    for (const auto& [code, time] : writeTimes_) {
      if (code == command) times.push_back(time);
    }
    return times;
  }

  bool Open(const std::string& path, std::uint32_t baud) override {
    Close();
    std::lock_guard lock(mutex_);
    openLog_.push_back(path);
    if (auto error = openErrors_.find(path); error != openErrors_.end()) {
      openError_ = error->second;
      return false;
    }
    if (baud == refusedRate_) {
      openError_ = EINVAL;
      return false;
    }
    auto device = devices_.find(path);
    if (device == devices_.end() && !silent_.contains(path)) {
      openError_ = ENOENT;
      return false;
    }
    open_ = true;
    current_ = device == devices_.end() ? nullptr : device->second;
    baud_ = baud;
    input_.clear();
    return true;
  }
  bool Close() override {
    std::lock_guard lock(mutex_);
    open_ = false;
    current_ = nullptr;
    return true;
  }
  bool IsOpen() const override {
    std::lock_guard lock(mutex_);
    return open_;
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(mutex_);
    if (!open_ || failWrites_ || (bytes.size() > 2 && bytes[2] == failCommand_)) return false;
    if (clock_ && bytes.size() > 2) writeTimes_.emplace_back(bytes[2], clock_->NowMs());
    if (!current_) return true;
    const auto answer = current_->Receive(bytes, baud_);
    if (bytes.size() > 2 && bytes[2] == lostReply_) return true;
    input_.insert(input_.end(), answer.begin(), answer.end());
    if (bytes.size() > 2 && bytes[2] == injectAfter_) {
      input_.insert(input_.end(), injected_.begin(), injected_.end());
      injectAfter_ = -1;
    }
    return true;
  }
  bool ReadAvailable(std::vector<std::uint8_t>& out) override {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    const auto take = static_cast<std::ptrdiff_t>(std::min(input_.size(), readLimit_.load()));
    out.insert(out.end(), input_.begin(), input_.begin() + take);
    input_.erase(input_.begin(), input_.begin() + take);
    return true;
  }
  int LastOpenError() const override { return openError_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, sim::SimDevice*> devices_;
  std::map<std::string, int> openErrors_;
  std::vector<std::string> openLog_;
  Clock* clock_ = nullptr;
  std::vector<std::pair<std::uint8_t, std::uint64_t>> writeTimes_;
  std::set<std::string> silent_;
  int injectAfter_ = -1;
  std::vector<std::uint8_t> injected_;
  bool open_ = false;
  sim::SimDevice* current_ = nullptr;
  std::uint32_t baud_ = 0;
  std::vector<std::uint8_t> input_;
  std::atomic<bool> failWrites_{false};
  std::atomic<int> failCommand_{-1};
  std::atomic<std::uint32_t> refusedRate_{0};
  std::atomic<int> lostReply_{-1};
  std::atomic<std::size_t> readLimit_{SIZE_MAX};
  int openError_ = 0;
};

// A Bluetooth library that was never loaded: never connected, every call a failure.
using AbsentBluetooth = BluetoothLibrary;

// A Bluetooth library whose link reaches a simulated device at whatever rate that device
// expects; the link can be dropped.
class SimulatedBluetooth final : public BluetoothApi {
 public:
  SimulatedBluetooth(sim::SimDevice& device, std::uint32_t dataBaud)
      : device_(device), dataBaud_(dataBaud) {}
  void Drop() { connected_ = false; }

  int mydlldlg() override { return 1; }
  int ConnectSocket() override { return 1; }
  int WSABT_IsConnected() override { return connected_ ? 1 : 0; }
  int WSABT_SendData(const std::uint8_t* bytes, int count) override {
    std::lock_guard lock(mutex_);
    const std::uint32_t baud = count > 2 && bytes[2] == CMD_VERSION ? 4800 : dataBaud_;
    const auto answer = device_.Receive({bytes, static_cast<std::size_t>(count)}, baud);
    input_.insert(input_.end(), answer.begin(), answer.end());
    return connected_ ? 1 : 0;
  }
  int WSABT_RecvData(std::uint8_t* buffer, int atMost, int) override {
    std::lock_guard lock(mutex_);
    const auto take = std::min(input_.size(), static_cast<std::size_t>(atMost));
    std::copy_n(input_.begin(), take, buffer);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(take));
    return static_cast<int>(take);
  }

 private:
  std::mutex mutex_;
  sim::SimDevice& device_;
  std::uint32_t dataBaud_;
  std::vector<std::uint8_t> input_;
  std::atomic<bool> connected_{true};
};

inline std::vector<std::uint8_t> CommandBytes(const CommandFrame& frame) {
  return {frame.begin(), frame.end()};
}

}  // namespace nivarel::test
