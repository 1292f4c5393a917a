/*
 * Tests that open recording files of every readable format into a RecordingStore through
 * OpenRecording and ReadRecordingFile. The fixture puts a 300-sample demo recording with ID 4, the
 * name "Shown" and a report title on display, and prepares a patient file in a temporary folder.
 * Each test writes a file with the demo helpers and opens it. On success it checks the samples,
 * patient, title and motion that replace the shown recording. On failure it checks a fault whose
 * text names the file and a reason, and checks that the shown recording is left as it was. The
 * format is chosen from the file's content, and a foreign night takes the first free patient ID.
 */
#include <gtest/gtest.h>

#include "analysis/statistics.h"
#include "demo_recording.h"
#include "foreign_nights.h"
#include "formats/edf_export.h"
#include "formats/file_formats.h"
#include "formats/recording_files.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/recording.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

class RecordingFiles : public ::testing::Test {
 protected:
  // Ensure creates the patient file before any test reads or writes its slots. `shown` keeps a
  // copy of the displayed samples so that ExpectShownUntouched has something to compare against.
  RecordingFiles() {
    patients.Ensure();
    shown = MakeDemoRecording(4, 300);
    store.ReplaceSamples(shown);
    store.g_Patient.nId = 4;
    SetFieldText(store.g_Patient.szName, "Shown");
    store.g_strReportTitle = "Shown night";
  }

  // Writes the text into the temporary folder and returns its path. A failed write fails the test
  // but still returns the path, so the test goes on to its next check.
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto path = dir / name;
    EXPECT_TRUE(WriteFileReplacing(path, std::string_view(text)));
    return path;
  }

  // The byte form of Write, used for binary .dat files and for UTF-16 text.
  std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = dir / name;
    EXPECT_TRUE(WriteFileReplacing(path, bytes));
    return path;
  }

  // After a failed open, checks that the count, samples, name and title are still those set in the
  // constructor.
  void ExpectShownUntouched() {
    EXPECT_EQ(store.g_nSampleCount, 300);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), store.g_Samples.begin()));
    EXPECT_EQ(FieldText(store.g_Patient.szName), "Shown");
    EXPECT_EQ(store.g_strReportTitle, "Shown night");
  }

  // Only the first g_nSampleCount entries of g_Samples belong to the displayed recording, so the
  // rest of the array is left out of every comparison.
  std::vector<SampleRecord> Displayed() const {
    return {store.g_Samples.begin(), store.g_Samples.begin() + store.g_nSampleCount};
  }

  testing::TempDir dir;
  PatientFile patients{dir / "bldb" / "pationtrec.dat"};
  RecordingStore store;
  std::vector<SampleRecord> shown;
};

// The night every foreign-format test writes. Opened, it gives 800 samples with a row every 4
// seconds, as the format test below expects.
const demo::NightPlan kNight{{2023, 10, 26, 22, 48, 36}, 4, demo::MixedReadings(200, 21)};

TEST_F(RecordingFiles, AForeignNightTakesTheFirstFreeIdWithAnEmptyPatientRecord) {
  // ID 1 was downloaded, ID 2 has a patient in its slot, ID 3 only an ID left by Delete Info,
  // ID 4 is on display.
  store.AppendIdSample(SampleRecord{.byId = 1});
  // Index 0 is ID 1. A sample count of 1 marks ID 1 as holding downloaded data, so it is not free.
  store.g_nIdSampleCount[0] = 1;
  PatientRecord patient;
  patient.nId = 2;
  SetFieldText(patient.szName, "Jones");
  ASSERT_TRUE(patients.WriteSlot(patient, 2));
  ASSERT_TRUE(patients.WriteSlot(PatientRecord{.nId = 3}, 3));
  // ID 1 has samples and ID 2 has a named patient, but a slot holding only its ID counts as free,
  // so 3 comes before the displayed ID 4.
  EXPECT_EQ(patients.FirstFreeId(store), 3);

  const auto path = Write("night.csv", demo::PhoneAppCsv(demo::RowsOf(kNight), {}));
  ASSERT_EQ(OpenRecording(store, path, patients), std::nullopt);
  std::vector<SampleRecord> expected = demo::ExpectedSamples(kNight);
  // Every opened sample carries the newly assigned ID 3.
  for (SampleRecord& sample : expected) sample.byId = 3;
  EXPECT_EQ(Displayed(), expected);
  PatientRecord empty;
  empty.nId = 3;
  // The patient becomes an empty record with only the new ID, neither Jones nor Shown. The title
  // stays because the CSV brings none, and ID 3's stored flag at index 2 stays 0.
  EXPECT_EQ(store.g_Patient, empty);
  EXPECT_EQ(store.g_strReportTitle, "Shown night");
  EXPECT_EQ(store.g_IdState[2].bPatientStored, 0);
}

