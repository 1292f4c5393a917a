#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <random>

#include "app/page_render.h"
#include "app/qt_canvas.h"
#include "demo_recording.h"
#include "views/analysis_page.h"
#include "views/column_polyline.h"
#include "views/recording_canvas.h"
#include "views/trend_page.h"
#include "views/view_style.h"

namespace nivarel::app {
namespace {

TEST(QtFontBook, FontsFillTheirCellHeight) {
  QtFontBook fonts;
  for (const views::Font font : {views::style::kTrendTitleFont, views::style::kTrendLabelFont,
                                 views::style::kCellFont, views::style::kSmallFont}) {
    const QFont& qfont = fonts.FontFor(font);
    EXPECT_EQ(qfont.family(), "Liberation Sans");
    const QFontMetrics metrics(qfont);
    EXPECT_LE(metrics.ascent() + metrics.descent(), font.height);
    EXPECT_GE(metrics.ascent() + metrics.descent(), font.height - 1);
    EXPECT_EQ(qfont.bold(), font.bold);
    EXPECT_EQ(qfont.italic(), font.italic);
  }
}

// Positions on the pages are multiples of the average character width the layout was made with:
// that of the metrically identical Arial, whose weighted average advance is 904 font units of
// 2048 (980 in bold), scaled to the em that fills the cell (ascent plus descent: 2288 units) and
// rounded. Each cell height and weight the pages measure with.
TEST(QtCanvas, AverageCharWidthIsTheClassicWeightedFigure) {
  struct Case {
    views::Font font;
    int expected;
  };
  const Case cases[] = {
      {views::style::kSmallFont, 5},        // 13
      {views::style::kSmallBoldFont, 6},    // 14 bold
      {views::style::kCellFont, 6},         // 16
      {views::style::kTrendValueFont, 7},   // 18
      {views::style::kTableLabelFont, 8},   // 18 bold
      {views::style::kTrendLabelFont, 8},   // 19 bold
      {views::style::kTrendTitleFont, 11},  // 25 bold italic
  };
  QtFontBook fonts;
  QImage image(10, 10, QImage::Format_RGB32);
  QPainter painter(&image);
  QtCanvas canvas(painter, fonts);
  for (const Case& c : cases) {
    canvas.SelectFont(c.font);
    EXPECT_EQ(canvas.Metrics().aveCharWidth, c.expected)
        << c.font.height << (c.font.bold ? " bold" : "") << (c.font.italic ? " italic" : "");
  }
}

QImage Draw(const std::function<void(views::Canvas&)>& draw) {
  QtFontBook fonts;
  return RenderScreenPage(QSize(400, 700), fonts, [&](views::Canvas& canvas, const views::Rect& r) {
    canvas.FillSolidRect(r, views::style::kWhite);
    canvas.SelectPen(views::style::kSummarySpo2Pen);
    draw(canvas);
  });
}

// A name typed here is held as UTF-8, one from an old file as Latin-1: both read "José".
TEST(QtCanvas, TextFieldsShowAsUtf8OrLatin1) {
  const auto drawn = [](std::string_view text) {
    return Draw([&](views::Canvas& canvas) {
      canvas.SelectFont(views::style::kTrendValueFont);
      canvas.DrawText({10, 10, 200, 40}, text, views::TextFormat::kVCenter);
      canvas.TextOut({10, 50}, text);
    });
  };
  const QImage utf8 = drawn("Jos\xC3\xA9");
  EXPECT_TRUE(utf8 == drawn("Jos\xE9"));
  EXPECT_FALSE(utf8 == drawn("Jose"));
}

// A curve with many samples per column, drawn through every sample and drawn reduced to the
// points that matter in each column, must give the very same pixels.
TEST(ColumnPolyline, DrawsTheSamePixelsAsThePolylineThroughEverySample) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> row(10, 230);
  std::vector<views::Point> all;
  for (int i = 0; i < 30000; ++i) all.push_back({10 + i / 100, row(random)});
  for (int i = 0; i < 300; ++i) all.push_back({10 + 300 + i / 3, 100 + (i % 7) * (i % 3)});

