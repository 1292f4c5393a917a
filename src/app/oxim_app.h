#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/main_frame.h"
#include "app/single_instance.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::app {

// Where start-up looks for its files; the defaults are the program's own places.
struct StartPlaces {
  QString lockFolder;                    // the single-instance lock; default: temp folder
  std::filesystem::path programFolder;   // strings file and patient file; default: the program's
  std::filesystem::path userDataFolder;  // patient file when the program folder is read-only
  int splashMilliseconds = 1000;
};

// The patient file beside the program, or in the user's data folder when the program's folder
// cannot be written (an installed viewer) and holds no writable patient file already.
PatientFile ChoosePatientFile(const std::filesystem::path& programFolder,
                              const std::filesystem::path& userDataFolder);

// The viewer application: start-up, the New Data Capture command and exit.
class COximApp {
 public:
  COximApp();
  ~COximApp();

  // Start-up; false when the program is to end at once. `arguments` are those after the
  // program's name: an optional "--no-splash" and an optional recording file to open.
  bool InitInstance(const QStringList& arguments, StartPlaces places = {});
  int ExitInstance();

  // New Data Capture: runs the capture dialog unless one opened from here is still running.
  void OnFileNew();
  int m_bCaptureOpen = 0;

  CMainFrame* mainFrame() const { return frame_.get(); }
  RecordingStore& store() { return store_; }
  const PatientFile& patients() const { return *patients_; }

 private:
  void RunCaptureDialog();

  RecordingStore store_;
  StringTable strings_;
  Settings settings_;
  std::optional<PatientFile> patients_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace nivarel::app
