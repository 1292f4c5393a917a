#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/statistics.h"
#include "recording_canvas.h"
#include "store/messages.h"
#include "view_fixtures.h"
#include "views/analysis_page.h"
#include "views/table_page.h"
#include "views/trend_page.h"
#include "views/view_text.h"

namespace nivarel::views {
namespace {

using testing::RecordingCanvas;
using testing::StoreWithSamples;

const NumberedText kMale{static_cast<int>(MessageId::kMale), "male"};

// A strings file that gives each of `texts` the text "<number>".
StringTable MarkedTable(const std::vector<NumberedText>& texts) {
  std::string file;
  for (const NumberedText& text : texts) {
    file += std::to_string(text.number) + "=<" + std::to_string(text.number) + ">\n";
  }
  return StringTable::Parse(file);
}

bool DrewTextContaining(const RecordingCanvas& canvas, std::string_view part) {
  for (const auto& text : canvas.texts) {
    if (text.text.find(part) != std::string::npos) return true;
  }
  return false;
}

// Every overridden label and the patient's gender appear as the strings file has them, and none
// of them in its built-in words.
void ExpectOverridden(const RecordingCanvas& canvas, const std::vector<NumberedText>& texts) {
  for (const NumberedText& text : texts) {
    SCOPED_TRACE(text.number);
    EXPECT_TRUE(DrewTextContaining(canvas, "<" + std::to_string(text.number) + ">"));
    EXPECT_TRUE(canvas.TextsEqualTo(text.builtIn).empty());
  }
}

TEST(PageStrings, EveryPageTakesItsLabelsFromTheStringTable) {
  const auto store = StoreWithSamples(3000);
  for (int i = 1000; i < 1040; ++i) store->g_Samples[i].bySpo2 = 85;
  AnalysisResults results;
  ComputeStatistics(*store, Settings(), results);

  const std::vector<NumberedText> trendTexts{
      text::kPatientData,    text::kName,      text::kGender,
      text::kPulseRateTitle, text::kSpo2Title, text::kRecordDate,
      text::kStartTime,      text::kComments,  kMale};
  const StringTable trendStrings = MarkedTable(trendTexts);
  PageSettings trendSettings;
  trendSettings.strings = &trendStrings;
  RecordingCanvas trend;
  const TrendCursor cursor;
  DrawTrendPage(trend, LayOutTrendPage({0, 0, 1000, 700}), {*store, 0, trendSettings, cursor});
  ExpectOverridden(trend, trendTexts);

  const std::vector<NumberedText> tableTexts{text::kItem,    text::kDate, text::kTime,
                                             text::kEndDate, text::kName, kMale};
  const StringTable tableStrings = MarkedTable(tableTexts);
  PageSettings tableSettings;
  tableSettings.strings = &tableStrings;
  RecordingCanvas table;
  DrawTablePage(table, {0, 0, 1000, 700}, {*store, 0, tableSettings});
  ExpectOverridden(table, tableTexts);

  const std::vector<NumberedText> analysisTexts{
      text::kEventData,      text::kTotalEvents, text::kDiagnose,       text::kTimes, text::kEvent,
      text::kGraphicSummary, text::kName,        text::kDesatEventLead, kMale};
  const StringTable analysisStrings = MarkedTable(analysisTexts);
  PageSettings analysisSettings;
  analysisSettings.strings = &analysisStrings;
  RecordingCanvas analysis;
  DrawAnalysisPage(analysis, {0, 0, 1000, 1400}, true, {*store, results, analysisSettings});
  ExpectOverridden(analysis, analysisTexts);
}

TEST(PageStrings, WithoutAStringsFileThePagesUseTheBuiltInTexts) {
  const auto store = StoreWithSamples(100);
  RecordingCanvas table;
  DrawTablePage(table, {0, 0, 1000, 700}, {*store, 0, {}});
  for (const NumberedText& text : {text::kItem, text::kName, kMale}) {
    EXPECT_FALSE(table.TextsEqualTo(text.builtIn).empty()) << text.builtIn;
  }
}

}  // namespace
}  // namespace nivarel::views
