#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/patient_info_dialog.h"
#include "demo_recording.h"
#include "dialog_driver.h"
#include "file_dialog_driver.h"
#include "frame_rig.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/file_text.h"
#include "support/full_disk.h"

namespace nivarel::app {
namespace {

constexpr const char* kUnsavedQuestion =
    "The downloaded recording has not been saved. Continue without saving it?";

// One command of the viewer that writes `file`, run with its file dialog answered.
struct ViewerOutput {
  std::string file;
  void (*run)(CMainFrame& frame, const std::filesystem::path& target);
};

void PrintTo(const ViewerOutput& output, std::ostream* out) {
  *out << output.file;
}

void SaveData(CMainFrame& frame, const std::filesystem::path& target) {
  ChooseFile(target);
  frame.OnSaveData();
}

void EventReport(CMainFrame& frame, const std::filesystem::path& target) {
  ChooseFile(target);
  frame.OnEventTimeReport();
}

void NightReport(CMainFrame& frame, const std::filesystem::path& target) {
  ChooseFile(target);
  frame.OnExportNightReport();
}

// A download of ID 5 on display, not saved yet.
class DownloadOnDisplay : public ::testing::Test, protected FrameRig {
 protected:
  DownloadOnDisplay() {
    store.ReplaceSamples(MakeDemoRecording(3, 60));
    frame.m_bNoData = 0;
    frame.ShowTrend();
    for (const SampleRecord& s : MakeDemoRecording(5, 7261)) store.AppendIdSample(s);
    frame.m_bNoIdList = 0;
    frame.MarkDownloaded();
    frame.OpenOtherId(5);
    patients.Ensure();
  }

  void ExpectTheDownloadUnsaved() {
    // Opening another recording still asks, and Cancel keeps the download.
    RecordingStore other;
    other.ReplaceSamples(MakeDemoRecording(9, 30));
    ASSERT_TRUE(WriteDatFile(DisplayedRecording(other), dir / "other.dat"));
    messages.answers = {false};
    ChooseFile(dir / "other.dat");
    frame.OnOpenSavedData();
    EXPECT_EQ(messages.asked, std::vector<QString>{kUnsavedQuestion});
    EXPECT_EQ(store.g_nSampleCount, 7261);
  }
};

class ViewerFullDisk : public DownloadOnDisplay,
                       public ::testing::WithParamInterface<ViewerOutput> {};

// Every file the viewer writes: on a full disk the command says it could not create the file and
// why, the earlier file keeps every byte, no temporary file stays, and the download is still
// unsaved.
TEST_P(ViewerFullDisk, FailsWithAMessageAndKeepsTheEarlierFileAndTheDownloadUnsaved) {
  testing::FullDisk disk;
  const auto target = disk / GetParam().file;
  const std::string earlier(20000, 'e');
  ASSERT_TRUE(WriteFileReplacing(target, earlier));

  ASSERT_TRUE(disk.Fill());
  GetParam().run(frame, target);
  disk.Free();

  EXPECT_EQ(messages.shown,
            std::vector<QString>{QString("Can't create the file: ") + disk.fullReason()});
  messages.asked.clear();  // whether to replace the earlier file
  const std::string after = testing::FileText(target);
  EXPECT_TRUE(after == earlier) << "the earlier file now holds " << after.size() << " bytes";
  EXPECT_EQ(disk.Names(), std::vector{GetParam().file});

  ExpectTheDownloadUnsaved();
}

const ViewerOutput kViewerOutputs[] = {
    {"out.dat", SaveData},
    {"out.txt", SaveData},
    {"out.xls", SaveData},
    {"out.xlsx", SaveData},
    {"out.edf", SaveData},
    {"events.txt", EventReport},
    {"NightReport.pdf", NightReport},
};

INSTANTIATE_TEST_SUITE_P(Outputs, ViewerFullDisk, ::testing::ValuesIn(kViewerOutputs),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A download that an EDF+ file cannot hold is not written, and so stays unsaved.
TEST_F(DownloadOnDisplay, AnExportTheFormatRefusesLeavesTheDownloadUnsaved) {
  store.g_Samples[0].byYear = 90;
  SaveData(frame, dir / "out.edf");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].startsWith("Can't create the file: the recording starts on a date"))
      << messages.shown[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir / "out.edf"));
  ExpectTheDownloadUnsaved();
}

// Save Info on a full disk: the message, and the patient file as it was.
TEST(SaveInfoFullDisk, ShowsTheMessageAndKeepsThePatientFile) {
  testing::FullDisk disk;
  RecordingMessages messages;
  const Settings settings(disk / "Nivarel.ini");
  const PatientFile patients(disk / "pationtrec.dat");
  RecordingStore store;
  store.g_Patient.nId = 2;
  SetFieldText(store.g_Patient.szName, "Kept");
  ASSERT_TRUE(patients.StorePatientSlot(store, 2));
  const std::string before = testing::FileText(patients.path());
  store.g_IdState[1].bPatientStored = 0;
  SetFieldText(store.g_Patient.szName, "Lost on a full disk");

  ASSERT_TRUE(disk.Fill());
  WhenShown<CPatientInfo>([](CPatientInfo& dialog) { dialog.accept(); });
  EditPatientInfo(nullptr, store, patients, settings, [] {});
  disk.Free();

  EXPECT_EQ(messages.shown,
            std::vector<QString>{QString("Can't open pationtrec.dat file: ") + disk.fullReason()});
  EXPECT_TRUE(testing::FileText(patients.path()) == before);
  EXPECT_EQ(store.g_IdState[1].bPatientStored, 0);
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"pationtrec.dat"});
}

}  // namespace
}  // namespace nivarel::app