TEST_F(RecordingFiles, TheContentDecidesTheFormatNotTheName) {
  // CSV text under a .dat name still opens as CSV.
  const auto csvNamedDat = Write("night.dat", demo::FingertipCsv(demo::RowsOf(kNight), {}));
  ASSERT_EQ(OpenRecording(store, csvNamedDat, patients), std::nullopt);
  EXPECT_EQ(store.g_nSampleCount, 800);  // a row every 4 seconds

  const auto samples = MakeDemoRecording(9, 50);
  // Saved .dat bytes under a .csv name open as a data file and give back its samples, title and ID
  // 9.
  const auto datNamedCsv =
      Write("saved.csv", EncodeDatFile(9, samples, std::string_view("Saved title")));
  ASSERT_EQ(OpenRecording(store, datNamedCsv, patients), std::nullopt);
  EXPECT_EQ(Displayed(), samples);
  EXPECT_EQ(store.g_strReportTitle, "Saved title");
  EXPECT_EQ(store.g_Patient.nId, 9);

  // A ring recorder file has a time-stamp name and no extension, yet it is still recognised from
  // its bytes.
  const auto ring = Write("20231026224836", demo::RingFile(kNight, 5));
  ASSERT_EQ(OpenRecording(store, ring, patients), std::nullopt);
  EXPECT_EQ(store.g_nSampleCount, 800);
}

// A read stopped from another thread ends as a file that cannot be opened, never as the part of
// the night read so far; the same file reads whole without the stop.
TEST_F(RecordingFiles, AStoppedReadIsAFaultOfEveryFormat) {
  // One file per reading path: fingertip CSV, saved .dat and ring file.
  const std::filesystem::path files[] = {
      Write("night.csv", demo::FingertipCsv(demo::RowsOf(kNight), {})),
      Write("saved.dat", EncodeDatFile(9, MakeDemoRecording(9, 50), std::string_view("Saved"))),
      Write("20231026224836", demo::RingFile(kNight, 5)),
  };
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // The stop flag is already set when each read begins, so each reader must notice it and return
    // kCantOpenFile with empty text instead of a partial night.
    const std::atomic<bool> stop{true};
    const auto stopped = ReadRecordingFile(path, &stop);
    ASSERT_TRUE(std::holds_alternative<OpenFault>(stopped));
    EXPECT_EQ(std::get<OpenFault>(stopped).message, MessageId::kCantOpenFile);
    EXPECT_EQ(std::get<OpenFault>(stopped).text, "");
    // The same file with the flag clear reads as a ReadNight, which shows the fault above came
    // from the stop and not from the content.
    const std::atomic<bool> going{false};
    EXPECT_TRUE(std::holds_alternative<ReadNight>(ReadRecordingFile(path, &going)));
  }
}

TEST_F(RecordingFiles, MotionOfAForeignNightStaysBesideItsSamplesUntilAnotherRecordingIsShown) {
  ASSERT_EQ(OpenRecording(store, Write("20231026224836", demo::RingFile(kNight, 5)), patients),
            std::nullopt);
  // The ring file brings motion, which the store keeps next to the samples, and DisplayedRecording
  // hands out the same motion.
  EXPECT_EQ(store.motion, demo::ExpectedMotion(kNight));
  const Recording shown = DisplayedRecording(store);
  EXPECT_TRUE(std::equal(shown.motion.begin(), shown.motion.end(), store.motion.begin(),
                         store.motion.end()));

  const auto fingertip = Write("fingertip.csv", demo::FingertipCsv(demo::RowsOf(kNight), {}));
  ASSERT_EQ(OpenRecording(store, fingertip, patients), std::nullopt);
  // A fingertip CSV carries no motion, so opening it clears the motion left by the ring file.
  EXPECT_TRUE(store.motion.empty());

  ASSERT_EQ(OpenRecording(store, Write("phone.csv", demo::PhoneAppCsv(demo::RowsOf(kNight), {})),
                          patients),
            std::nullopt);
  // The phone app CSV brings motion again, and opening a saved .dat clears it once more.
  EXPECT_EQ(store.motion, demo::ExpectedMotion(kNight));
  const auto saved = Write("saved.dat", EncodeDatFile(9, MakeDemoRecording(9, 50), "Saved"));
  ASSERT_EQ(OpenRecording(store, saved, patients), std::nullopt);
  EXPECT_TRUE(store.motion.empty());
}

