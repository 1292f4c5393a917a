/*
 * Tests the tab-separated text export. ExportText writes eight header lines with the patient's
 * fields and then one CRLF line per sample, oldest first. SaveData to a lower-case .txt path
 * writes this file and then the patient slot. A failed save, or a path whose extension matches no
 * format, writes no file; only the failed save also leaves the slot flag unset.
 */
#include "formats/text_export.h"

#include <gtest/gtest.h>

#include "export_test_files.h"
#include "formats/save_data.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

// Eight CRLF lines: the ID and name, a blank line, gender, age, height and weight, two blank
// lines, and the column heading. The runs of tabs are part of the layout.
constexpr const char* kHeader =
    "PatId\tName\r\n3\tSmith\r\n\r\ngender\tAge\tHeight\tWeight\r\nfemale\t54\t170 cm\t65 kg\r\n"
    "\r\n\r\nDate&Time\t\t\t\tSpO2\t\tPR\r\n";

TEST(TextExport, EmptyRecordingHasTheEightHeaderLines) {
  const testing::TempDir folder;
  RecordingStore store;
  SetSmith(store.g_Patient);
  // A unit setting of 1 gives the centimetre and kilogram text in the header.
  ASSERT_TRUE(ExportText(DisplayedRecording(store), 1, folder.path() / "empty.txt"));
  EXPECT_EQ(testing::FileText(folder.path() / "empty.txt"), kHeader);
}

TEST(TextExport, OneLinePerSampleOldestFirst) {
  const testing::TempDir folder;
  RecordingStore store;
  SetSmith(store.g_Patient);
  SetTwoSamples(store);
  const auto path = folder.path() / "two.txt";
  ASSERT_TRUE(ExportText(DisplayedRecording(store), 1, path));
  EXPECT_EQ(testing::FileText(path), std::string(kHeader) +
                                         "2010/04/10 10:05:07\t\t\t97\t\t72\r\n"
                                         "2127/12/31 23:59:59\t\t\t0\t\t255\r\n");
}

TEST(TextExport, SaveDataWritesTextThenThePatientSlot) {
  const testing::TempDir folder;
  const PatientFile patients(folder.path() / "bldb" / "pationtrec.dat");
  ASSERT_EQ(patients.Ensure(), PatientFile::EnsureResult::kCreated);
  const Settings settings(folder.path() / "Nivarel.ini");
  ASSERT_TRUE(settings.Write(kUnitSetup, 1));
  RecordingStore store;
  SetSmith(store.g_Patient);
  store.g_Samples[0] = {.byId = 3, .byYear = 10, .byMonth = 4, .byDay = 10, .bySpo2 = 97};
  store.g_nSampleCount = 1;

  EXPECT_TRUE(SaveData(store, folder.path() / "out.txt", patients, settings).empty());
  EXPECT_EQ(testing::FileText(folder.path() / "out.txt"),
            std::string(kHeader) + "2010/04/10 00:00:00\t\t\t97\t\t0\r\n");
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 1);

  // The flag is cleared first, so the check after the failed save shows that the failure wrote no
  // slot.
  store.g_IdState[2].bPatientStored = 0;
  EXPECT_EQ(SaveData(store, folder.path() / "missing" / "out.txt", patients, settings),
            std::vector{Message(MessageId::kCantCreateFile, "the folder does not exist")});
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 0);
  // ".TXT" in upper case matches no format, so nothing is written and no message is returned.
  EXPECT_TRUE(SaveData(store, folder.path() / "out.TXT", patients, settings).empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.TXT"));
}

}  // namespace
}  // namespace nivarel
