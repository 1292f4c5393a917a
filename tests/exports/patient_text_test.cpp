// Height and weight read the same in every output for every "UnitSetup" value: any value other
// than 0 is metric, whatever system the record was saved in.
#include "formats/patient_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../views/recording_canvas.h"
#include "demo_recording.h"
#include "formats/event_report.h"
#include "formats/file_formats.h"
#include "formats/workbook_layout.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "views/analysis_page.h"
#include "views/table_page.h"
#include "views/trend_page.h"

namespace nivarel {
namespace {

// One row of the unit table: the "UnitSetup" value stored in the settings, the nUnitSystem the
// record was saved in, and the height and weight text that every output must show for that pair.
struct UnitCase {
  int unitSetup;
  int savedIn;  // nUnitSystem of the record
  const char* height;
  const char* weight;
};

// A British record holds 70 in and 150 lb, a metric one 180 cm and 80 kg.
constexpr UnitCase kUnitCases[] = {
    {0, 0, "70 in", "150 lb"},  {0, 1, "71 in", "176 lb"},   // 180 / 2.54, 80 / 0.454
    {1, 0, "178 cm", "68 kg"},  {1, 1, "180 cm", "80 kg"},   // 70 * 2.54, 150 * 0.454
    {2, 0, "178 cm", "68 kg"},  {2, 1, "180 cm", "80 kg"},   // another metric setting
    {-1, 0, "178 cm", "68 kg"}, {-1, 1, "180 cm", "80 kg"},  // a unit dialog left without choice
};

// Builds a record with ID 3 named Smith. Its height and weight hold the British numbers 70 and 150
// when savedIn is 0 and the metric numbers 180 and 80 otherwise, so each expected text in the
// table is either the raw value or its conversion.
PatientRecord Patient(int savedIn) {
  PatientRecord patient;
  patient.nId = 3;
  SetFieldText(patient.szName, "Smith");
  patient.nUnitSystem = savedIn;
  patient.fHeight = savedIn == 0 ? 70 : 180;
  patient.fWeight = savedIn == 0 ? 150 : 80;
  return patient;
}

// Keeps the height and weight cells of the workbook's patient row.
class PatientRowCells : public WorkbookCellSink {
 public:
  // Row 1 is the workbook's patient row, and its columns 4 and 5 hold height and weight. Cells
  // anywhere else are ignored.
  void Text(int row, int column, std::string_view text) override {
    if (row == 1 && column == 4) height = text;
    if (row == 1 && column == 5) weight = text;
  }
  void Number(int, int, int) override {}
  void Date(int, int, int) override {}
  void Time(int, int, int) override {}
  std::string height;
  std::string weight;
};

// Passes when at least one drawn text equals the expected height and at least one equals the
// expected weight; where on the page they are drawn is not checked.
bool PageShows(const views::testing::RecordingCanvas& canvas, const UnitCase& c) {
  return !canvas.TextsEqualTo(c.height).empty() && !canvas.TextsEqualTo(c.weight).empty();
}

TEST(PatientText, EveryOutputShowsTheSameHeightAndWeight) {
  const testing::TempDir dir;
  const Settings settings(dir / "Nivarel.ini");
  auto store = std::make_unique<RecordingStore>();
  store->ReplaceSamples(MakeDemoRecording(3, 600));
  // One store and one 600-sample demo recording serve every case; each case only rewrites the
  // setting and the patient.
  for (const UnitCase& c : kUnitCases) {
    SCOPED_TRACE("UnitSetup " + std::to_string(c.unitSetup) + ", saved in " +
                 std::to_string(c.savedIn));
    ASSERT_TRUE(settings.Write(kUnitSetup, c.unitSetup));
    store->g_Patient = Patient(c.savedIn);
    const Recording recording = DisplayedRecording(*store);
    // The height and weight end a tab-separated CRLF line in both the text export and the event
    // report, so one substring search checks each file.
    const std::string patientLine = std::string("\t0\t") + c.height + "\t" + c.weight + "\r\n";

    // These helpers get the unit value directly, while the file writers below read it back from
    // the settings file, so both paths must give the same text.
    EXPECT_EQ(HeightText(recording.patient, c.unitSetup), c.height);
    EXPECT_EQ(WeightText(recording.patient, c.unitSetup), c.weight);

    ASSERT_TRUE(FileFormatOf(dir / "out.txt")->write(recording, settings, dir / "out.txt", {}));
    EXPECT_NE(testing::FileText(dir / "out.txt").find(patientLine), std::string::npos);

    AnalysisResults held;
    ASSERT_EQ(WriteEventReport(recording, held, settings, dir / "report.txt").outcome,
              EventReportOutcome::kWritten);
    EXPECT_NE(testing::FileText(dir / "report.txt").find(patientLine), std::string::npos);

    PatientRowCells cells;
    // The workbook gets the value as read back from the settings, not the value from the table, so
    // a value that changes on its way through the file would show up here.
    EmitWorkbookCells(recording, settings.Read(kUnitSetup), cells);
    EXPECT_EQ(cells.height, c.height);
    EXPECT_EQ(cells.weight, c.weight);

    const views::PageSettings page = views::ReadPageSettings(settings);
    const views::Rect draw{0, 0, 1000, 700};
    views::testing::RecordingCanvas trend;
    const views::TrendCursor cursor;
    // The pages draw from the store itself, not from the Recording, and take their settings
    // through ReadPageSettings, so they are a separate path to the same height and weight text.
    views::DrawTrendPage(trend, views::LayOutTrendPage(draw), {*store, 0, page, cursor, false});
    EXPECT_TRUE(PageShows(trend, c)) << "trend page";
    views::testing::RecordingCanvas table;
    views::DrawTablePage(table, draw, {*store, 0, page});
    EXPECT_TRUE(PageShows(table, c)) << "table page";
    views::testing::RecordingCanvas analysis;
    views::DrawAnalysisPage(analysis, draw, true, {*store, held, page});
    EXPECT_TRUE(PageShows(analysis, c)) << "analysis page";
  }
}

// A default-constructed record reads as male, and nGender 1 reads as female.
TEST(PatientText, GenderOfTheRecord) {
  PatientRecord patient;
  EXPECT_EQ(GenderText(patient), "male");
  patient.nGender = 1;
  EXPECT_EQ(GenderText(patient), "female");
}

}  // namespace
}  // namespace nivarel
