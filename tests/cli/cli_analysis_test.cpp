/*
 * Runs the built nivarel-cli as a separate process in a temporary folder that holds patient 3's
 * record and a twelve-second recording, r.dat. Each test checks the exit code, standard output,
 * error text or written files of the analyse, report, export or events command. The fixture
 * prepares the folder before each test, and Run starts the program in that folder, so relative
 * names such as r.dat and out.txt resolve there. Values written to Nivarel.ini change the
 * thresholds and units. Exit code 0 is success, 1 a failed file operation, and 2 a wrong command
 * line.
 */
#include <gtest/gtest.h>

#include "store/dat_file.h"
#include "store/file_io.h"
#include "store/messages.h"
#include "store/patient_file.h"
#include "store/settings.h"
#include "support/file_text.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;

// A copy of nivarel-cli in its own folder, with its own patient file and settings file, so the
// files beside the program and in the current directory belong to the test alone.
class CliAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(NIVAREL_CLI, cli_);
    const PatientFile patients(dir_ / "bldb" / "pationtrec.dat");
    // Ensure must report that it created the patient file rather than found one.
    ASSERT_EQ(patients.Ensure(), PatientFile::EnsureResult::kCreated);
    RecordingStore store;
    // Patient id 3, stored in slot 3, is the id written into r.dat, so report and export find this
    // record through the file's id.
    store.g_Patient.nId = 3;
    SetFieldText(store.g_Patient.szName, "Smith");
    store.g_Patient.nAge = 54;
    // These print as 70 in and 150 lb by default, and as 178 cm and 68 kg with kUnitSetup 1: 70 ×
    // 2.54 = 177.8 and 150 × 0.4536 ≈ 68.0.
    store.g_Patient.fHeight = 70;
    store.g_Patient.fWeight = 150;
    ASSERT_TRUE(patients.StorePatientSlot(store, 3));
    ASSERT_TRUE(WriteFileReplacing(dir_ / "r.dat", EncodeDatFile(3, Recording(), "Night")));
  }

  // SpO2 97, ten samples at 93 from index 1, then 97 again; pulse 70 throughout.
  static std::vector<SampleRecord> Recording() {
    // Seconds 0 to 11 after 22:00 on 2010/05/28, as the report prints them; SpO2 is 93 for k from
    // 1 to 10 and 97 for k 0 and 11.
    std::vector<SampleRecord> samples(12);
    for (int k = 0; k < 12; ++k) {
      samples[k] = {.byId = 3,
                    .byYear = 10,
                    .byMonth = 5,
                    .byDay = 28,
                    .byHour = 22,
                    .byMinute = 0,
                    .bySecond = static_cast<std::uint8_t>(k),
                    .bySpo2 = static_cast<std::uint8_t>(k >= 1 && k <= 10 ? 93 : 97),
                    .byPulseRate = 70};
    }
    return samples;
  }

  testing::ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), cli_.string());
    return RunProcess(args, dir_.path());
  }

  TempDir dir_;
  std::filesystem::path cli_ = dir_ / "nivarel-cli";
};