  const QImage everySegment = Draw([&](views::Canvas& canvas) { canvas.Polyline(all); });
  views::ColumnPolyline reduced;
  reduced.MoveTo(all.front());
  for (std::size_t i = 1; i < all.size(); ++i) reduced.LineTo(all[i]);
  const auto points = reduced.Points();
  EXPECT_LT(points.size(), all.size() / 10);
  const QImage fewer = Draw([&](views::Canvas& canvas) { canvas.Polyline(points); });
  EXPECT_TRUE(everySegment == fewer);
}

// The graphic summary's SpO2 curve against the walk through every sample it describes.
TEST(GraphicSummary, CurveDrawsTheSamePixelsAsTheWalkThroughEverySample) {
  RecordingStore store;
  store.ReplaceSamples(MakeDemoRecording(1, 60000));
  const views::SummaryGeometry g = views::LayOutGraphicSummary({20, 0, 340, 700}, 60000);
  ASSERT_EQ(g.samplesPerColumn, 200);
  views::testing::RecordingCanvas recorder;
  views::DrawGraphicSummary(recorder, g, {store, {}, {}});
  const auto drawn = recorder.StrokesIn(views::style::kSummarySpo2Pen.color);
  const auto curve = std::max_element(drawn.begin(), drawn.end(), [](auto* a, auto* b) {
    return a->points.size() < b->points.size();
  });
  ASSERT_NE(curve, drawn.end());

  const auto row = [&](int i) {
    return g.top + (100 - std::clamp<int>(store.g_Samples[i].bySpo2, 70, 100)) * g.graphHeight / 30;
  };
  std::vector<views::Point> walk = {{g.area.left + 21, row(0)}};
  int x = g.area.left + 21;
  for (int i = 1, inColumn = 0; i < store.g_nSampleCount; ++i) {
    if (inColumn == g.samplesPerColumn) {
      ++x;
      inColumn = 0;
    }
    ++inColumn;
    walk.push_back({x, row(i)});
    if (x > g.area.right) break;
  }
  EXPECT_LT((*curve)->points.size(), walk.size() / 20);
  const QImage everySample = Draw([&](views::Canvas& canvas) { canvas.Polyline(walk); });
  const QImage reduced = Draw([&](views::Canvas& canvas) { canvas.Polyline((*curve)->points); });
  EXPECT_TRUE(everySample == reduced);
}

TEST(PaperPath, OneUnitIsA96thOfAnInch) {
  QImage paper(1600, 1200, QImage::Format_RGB32);
  constexpr double kDotsPerMeterAt192Dpi = 192 / 0.0254;
  paper.setDotsPerMeterX(static_cast<int>(kDotsPerMeterAt192Dpi + 0.5));
  paper.setDotsPerMeterY(static_cast<int>(kDotsPerMeterAt192Dpi + 0.5));
  EXPECT_EQ(PaperRect(paper), (views::Rect{0, 0, 800, 600}));

  QtFontBook fonts;
  views::TrendLayout layout;
  ASSERT_TRUE(PaintPaperPage(paper, fonts, [&](views::Canvas& canvas, const views::Rect& r) {
    RecordingStore store;
    layout = views::LayOutTrendPage(r);
    const views::TrendCursor cursor;
    views::DrawTrendPage(canvas, layout, {store, 0, {}, cursor, false});
  }));
  EXPECT_EQ(layout.pageSamples, 660);
  const views::Color fill = views::style::kSpo2PanelFill;
  EXPECT_EQ(paper.pixelColor(2 * (layout.spo2Panel.right - 5), 2 * (layout.spo2Panel.top + 5)),
            QColor(fill.r, fill.g, fill.b));
  const views::Color background = views::style::kTrendBackground;
  EXPECT_EQ(paper.pixelColor(2 * layout.spo2Panel.right + 6, 2 * (layout.spo2Panel.top + 5)),
            QColor(background.r, background.g, background.b));
}

}  // namespace
}  // namespace nivarel::app
