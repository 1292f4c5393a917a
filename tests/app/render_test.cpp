#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/page_render.h"
#include "demo_recording.h"
#include "store/dat_file.h"
#include "store/file_io.h"
#include "support/motion_night.h"
#include "support/pdf_words.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "views/analysis_page.h"
#include "views/page_minimum.h"
#include "views/review_layout.h"
#include "views/trend_page.h"
#include "views/view_style.h"

namespace nivarel {
namespace {

using testing::RunProcess;
using testing::TempDir;
using views::Color;
namespace style = views::style;

constexpr int kSpo2 = 95;
constexpr int kPulse = 70;

// A recording with level curves, so that the curves cross known pixels.
std::filesystem::path WriteLevelRecording(const TempDir& dir, int count) {
  auto samples = MakeDemoRecording(1, count);
  for (SampleRecord& s : samples) {
    s.bySpo2 = kSpo2;
    s.byPulseRate = kPulse;
  }
  const auto path = dir / "level.dat";
  EXPECT_TRUE(WriteFileReplacing(path, EncodeDatFile(1, samples, "ReportTitle")));
  return path;
}

QImage Render(const TempDir& dir, const std::filesystem::path& input, const std::string& view,
              const std::vector<std::string>& extra = {}) {
  const auto out = dir / (view + ".png");
  std::vector<std::string> command = {NIVAREL_CLI, "render", input.string(), "--view",
                                      view,        "--out",  out.string()};
  command.insert(command.end(), extra.begin(), extra.end());
  const auto result = RunProcess(command, dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return QImage(QString::fromStdString(out.string()));
}

::testing::AssertionResult HasColor(const QImage& image, int x, int y, Color expected) {
  const QColor actual = image.pixelColor(x, y);
  if (actual == QColor(expected.r, expected.g, expected.b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.red()
                                       << ',' << actual.green() << ',' << actual.blue();
}

TEST(Render, TrendPngAtTheDefaultSize) {
  TempDir dir;
  const QImage image = Render(dir, WriteLevelRecording(dir, 3000), "trend");
  ASSERT_EQ(image.size(), QSize(1280, 800));
  const views::TrendLayout layout = views::LayOutTrendPage({0, 0, 1280, 800});
  const int h = layout.plotHeight;
  EXPECT_TRUE(HasColor(image, 3, 3, style::kTrendBackground));
  EXPECT_TRUE(
      HasColor(image, layout.header.right - 5, layout.header.top + 10, style::kTrendHeaderFill));
  EXPECT_TRUE(
      HasColor(image, layout.spo2Panel.right - 5, layout.spo2Panel.top + 5, style::kSpo2PanelFill));
  EXPECT_TRUE(
      HasColor(image, layout.prPanel.right - 5, layout.prPanel.top + 5, style::kPrPanelFill));
  const int column = layout.spo2Plot.left + 15;
  EXPECT_TRUE(HasColor(image, column, layout.spo2Plot.bottom - kSpo2 * h / 100,
                       style::kSpo2CurvePen.color));
  EXPECT_TRUE(
      HasColor(image, column, layout.prPlot.bottom - kPulse * h / 300, style::kPrCurvePen.color));
  EXPECT_TRUE(HasColor(image, column, layout.spo2Plot.bottom, style::kAxisPen.color));
}

TEST(Render, TablePngAtAGivenSize) {
  TempDir dir;
  const QImage image = Render(dir, WriteLevelRecording(dir, 3000), "table", {"--size", "1000x700"});
  ASSERT_EQ(image.size(), QSize(1000, 700));
  // Title 25 · 1.6 = 40 high; the patient box five label rows of 18 and 4; the record box 45.
  const int tableTop = 40 + 5 * 18 + 4 + 45;
  EXPECT_TRUE(HasColor(image, 3, 3, style::kTableBackground));
  EXPECT_TRUE(HasColor(image, 10, tableTop + 22, style::kGridPen.color));
  EXPECT_TRUE(HasColor(image, 500, tableTop + 2 * 22, style::kGridPen.color));
}

TEST(Render, AnalysisPngShowsTheSheetAndTheSummaryCurves) {
  TempDir dir;
  const int count = 3000;
  const QImage image =
      Render(dir, WriteLevelRecording(dir, count), "analysis", {"--size", "1000x700"});
  ASSERT_EQ(image.size(), QSize(1000, 700));
  const views::Rect sheet = views::AnalysisSheet({0, 0, 1000, 700}, false);
  EXPECT_TRUE(HasColor(image, 5, 5, style::kAnalysisBackground));
  EXPECT_TRUE(HasColor(image, sheet.left + 2, sheet.top + 2, style::kWhite));
  // Title 40 high; patient box five rows of 14 and 4; record box 45; then 10 down.
  const int summaryTop = sheet.top + 40 + 5 * 14 + 4 + 45 + 10;
  const views::SummaryGeometry g = views::LayOutGraphicSummary(
      {sheet.left + 20, summaryTop, sheet.right - 10, sheet.bottom - 10}, count);
  const int h = g.graphHeight;
  const int column = g.axisX + 50;
  EXPECT_TRUE(
      HasColor(image, column, g.top + (100 - kSpo2) * h / 30, style::kSummarySpo2Pen.color));
  EXPECT_TRUE(
      HasColor(image, column, g.prTop + (180 - kPulse) * h / 140, style::kSummaryPrPen.color));
}

// A level night with a stretch of missing SpO2, rendered at a span and start of its own.
TEST(Render, ReviewPngShowsTheRequestedSpanWithMissingReadingsAsABand) {
  TempDir dir;
  auto samples = MakeDemoRecording(1, 3000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i].bySpo2 = i >= 1500 && i < 1600 ? 0 : kSpo2;
    samples[i].byPulseRate = kPulse;
  }
  const auto input = dir / "gap.dat";
  ASSERT_TRUE(WriteFileReplacing(input, EncodeDatFile(1, samples, "ReportTitle")));
  const QImage image =
      Render(dir, input, "review", {"--span", "600", "--at", "1200", "--size", "1280x800"});
  ASSERT_EQ(image.size(), QSize(1280, 800));
  const views::ReviewLayout l = views::LayOutReviewPage({0, 0, 1280, 800});
  const views::TimeWindow window{1200, 600};
  const views::ValueAxis axis = views::Spo2AxisFor(views::Spo2AxisChoice::kAutomatic, kSpo2);
  const int row = views::ValueRow(axis, l.spo2Plot, kSpo2);
  EXPECT_TRUE(HasColor(image, views::ColumnOfSecond(l.spo2Plot, window, 1300), row,
                       style::kReviewSpo2Pen.color));
  EXPECT_TRUE(
      HasColor(image, views::ColumnOfSecond(l.spo2Plot, window, 1550), row, style::kMissingBand));
  EXPECT_TRUE(HasColor(image, views::ColumnOfSecond(l.spo2Plot, window, 1700), row,
                       style::kReviewSpo2Pen.color));
  const views::Rect outline = views::OverviewWindowRect(l, 3000, window);
  EXPECT_TRUE(HasColor(image, outline.left, (outline.top + outline.bottom) / 2, style::kBlack));
}

// The motion night's strip: the lone burst at its highest level, stillness white, the first dip
// shaded with the movement before it drawn low.
void ExpectMotionStrip(const QImage& image) {
  using testing::MotionNight;
  ASSERT_EQ(image.size(), QSize(1280, 800));
  const views::ReviewLayout l = views::LayOutReviewPage({0, 0, 1280, 800}, true);
  const views::TimeWindow night{0, MotionNight::kSeconds};
  const views::Rect& strip = l.motionPlot;
  const int lone = views::ColumnOfSecond(strip, night, MotionNight::kLoneMotionSecond + 2);
  EXPECT_TRUE(HasColor(image, lone, strip.bottom - 3, style::kMotionPen.color));
  EXPECT_TRUE(HasColor(image, lone, strip.top + 3, style::kMotionPen.color)) << "the highest level";
  const int still = views::ColumnOfSecond(strip, night, 110);
  EXPECT_TRUE(HasColor(image, still, strip.bottom - 3, style::kWhite));
  // The first dip is shaded on the strip, the movement before it drawn low.
  const int dip = views::ColumnOfSecond(strip, night, MotionNight::kFirstDipSecond + 8);
  EXPECT_TRUE(HasColor(image, dip, strip.top + 3, style::kDesaturationShade));
  const int before = views::ColumnOfSecond(strip, night, MotionNight::kMotionBeforeFirstDip);
  EXPECT_TRUE(HasColor(image, before, strip.bottom - 3, style::kMotionPen.color));
  EXPECT_FALSE(HasColor(image, before, strip.top + 3, style::kMotionPen.color));
}

// A night that records motion, from the phone app's CSV or a sleep lab's EDF file with an
// "Activity" signal, gets a motion strip under the pulse plot, painted by the real Qt painter; a
// night without motion keeps its plots and draws no motion.
TEST(Render, ReviewPngOfANightWithMotionDrawsTheMotionStrip) {
  using testing::MotionNight;
  TempDir dir;
  const auto writeEdf = [&](const char* name, bool withActivity) {
    const std::vector<std::uint8_t> edf = MotionNight::Edf(withActivity);
    return WriteFileReplacing(
        dir / name, std::string_view(reinterpret_cast<const char*>(edf.data()), edf.size()));
  };
  ASSERT_TRUE(WriteFileReplacing(dir / "ring.csv", std::string_view(MotionNight::Csv())));
  ASSERT_TRUE(writeEdf("lab.edf", true));
  ASSERT_TRUE(writeEdf("still.edf", false));
  for (const char* name : {"ring.csv", "lab.edf"}) {
    SCOPED_TRACE(name);
    ExpectMotionStrip(Render(dir, dir / name, "review", {"--size", "1280x800"}));
  }

  const QColor motion(style::kMotionPen.color.r, style::kMotionPen.color.g,
                      style::kMotionPen.color.b);
  for (const auto& input : {WriteLevelRecording(dir, 3000), dir / "still.edf"}) {
    SCOPED_TRACE(input.filename().string());
    const QImage image = Render(dir, input, "review", {"--size", "1280x800"});
    int motionPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) motionPixels += image.pixelColor(x, y) == motion;
    }
    EXPECT_EQ(motionPixels, 0);
  }
}

TEST(Render, PdfThroughThePaperPath) {
  TempDir dir;
  const auto input = WriteLevelRecording(dir, 3000);
  for (const std::string view : {"trend", "table", "analysis", "review"}) {
    const auto out = dir / (view + ".pdf");
    const auto result = RunProcess(
        {NIVAREL_CLI, "render", input.string(), "--view", view, "--out", out.string()}, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::ifstream file(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << view;
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos) << view;
    // The review page is wide and takes an A4 sheet in landscape.
    const bool landscape = bytes.find("/MediaBox [0 0 842") != std::string::npos;
    EXPECT_EQ(landscape, view == "review") << view;
  }
}

// A PDF sheet of `size` units of 1/96 inch without a border, or A4 when `size` is empty.
void WritePdf(const std::filesystem::path& path, QSize size,
              const std::function<void(views::Canvas&, const views::Rect&)>& paint) {
  QPdfWriter writer(QString::fromStdString(path.string()));
  if (size.isEmpty()) {
    writer.setPageSize(QPageSize(QPageSize::A4));
  } else {
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(size.width() * 0.75, size.height() * 0.75),
                                               QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
  }
  app::QtFontBook fonts;
  ASSERT_TRUE(app::PaintPaperPage(writer, fonts, paint));
}

// A picked sample's date, time and values stand after their labels, on their baseline, on the
// screen page and on paper.
TEST(Render, TrendReadoutsStandAfterTheirLabels) {
  TempDir dir;
  RecordingStore store;
  store.ReplaceSamples(MakeDemoRecording(1, 3000));
  views::TrendViewModel model(store);
  const views::PageSettings settings;
  for (const QSize size :
       {QSize(1024, 620), QSize(views::kTrendMinimum.width, views::kTrendMinimum.height)}) {
    model.SetScreenRect({0, 0, size.width(), size.height()});
    const views::TrendLayout& layout = model.layout();
    const int column = layout.spo2Plot.left + 30;
    const int spo2 = store.g_Samples[30].bySpo2;
    ASSERT_TRUE(model.MouseMove({column, layout.spo2Plot.bottom - spo2 * layout.plotHeight / 100}));
    for (const bool paper : {false, true}) {
      SCOPED_TRACE(std::to_string(size.width()) + (paper ? " paper" : " screen"));
      const auto pdf = dir / "trend.pdf";
      WritePdf(pdf, paper ? QSize() : size, [&](views::Canvas& canvas, const views::Rect& draw) {
        if (paper) {
          model.PaintPaper(canvas, draw, settings);
        } else {
          model.PaintScreen(canvas, settings);
        }
      });
      const auto words = testing::ReadPdfWords(pdf);
      for (const std::string& overlap : testing::OverlappingWords(words)) ADD_FAILURE() << overlap;
      const testing::LabelPairs pairs = testing::LabelsAndTheirValues(words);
      for (const std::string& off : pairs.offBaseline) ADD_FAILURE() << off;
      // The picked time (the header shows only the first and last) in both panels.
      EXPECT_EQ(std::count_if(words.begin(), words.end(),
                              [&](const auto& w) { return w.text == model.cursor().time; }),
                2);
    }
  }
}

TEST(Render, RefusesBadRequests) {
  TempDir dir;
  const auto input = WriteLevelRecording(dir, 1000).string();
  const auto out = (dir / "x.png").string();
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{input, "--view", "chart", "--out", out}, 2},
      {{input, "--view", "trend", "--out", (dir / "x.jpg").string()}, 2},
      {{input, "--view", "trend", "--size", "0x10", "--out", out}, 2},
      {{input, "--view", "trend", "--page", "2", "--out", out}, 2},  // one page at 1280 wide
      {{input, "--view", "analysis", "--page", "2", "--out", out}, 2},
      {{input, "--view", "review", "--page", "2", "--out", out}, 2},
      {{input, "--view", "trend", "--span", "600", "--out", out}, 2},
      {{input, "--view", "review", "--span", "0", "--out", out}, 2},
      {{input, "--view", "review", "--at", "1000", "--out", out}, 2},  // past the last second
      {{(dir / "missing.dat").string(), "--view", "trend", "--out", out}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = {NIVAREL_CLI, "render"};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const auto result = RunProcess(command, dir.path());
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args[2] << ' ' << c.args.back();
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace nivarel