TEST_F(CliAnalysisTest, AnalysePrintsTheFiguresWithTheThresholdsOfTheSettingsFile) {
  // Only pulseEvent is set, to 9; the other thresholds in the output are the ones used when no
  // setting is present.
  ASSERT_TRUE(Settings(dir_ / "Nivarel.ini").Write(kPulseEvent, 9));
  const auto result = Run({"analyse", "r.dat"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // spo2Avg 93 drops the fraction of (2 × 97 + 10 × 93) / 12 ≈ 93.67, which clinical prints in
  // full as spo2Mean. The spo2 index is one event in 12 seconds scaled to an hour, 3600 / 12 =
  // 300. spo2Above counts the two samples at 97, above satHigh 94.
  EXPECT_EQ(result.out,
            "{\"samples\":12,\"thresholds\":{\"satHigh\":94,\"satLow\":88,\"prHigh\":150,"
            "\"prLow\":60,\"desatEvent\":4,\"pulseEvent\":9},\"stats\":{\"spo2Max\":97,"
            "\"spo2Min\":93,\"spo2Avg\":93,\"spo2Above\":2,\"spo2Below\":0,\"prMax\":70,"
            "\"prMin\":70,\"prAvg\":70,\"prAbove\":0,\"prBelow\":0},\"spo2\":{\"count\":1,"
            "\"index\":300,\"totalDur\":10,\"avgDur\":10,\"avgMax\":93,\"avgMin\":93,"
            "\"maxDrop\":4,\"maxDur\":10,\"events\":[{\"start\":1,\"length\":10,\"max\":93,"
            "\"min\":93,\"triggerDrop\":4}]},\"pr\":{\"count\":0,\"index\":0,\"totalDur\":0,"
            "\"avgDur\":0,\"avgMax\":0,\"avgMin\":0,\"maxDrop\":0,\"maxDur\":0,\"events\":[]},"
            // The two seconds at 97 and ten at 93 in their bands, the nadir from second 1, every
            // pulse rate of 70 in the class 70-79.
            "\"summary\":{\"periodBegin\":0,\"periodEnd\":12,\"periodSeconds\":12,"
            "\"analysedSeconds\":12,\"excluded\":[],\"noReadingSeconds\":0,"
            "\"below50Seconds\":0,\"nadirSecond\":1,\"bandSeconds\":[2,10,0,0,0,0],"
            "\"depthCounts\":[0,0,0,0],\"durationCounts\":[0,0,0,0,0],\"longest\":null,"
            "\"deepest\":null,\"prLowestHeld\":70,\"prHighestHeld\":70,"
            "\"pulseClassSeconds\":[0,0,0,0,12,0,0,0,0,0]},"
            "\"clinical\":{\"validSeconds\":12,\"invalidSeconds\":0,\"spo2Nadir\":93,"
            "\"spo2Mean\":93.66666666666667,\"spo2Median\":93.0,\"prMin\":70,\"prMean\":70.0,"
            "\"prMax\":70,\"below90Seconds\":0,\"atOrBelow88Seconds\":0,\"below80Seconds\":0,"
            "\"homeOxygenRule\":false,\"area90\":0.0,\"odi3Events\":0,\"odi3\":0.0,"
            "\"odi4Events\":0,\"odi4\":0.0,\"desaturationBurden\":0.0,\"below50Seconds\":0,"
            "\"artefactSeconds\":0,\"longFalls\":0,\"pulseRiseEvents\":0,"
            "\"pulseRiseIndex\":0.0,\"desaturationsWithMotion\":null},\"edits\":{"
            "\"recordingSeconds\":12,\"periodStart\":0,\"periodEnd\":12,"
            "\"outsidePeriodSeconds\":0,\"excludedSeconds\":0,\"analysedSeconds\":12,"
            "\"excluded\":[]}}\n");
}

TEST_F(CliAnalysisTest, ClinicalFiguresWithoutAValidSampleAreZero) {
  std::vector<SampleRecord> samples = Recording();
  for (SampleRecord& sample : samples) {
    // 127 for SpO2 and 255 for pulse mark a second with no reading. All twelve seconds are
    // therefore invalid, every clinical figure is 0, and nadirSecond is -1.
    sample.bySpo2 = 127;
    sample.byPulseRate = 255;
  }
  ASSERT_TRUE(WriteFileReplacing(dir_ / "lost.dat", EncodeDatFile(3, samples, "Night")));
  const auto result = Run({"analyse", "lost.dat"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Checked by substring, since only the clinical and summary parts are at issue here.
  EXPECT_NE(
      result.out.find(
          ",\"clinical\":{\"validSeconds\":0,\"invalidSeconds\":12,\"spo2Nadir\":0,\"spo2Mean\":0."
          "0,"
          "\"spo2Median\":0.0,\"prMin\":0,\"prMean\":0.0,\"prMax\":0,\"below90Seconds\":0,"
          "\"atOrBelow88Seconds\":0,\"below80Seconds\":0,\"homeOxygenRule\":false,\"area90\":0.0,"
          "\"odi3Events\":0,\"odi3\":0.0,\"odi4Events\":0,\"odi4\":0.0,\"desaturationBurden\":0.0,"
          "\"below50Seconds\":0,\"artefactSeconds\":0,\"longFalls\":0,\"pulseRiseEvents\":0,"
          "\"pulseRiseIndex\":0.0,\"desaturationsWithMotion\":null},"),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find(",\"summary\":{\"periodBegin\":0,\"periodEnd\":12,\"periodSeconds\":12,"
                            "\"analysedSeconds\":0,\"excluded\":[],\"noReadingSeconds\":12,"
                            "\"below50Seconds\":0,\"nadirSecond\":-1,"),
            std::string::npos)
      << result.out;
}

TEST_F(CliAnalysisTest, ReportCarriesThePatientRecordOfTheFilesId) {
  const auto result = Run({"report", "r.dat", "out.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string heading =
      "Start Date&Time\t\tEnd Date&Time\t\tKeep Count\tMax Value\tMin Value\r\n";
  // Lines end in CR LF. The one SpO2 event runs from second 1 to second 10, with 10 samples at 93,
  // and the PR section has its heading but no rows.
  EXPECT_EQ(testing::FileText(dir_ / "out.txt"),
            "PatId\tName\r\n3\tSmith\r\n\r\ngender\tAge\tHeight\tWeight\r\n"
            "male\t54\t70 in\t150 lb\r\n\r\n\r\nSpO2 Event\r\n" +
                heading + "2010/05/28-22:00:01\t2010/05/28-22:00:10\t10\t\t93\t\t93\r\n" +
                "\r\n\r\nPR Event\r\n" + heading);
}

TEST_F(CliAnalysisTest, ExportWritesTheFormatOfTheExtension) {
  // kUnitSetup 1 switches height and weight to centimetres and kilograms.
  ASSERT_TRUE(Settings(dir_ / "Nivarel.ini").Write(kUnitSetup, 1));
  const auto result = Run({"export", "r.dat", "out.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string text = testing::FileText(dir_ / "out.txt");
  EXPECT_EQ(text.substr(0, text.find("Date&Time")),
            "PatId\tName\r\n3\tSmith\r\n\r\ngender\tAge\tHeight\tWeight\r\n"
            "male\t54\t178 cm\t68 kg\r\n\r\n\r\n");
  // Second 11 of the recording, SpO2 97 and pulse 70, as a tab-separated row.
  EXPECT_NE(text.find("2010/05/28 22:00:11\t\t\t97\t\t70\r\n"), std::string::npos);

  const std::pair<std::string, std::string> formats[] = {
      {"out.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
      {"out.xlsx", "PK\x03\x04"},
      {"out.edf", "0       "},
  };
  // Each format is chosen from the name's extension alone, and only the file's leading bytes are
  // compared.
  for (const auto& [name, start] : formats) {
    const auto written = Run({"export", "r.dat", name});
    EXPECT_EQ(written.exitCode, 0) << name << written.err;
    EXPECT_EQ(testing::FileText(dir_ / name).substr(0, start.size()), start) << name;
  }
}

// Exporting to a link (a name in the working folder for a file in a shared folder) writes the
// file the link points to, in every format, and keeps the link.
TEST_F(CliAnalysisTest, ExportThroughALinkWritesTheLinkedFile) {
  std::filesystem::create_directory(dir_ / "shared");
  for (const std::string extension : {"txt", "xls", "xlsx", "edf"}) {
    const std::string link = "latest." + extension;
    const std::filesystem::path target = std::filesystem::path("shared") / ("night." + extension);
    ASSERT_TRUE(WriteFileReplacing(dir_ / target, std::string_view("old")));
    // The link's relative target resolves from dir_, where the link sits, to
    // shared/night.<extension>.
    std::filesystem::create_symlink(target, dir_ / link);
    const auto result = Run({"export", "r.dat", link});
    EXPECT_EQ(result.exitCode, 0) << link << result.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / link)) << link;
    // The target starts as the three bytes old, so a larger size shows it was rewritten, and
    // is_symlink shows the link was not replaced by a plain file.
    EXPECT_GT(std::filesystem::file_size(dir_ / target), 3u) << link;
  }
}

// One row a desaturation, seconds counted from the first sample: a dip by 4 points, and one by 7
// with a missing second inside it.
TEST_F(CliAnalysisTest, EventsPrintsTheDesaturationsAsCsv) {
  // Indexes 0-59 are 96, 60-71 are 92, 72-111 are 96, 112 is 93, 113-117 are 89, 118 is 127 with
  // no reading, 119-124 are 89 and 125 is 92, then 96. The second dip spans 112 to 125, 14
  // seconds, with the missing second included.
  std::vector<int> spo2(60, 96);
  spo2.insert(spo2.end(), 12, 92);
  spo2.insert(spo2.end(), 40, 96);
  spo2.push_back(93);
  spo2.insert(spo2.end(), 5, 89);
  spo2.push_back(127);
  spo2.insert(spo2.end(), 6, 89);
  spo2.push_back(92);
  spo2.insert(spo2.end(), 10, 96);
  // Every sample copies the first of Recording(), so only SpO2 differs, and startSecond is the
  // sample's index.
  std::vector<SampleRecord> samples(spo2.size(), Recording()[0]);
  for (std::size_t i = 0; i < spo2.size(); ++i) {
    samples[i].bySpo2 = static_cast<std::uint8_t>(spo2[i]);
  }
  ASSERT_TRUE(WriteFileReplacing(dir_ / "dips.dat", EncodeDatFile(3, samples, "Night")));
  const auto result = Run({"events", "dips.dat"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "startSecond,durationSeconds,baseline,nadir,depth\n"
            "60,12,96,92,4\n"
            "112,14,96,89,7\n");
}

// With --pulse the pulse-rate rises, in their own columns; readings below 50 % and artefacts are
// counted apart in the clinical figures.
TEST_F(CliAnalysisTest, EventsPrintsThePulseRisesWithPulse) {
  std::vector<int> pulseRate(30, 60);
  pulseRate.insert(pulseRate.end(), 6, 70);
  pulseRate.insert(pulseRate.end(), 20, 60);
  std::vector<SampleRecord> samples(pulseRate.size(), Recording()[0]);
  for (std::size_t i = 0; i < pulseRate.size(); ++i) {
    // Samples 0-2 read 40 and give below50Seconds 3, and the lone 60 at sample 10 is the one
    // artefact second.
    samples[i].bySpo2 = i == 10 ? 60 : i < 3 ? 40 : 96;
    samples[i].byPulseRate = static_cast<std::uint8_t>(pulseRate[i]);
  }
  ASSERT_TRUE(WriteFileReplacing(dir_ / "rise.dat", EncodeDatFile(3, samples, "Night")));
  const auto result = Run({"events", "rise.dat", "--pulse"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "startSecond,durationSeconds,baseline,peak,rise\n30,6,60,70,10\n");
  // The rise index is one event in 56 seconds scaled to an hour: 3600 / 56 ≈ 64.2857.
  const std::string json = Run({"analyse", "rise.dat"}).out;
  EXPECT_NE(json.find("\"below50Seconds\":3,\"artefactSeconds\":1,\"longFalls\":0,"
                      "\"pulseRiseEvents\":1,\"pulseRiseIndex\":64.28571428571429,"
                      "\"desaturationsWithMotion\":null}"),
            std::string::npos)
      << json;
}

// A recording EDF+ cannot hold is refused with the reason, and no file is left behind.
TEST_F(CliAnalysisTest, ExportToEdfSaysWhyARecordingCannotBeHeld) {
  std::vector<SampleRecord> badDate = Recording();
  badDate.front().byMonth = 13;
  // An empty recording and one whose first sample has month 13 are the two refusals.
  ASSERT_TRUE(WriteFileReplacing(dir_ / "empty.dat", EncodeDatFile(3, {}, "Night")));
  ASSERT_TRUE(WriteFileReplacing(dir_ / "date.dat", EncodeDatFile(3, badDate, "Night")));
  const std::pair<const char*, MessageId> cases[] = {{"empty.dat", MessageId::kEdfNoSamples},
                                                     {"date.dat", MessageId::kEdfStartDateNotHeld}};
  // Counts the folder's entries, so a temporary or partial file left by a failed export would
  // change the count.
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir_.path()),
                         std::filesystem::directory_iterator());
  };
  const auto before = entries();
  for (const auto& [file, message] : cases) {
    const auto result = Run({"export", file, "out.edf"});
    EXPECT_EQ(result.exitCode, 1) << file;
    // The error is exactly the message's default text, and that text itself begins with the prefix
    // checked next.
    EXPECT_EQ(result.err, std::string(DefaultMessageText(message)) + "\n");
    EXPECT_TRUE(result.err.starts_with("Can't create the file: ")) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.edf"));
  EXPECT_EQ(entries(), before);
}

TEST_F(CliAnalysisTest, FailuresAndWrongArguments) {
  // A missing input file and an output folder that does not exist are both failures, with exit
  // code 1.
  const auto missing = Run({"export", "none.dat", "out.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "can't open the file\n");
  const auto unwritable = Run({"report", "r.dat", "no/out.txt"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err, "Can't create the file: the folder does not exist\n");
  // An upper-case extension, an unsupported extension, a missing file argument and extra arguments
  // are usage errors with exit code 2, and no out.TXT is created.
  EXPECT_EQ(Run({"report", "r.dat", "out.TXT"}).exitCode, 2);
  EXPECT_EQ(Run({"export", "r.dat", "out.csv"}).exitCode, 2);
  EXPECT_EQ(Run({"analyse"}).exitCode, 2);
  EXPECT_EQ(Run({"events", "r.dat", "more"}).exitCode, 2);
  EXPECT_EQ(Run({"events", "r.dat", "--pulse", "more"}).exitCode, 2);
  EXPECT_EQ(Run({"events", "none.dat"}).exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.TXT"));
}

}  // namespace
}  // namespace nivarel
