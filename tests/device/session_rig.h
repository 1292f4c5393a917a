#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "device/capture_session.h"
#include "fakes.h"
#include "store/id_total_line.h"
#include "test_listener.h"

namespace nivarel::test {

// A "Data Info" line with the built-in words.
inline std::string DataInfoLine(int id, int sampleCount) {
  return IdTotalLine(id, sampleCount, StringTable::BuiltIn());
}

// A capture session whose ports are simulated; the settings file and the device nodes the
// search looks for last live in a temporary folder.
struct SessionRig {
  SessionRig()
      : folder(
            std::filesystem::temp_directory_path() /
            ("nivarel-session-" + std::to_string(::getpid()) + "-" + std::to_string(NextNumber()))),
        settings(folder / "Nivarel.ini") {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "dev");
    session.m_nodeFolders = {folder / "dev", folder / "tty"};
  }
  ~SessionRig() { std::filesystem::remove_all(folder); }

  static int NextNumber() {
    static std::atomic<int> number{0};
    return ++number;
  }

  // Device nodes that appear in the node folder, as a plugged-in cable's would.
  void AddNodes(std::initializer_list<const char*> names) {
    for (const char* name : names) std::ofstream(folder / "dev" / name).put('\n');
  }
  void RemoveNode(const char* name) { std::filesystem::remove(folder / "dev" / name); }

  // Start, and the result of its search.
  OperationResult Capture() {
    session.Start();
    return listener.WaitFor(DeviceOperation::kCapture);
  }
  // Start, and the "Data Info" lines once the download has ended by itself.
  std::vector<std::string> CaptureToTheEnd() {
    if (!Capture().transferRunning) return {};
    return listener.WaitFor(DeviceOperation::kCaptureDone).lines;
  }

  std::filesystem::path folder;
  Settings settings;
  SimulatedPorts ports;
  AbsentBluetooth bluetooth;
  LinkChoice linkChoice;
  FastClock clock;
  RecordingStore store;
  TestListener listener;
  StringTable strings;
  CaptureSession session{ports, bluetooth, linkChoice, clock, store, settings, strings, listener};
};

}  // namespace nivarel::test