TEST_F(RecordingFiles, AFileThatCannotBeReadLeavesTheShownRecordingAndNamesFileAndLine) {
  std::string text = demo::DesktopAppCsv(demo::RowsOf(kNight), {});
  text.insert(text.find('\n', text.find('\n') + 1) + 1, "\"bad time\",97,60,0,0,0,\n");
  const auto fault = OpenRecording(store, Write("bad.csv", text), patients);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->text,
            "bad.csv, line 3: \"bad time\" is not a date and time this file's "
            "program writes");
  ExpectShownUntouched();

  // A file with a header and no rows is a fault as well, and it also leaves the shown recording in
  // place.
  const auto empty = OpenRecording(
      store, Write("empty.csv", std::string("Date,Time,SpO2(%),PR(bpm)\r\n")), patients);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text, "empty.csv: the file holds no readings");
  ExpectShownUntouched();
}

TEST_F(RecordingFiles, AFileNoFormatReadsIsNamedWithWhatItLookedLike) {
  // A directory with a CSV-like name is opened as a path and reported as a folder.
  std::filesystem::create_directory(dir / "folder.csv");
  // An EDF+ file with EEG and HR signals but no SpO2. The fault lists its signals, including the
  // annotation signal that EDF+ adds.
  const auto eeg = demo::EdfFile(
      {{2023, 10, 26, 22, 0, 0}, 1, demo::MixedReadings(10, 3)},
      {.plus = true,
       .signalLayouts = {{"EEG Fpz-Cz", demo::EdfValue::kOther, 10, -500, 500, -32768, 32767},
                         {"HR", demo::EdfValue::kPulse, 1, 0, 255, 0, 255}}});
  // A count the store cannot hold in a file long enough for it, and a title cut short.
  std::string crowded("\x01\x01\xE9\x07\x00", 5);
  // The padding makes the file long enough for the sample count in its header, so only the limit
  // of kMaxSamples can reject it.
  crowded.resize(crowded.size() + (kMaxSamples + 1) * kSampleFileSize);
  const std::vector<std::uint8_t> titled = EncodeDatFile(1, {}, "Night one");
  // A saved file with no samples, minus its last byte, ends inside its report title.
  const std::string untitled(titled.begin(), titled.end() - 1);
  const struct {
    std::string name;
    std::string content;
    std::string why;
  } cases[] = {
      {"other.csv", "Time,Heart,Other\n1,2,3\n",
       "a CSV file whose header has no SpO2 column; its columns are Time, Heart, Other"},
      {"clockless.csv", "\"SpO2 (%)\",Pulse,\n97,60,\n",
       "a CSV file whose header has no Time column; its columns are SpO2 (%), Pulse"},
      {"empty.csv", "", "the file is empty"},
      {"notes.txt", "Slept well\r\nwoke at six\n",
       "a text file whose first line is \"Slept well\""},
      {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "a binary file of no kind Nivarel reads; it starts with the bytes 89 50 4E 47 0D 0A 1A 0A"},
      {"tiny.dat", "garbage",
       "a .dat file that is damaged or was not saved by Nivarel: it is 7 bytes long, too short "
       "for the 1633841761 samples its header counts"},
      {"broken.dat", std::string("\x01\x05\x00\x00\x00", 5),
       "a .dat file that is damaged or was not saved by Nivarel: it is 5 bytes long, too short "
       "for the 5 samples its header counts"},
      {"STUB.DAT", "\x01\x02",
       "a .dat file that is damaged or was not saved by Nivarel: it is 2 bytes long, too short "
       "for the 5-byte header of a data file"},
      {"negative.dat", "\x01\xFF\xFF\xFF\xFF\x00",
       "a .dat file that is damaged or was not saved by Nivarel: its header counts -1 samples"},
      {"crowded.dat", crowded,
       "a .dat file that is damaged or was not saved by Nivarel: its header counts 518401 "
       "samples, more than the 518400 a recording holds"},
      {"untitled.dat", untitled,
       "a .dat file that is damaged or was not saved by Nivarel: it ends inside the report title "
       "after its samples"},
      {"empty.dat", "", "the file is empty"},
      {"notes.edf", "Slept well\nwoke at six\n",
       "an .edf file whose header is not EDF (an EDF file starts with \"0\" and seven blanks); it "
       "starts with the line \"Slept well\""},
      {"image.edf", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
       "an .edf file whose header is not EDF (an EDF file starts with \"0\" and seven blanks); it "
       "starts with the bytes 89 50 4E 47 0D 0A 1A 0A"},
      {"eeg.edf", std::string(eeg.begin(), eeg.end()),
       "an EDF file without an oxygen saturation (SpO2) signal; its signals are EEG Fpz-Cz, HR, "
       "EDF Annotations"},
      {"folder.csv", "", "it is a folder"},
  };
  // Every case except "folder.csv" is written first; that one is the directory made above.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = c.name == "folder.csv" ? dir / c.name : Write(c.name, c.content);
    const auto fault = OpenRecording(store, path, patients);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->message, MessageId::kCantOpenFile);
    // Every reason follows the same prefix naming the file, and describes what the content looked
    // like.
    EXPECT_EQ(fault->text, c.name + " is not a recording Nivarel can read: " + c.why);
  }
  // A file that is not there says only that it cannot be opened.
  const auto missing = OpenRecording(store, dir / "missing.edf", patients);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->text, "");
  ExpectShownUntouched();
}

