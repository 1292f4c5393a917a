#include "views/patient_report_page.h"

#include <gtest/gtest.h>

#include "recording_canvas.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;

PatientReport ReportOfNightsStarting(std::initializer_list<const char*> starts) {
  PatientReport report;
  report.name = "Ann Example";
  for (const char* start : starts) {
    report.nights.push_back(
        MakeNightRow(start, 8 * 3600, [](std::string_view) { return std::nullopt; }));
  }
  return report;
}

TEST(PatientReportPage, TheNightsLineGivesTheirPeriodOrTheirOneDate) {
  const Rect paper{0, 0, 2100, 2970};
  const struct {
    PatientReport report;
    const char* line;
  } cases[] = {
      {ReportOfNightsStarting({"2024-06-01 22:00:00", "2024-07-01 23:00:00"}),
       "2, from 2024-06-01 to 2024-07-01"},
      {ReportOfNightsStarting({"2020-01-01 22:00:00", "2020-01-01 22:00:00"}), "2, on 2020-01-01"},
      {ReportOfNightsStarting({}), "none"},
  };
  for (const auto& [report, line] : cases) {
    RecordingCanvas canvas;
    DrawPatientReportPage(canvas, paper, report, 0);
    EXPECT_EQ(canvas.TextsEqualTo(line).size(), 1u) << line;
  }
}

}  // namespace
}  // namespace nivarel::views
