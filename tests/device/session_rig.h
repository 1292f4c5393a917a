#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "device/capture_session.h"
#include "fakes.h"
#include "test_listener.h"

namespace nivarel::test {

// A capture session whose ports are simulated; the settings file lives in a temporary folder.
struct SessionRig {
  SessionRig()
      : iniPath(std::filesystem::temp_directory_path() /
                ("nivarel-session-" + std::to_string(::getpid()) + "-" +
                 std::to_string(NextNumber()) + ".ini")),
        settings(iniPath) {
    std::filesystem::remove(iniPath);
  }
  ~SessionRig() { std::filesystem::remove(iniPath); }

  static int NextNumber() {
    static std::atomic<int> number{0};
    return ++number;
  }

  std::filesystem::path iniPath;
  Settings settings;
  SimulatedPorts ports;
  AbsentBluetooth bluetooth;
  FastClock clock;
  RecordingStore store;
  TestListener listener;
  CaptureSession session{ports, bluetooth, clock, store, settings, listener};
};

}  // namespace nivarel::test