// Spreadsheet programs save "Unicode text" as UTF-16, either byte order.
TEST_F(RecordingFiles, Utf16TextReadsAsTheUtf8TextItHolds) {
  const std::string utf8 = demo::PhoneAppCsv(demo::RowsOf(kNight), {.crlf = true});
  // Builds UTF-16 by hand. The byte order mark FF FE means little-endian and FE FF means
  // big-endian. Each byte of the ASCII CSV is widened with a zero byte placed according to that
  // order.
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    std::vector<std::uint8_t> utf16 =
        bigEndian ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
    for (const char c : utf8) {
      if (bigEndian) utf16.push_back(0);
      utf16.push_back(static_cast<std::uint8_t>(c));
      if (!bigEndian) utf16.push_back(0);
    }
    ASSERT_EQ(OpenRecording(store, Write("unicode.csv", utf16), patients), std::nullopt);
    std::vector<SampleRecord> expected = demo::ExpectedSamples(kNight);
    for (SampleRecord& sample : expected)
      sample.byId = static_cast<std::uint8_t>(store.g_Patient.nId);
    EXPECT_EQ(Displayed(), expected);
    EXPECT_EQ(store.motion, demo::ExpectedMotion(kNight));
  }
}

// Our own export reads back to the same samples, also when it ends inside a data record on
// seconds without a reading.
TEST_F(RecordingFiles, OurEdfExportReadsBackToTheSameSamples) {
  // Two lengths; the second is chosen to end inside an EDF data record, as the comment above the
  // test says.
  for (const int count : {7200, 7261}) {
    SCOPED_TRACE(count);
    std::vector<SampleRecord> samples =
        MakeDemoRecording(4, count, DemoTime{2024, 2, 29, 23, 0, 0});
    // The last five samples have no SpO2 and sample 100 has no pulse, so the export must carry
    // seconds without a reading and the reader must restore them as zeros.
    for (int k = count - 5; k < count; ++k) samples[static_cast<std::size_t>(k)].bySpo2 = 0;
    samples[100].byPulseRate = 0;
    const Recording recording{samples, PatientRecord{}, "t"};
    ASSERT_TRUE(ExportEdf(recording, AnalysisResults{}, dir / "export.edf"));
    RecordingStore opened;
    ASSERT_EQ(OpenRecording(opened, dir / "export.edf", patients), std::nullopt);
    // The file keeps time, SpO2 and pulse rate; the device's extra value stays behind.
    for (SampleRecord& sample : samples) {
      // Reading back assigns ID 1 and drops wAux, so the expected samples are changed to match.
      sample.byId = 1;
      sample.wAux = 0;
    }
    EXPECT_EQ(
        (std::vector(opened.g_Samples.begin(), opened.g_Samples.begin() + opened.g_nSampleCount)),
        samples);
  }
}

TEST(OpenFilters, AllRecordingsFirstThenOneTypePerReadableFormat) {
  // The ring file pattern is "20" followed by twelve '?', which matches time-stamp names such as
  // 20231026224836. The first filter joins every pattern.
  const std::string ring = "20" + std::string(12, '?');
  EXPECT_EQ(OpenFilters(), (std::vector<std::string>{
                               "All recordings(*.dat *.edf *.csv " + ring + ")", "Data file(*.dat)",
                               "EDF/EDF+ file(*.edf)", "Ring/wrist oximeter phone app CSV(*.csv)",
                               "Ring/wrist oximeter desktop app CSV(*.csv)",
                               "Fingertip logger CSV(*.csv)", "Ring recorder file(" + ring + ")"}));
}

}  // namespace
}  // namespace nivarel
