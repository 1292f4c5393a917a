/*
 * Tests the tab-separated event report with CRLF line ends. A fixture fills a store with a patient
 * and 200 one-second samples that hold one SpO2 dip. EventReportText turns held events into lines
 * giving each event's first and last sample times. WriteEventReport writes that text only under a
 * ".txt" name, and it runs the analysis itself only when the held results contain no events.
 * ProposedEventReportName builds a file name from the patient record.
 */
#include "formats/event_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/statistics.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace nivarel {
namespace {

class EventReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.g_Patient.nId = 3;
    SetFieldText(store_.g_Patient.szName, "Smith");
    store_.g_Patient.nGender = 1;
    store_.g_Patient.nAge = 54;
    store_.g_Patient.fHeight = 170;
    store_.g_Patient.fWeight = 65;
    // With these fields the patient block reads "female", "170 cm" and "65 kg".
    store_.g_Patient.nUnitSystem = 1;
    // 200 samples from 2010-05-28 22:58:00, one a second; a desaturation at 100..109.
    for (int k = 0; k < 200; ++k) {
      SampleRecord& s = store_.g_Samples[k];
      // Seconds counted from 22:00: k = 190 gives 3670, which is 23:01:10.
      const int second = 58 * 60 + k;
      s = SampleRecord{.byId = 3,
                       .byYear = 10,
                       .byMonth = 5,
                       .byDay = 28,
                       .byHour = static_cast<std::uint8_t>(22 + second / 3600),
                       .byMinute = static_cast<std::uint8_t>(second / 60 % 60),
                       .bySecond = static_cast<std::uint8_t>(second % 60),
                       .bySpo2 = static_cast<std::uint8_t>(k >= 100 && k < 110 ? 90 : 97),
                       .byPulseRate = 70};
    }
    store_.g_nSampleCount = 200;
  }

  testing::TempDir temp_;
  std::filesystem::path folder_ = temp_.path();
  Settings settings_{folder_ / "Nivarel.ini"};
  RecordingStore store_;
};

constexpr const char* kPatientBlock =
    "PatId\tName\r\n3\tSmith\r\n\r\ngender\tAge\tHeight\tWeight\r\nfemale\t54\t170 cm\t65 kg\r\n";
constexpr const char* kHeading =
    "Start Date&Time\t\tEnd Date&Time\t\tKeep Count\tMax Value\tMin Value\r\n";

TEST_F(EventReportTest, WithoutEventsHasThirteenLines) {
  const std::string text = EventReportText(DisplayedRecording(store_), AnalysisResults{}, 1);
  EXPECT_EQ(text, std::string(kPatientBlock) + "\r\n\r\nSpO2 Event\r\n" + kHeading +
                      "\r\n\r\nPR Event\r\n" + kHeading);
  // Thirteen line ends: six in the patient block, and two blank lines, a title and a heading for
  // each of the two sections.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
}

TEST_F(EventReportTest, EventLinesGiveFirstAndLastSampleTimes) {
  AnalysisResults results;
  // Starting at sample 100 with length 10, the event spans 22:59:40 to 22:59:49, the last sample
  // being start + length − 1.
  results.spo2Events = {{.nStart = 100, .nLength = 10, .nMax = 93, .nMin = 90, .nTriggerDrop = 4}};
  results.prEvents = {{.nStart = 0, .nLength = 8, .nMax = 64, .nMin = 60, .nTriggerDrop = 6},
                      {.nStart = 190, .nLength = 10, .nMax = 66, .nMin = 61, .nTriggerDrop = 7}};
  EXPECT_EQ(EventReportText(DisplayedRecording(store_), results, 1),
            std::string(kPatientBlock) + "\r\n\r\nSpO2 Event\r\n" + kHeading +
                "2010/05/28-22:59:40\t2010/05/28-22:59:49\t10\t\t93\t\t90\r\n" +
                "\r\n\r\nPR Event\r\n" + kHeading +
                "2010/05/28-22:58:00\t2010/05/28-22:58:07\t8\t\t64\t\t60\r\n" +
                "2010/05/28-23:01:10\t2010/05/28-23:01:19\t10\t\t66\t\t61\r\n");
}

TEST_F(EventReportTest, RunsTheAnalysisOnlyWhenNoEventsAreHeld) {
  AnalysisResults held;
  const auto first = folder_ / "first.txt";
  ASSERT_EQ(WriteEventReport(DisplayedRecording(store_), held, settings_, first).outcome,
            EventReportOutcome::kWritten);
  // The event found was stored in held, so later reports reuse it.
  ASSERT_EQ(held.spo2Events.size(), 1u);
  EXPECT_NE(
      testing::FileText(first).find("2010/05/28-22:59:40\t2010/05/28-22:59:49\t10\t\t90\t\t90\r\n"),
      std::string::npos);

  // A threshold the held events were not found with does not change the report.
  ASSERT_TRUE(settings_.Write(kDesaturationsEvent, 10));
  const auto second = folder_ / "second.txt";
  ASSERT_EQ(WriteEventReport(DisplayedRecording(store_), held, settings_, second).outcome,
            EventReportOutcome::kWritten);
  EXPECT_EQ(testing::FileText(second), testing::FileText(first));

  // With nothing held (another recording was opened) the events are found again.
  held = AnalysisResults{};
  ASSERT_EQ(WriteEventReport(DisplayedRecording(store_), held, settings_, second).outcome,
            EventReportOutcome::kWritten);
  // The new threshold of 10 is now set, and the dip from 97 to 90 gives no event, so nothing is
  // held.
  EXPECT_TRUE(held.spo2Events.empty());
}

// Upper-case ".TXT" and a name without an extension are both refused and create no file. A folder
// that does not exist gives kCantCreateFile.
TEST_F(EventReportTest, OnlyExactTxtNamesAreWritten) {
  AnalysisResults held;
  EXPECT_EQ(
      WriteEventReport(DisplayedRecording(store_), held, settings_, folder_ / "report.TXT").outcome,
      EventReportOutcome::kNotTextFile);
  EXPECT_EQ(
      WriteEventReport(DisplayedRecording(store_), held, settings_, folder_ / "report").outcome,
      EventReportOutcome::kNotTextFile);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "report.TXT"));
  EXPECT_EQ(WriteEventReport(DisplayedRecording(store_), held, settings_,
                             folder_ / "missing" / "report.txt")
                .outcome,
            EventReportOutcome::kCantCreateFile);
}

TEST_F(EventReportTest, ProposedName) {
  // Built from the patient's id and name.
  EXPECT_EQ(ProposedEventReportName(store_.g_Patient), "ID 3  Name Event Smith");
}

}  // namespace
}  // namespace nivarel
