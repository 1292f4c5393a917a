#pragma once

#include "app/main_frame.h"
#include "recording_messages.h"
#include "store/patient_file.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace nivarel::app {

// A main window over a store, settings and patient file of its own in a fresh folder, with every
// message recorded rather than shown.
struct FrameRig {
  testing::TempDir dir;
  RecordingMessages messages;
  RecordingStore store;
  Settings settings{dir / "Nivarel.ini"};
  PatientFile patients{dir / "bldb" / "pationtrec.dat"};
  CMainFrame frame{store, settings, patients};
};

}  // namespace nivarel::app
