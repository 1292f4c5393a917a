#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device_arrival.h"
#include "app/main_frame.h"
#include "app/single_instance.h"
#include "device/bluetooth_library.h"
#include "device/clock.h"
#include "device/device_link.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::app {

// Where start-up looks for its files; the defaults are the program's own places.
struct StartPlaces {
  QString lockFolder;                    // the single-instance lock; default: SessionFolder()
  std::filesystem::path programFolder;   // strings file and patient file; default: the program's
  std::filesystem::path userDataFolder;  // patient file when the program's cannot be written
  int splashMilliseconds = 1000;
};

// nivarel [--no-splash] [--snapshot OUT.png] [FILE.dat]
struct CommandLine {
  bool splash = true;
  QString snapshot;            // a run without a user: messages to standard error, picture, end
  std::filesystem::path file;  // a recording to open at start, its name as the bytes given
};
// The command line after the program's name, as the bytes the program was given (a file name
// need not be UTF-8); nullopt when it cannot be understood.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments);

// The viewer application: start-up, the New Data Capture command and exit.
class COximApp {
 public:
  COximApp();
  ~COximApp();

  // Start-up; false when the program is to end at once.
  bool InitInstance(const CommandLine& commandLine, StartPlaces places = {});
  int ExitInstance();

  // New Data Capture: selects the serial link and runs the capture dialog unless one opened
  // from here is still running.
  void OnFileNew();
  int m_bCaptureOpen = 0;
  // A serial device was plugged in: New Data Capture while the serial link is selected.
  void OnDeviceArrival();
  // "Find bluetooth radio": the library's search, then the capture over the library's link.
  void OnFindBluetoothRadio();

  // The program's one link choice (g_bSerialLink).
  LinkChoice& linkChoice() { return linkChoice_; }
  // Tests put a simulated port, Bluetooth library and clock behind every capture dialog.
  void UseDevices(SerialPort* port, BluetoothApi* bluetooth, Clock* clock);

  CMainFrame* mainFrame() const { return frame_.get(); }
  RecordingStore& store() { return store_; }
  const PatientFile& patients() const { return *patients_; }

 private:
  void RunCaptureDialog();
  // Maximised on the whole available screen.
  void ShowMainWindow();
  // Opens a file a second start handed over, once no modal window is in the way.
  void OpenHandedFile(const std::filesystem::path& path);

  LinkChoice linkChoice_;
  BluetoothLibrary bluetoothLibrary_;
  SystemClock systemClock_;
  SerialPort* port_ = nullptr;  // null: each dialog its own CCOM
  BluetoothApi* bluetooth_ = &bluetoothLibrary_;
  Clock* clock_ = &systemClock_;
  RecordingStore store_;
  StringTable strings_;
  Settings settings_;
  std::optional<PatientFile> patients_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<DeviceArrivalWatcher> arrival_;
};

}  // namespace nivarel::app
