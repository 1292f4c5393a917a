// One full paint of each view at 1920 x 1080 for the largest recording, and the analysis page's
// graphic summary alone. A paint should stay well under one frame (16 ms).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "analysis/statistics.h"
#include "app/qt_canvas.h"
#include "demo_recording.h"
#include "views/analysis_page.h"
#include "views/table_page.h"
#include "views/trend_page.h"

namespace nivarel {
namespace {

const views::Rect kScreen{0, 0, 1920, 1080};

struct Fixture {
  Fixture() : store(std::make_unique<RecordingStore>()) {
    store->ReplaceSamples(MakeDemoRecording(1, kMaxSamples));
    store->g_nViewPage = 100;
    ComputeStatistics(std::span(store->g_Samples.data(), kMaxSamples), AnalysisThresholds{},
                      results);
  }
  std::unique_ptr<RecordingStore> store;
  AnalysisResults results;
};

const Fixture& Recording() {
  static const Fixture fixture;
  return fixture;
}

// Paints like a view: a fresh canvas on the back buffer each time, fonts kept by the view.
template <typename Draw>
void PaintLoop(benchmark::State& state, Draw draw) {
  QImage buffer(kScreen.Width(), kScreen.Height(), QImage::Format_RGB32);
  app::QtFontBook fonts;
  for (auto _ : state) {
    QPainter painter(&buffer);
    app::QtCanvas canvas(painter, fonts);
    draw(canvas);
    painter.end();
    benchmark::DoNotOptimize(buffer.constBits());
  }
}

void BM_TrendPaint(benchmark::State& state) {
  const Fixture& f = Recording();
  const views::TrendCursor cursor;
  PaintLoop(state, [&](views::Canvas& canvas) {
    const views::TrendLayout layout = views::LayOutTrendPage(kScreen);
    views::DrawTrendPage(canvas, layout, {*f.store, f.store->g_nViewPage, {}, cursor, true});
  });
}
BENCHMARK(BM_TrendPaint)->Unit(benchmark::kMillisecond);

void BM_TablePaint(benchmark::State& state) {
  const Fixture& f = Recording();
  PaintLoop(state, [&](views::Canvas& canvas) {
    views::DrawTablePage(canvas, kScreen, {*f.store, f.store->g_nViewPage, {}});
  });
}
BENCHMARK(BM_TablePaint)->Unit(benchmark::kMillisecond);

void BM_AnalysisPaint(benchmark::State& state) {
  const Fixture& f = Recording();
  PaintLoop(state, [&](views::Canvas& canvas) {
    views::DrawAnalysisPage(canvas, kScreen, false, {*f.store, f.results, {}});
  });
}
BENCHMARK(BM_AnalysisPaint)->Unit(benchmark::kMillisecond);

// The summary area the analysis page gives at 1920 x 1080 (sheet 538 wide, 1060 high).
views::SummaryGeometry SummaryAtFullHd(int count) {
  const views::Rect sheet = views::AnalysisSheet(kScreen, false);
  const int summaryTop = sheet.top + 40 + 5 * 14 + 4 + 45 + 10;
  return views::LayOutGraphicSummary(
      {sheet.left + 20, summaryTop, sheet.right - 10, sheet.bottom - 10}, count);
}

void BM_GraphicSummary(benchmark::State& state) {
  const Fixture& f = Recording();
  const views::SummaryGeometry g = SummaryAtFullHd(f.store->g_nSampleCount);
  PaintLoop(state, [&](views::Canvas& canvas) {
    views::DrawGraphicSummary(canvas, g, {*f.store, f.results, {}});
  });
}
BENCHMARK(BM_GraphicSummary)->Unit(benchmark::kMillisecond);

// For comparison: the SpO2 summary curve drawn with one segment per sample, as the walk visits
// them, instead of the reduced columns.
void BM_SummaryCurveEverySample(benchmark::State& state) {
  const Fixture& f = Recording();
  const views::SummaryGeometry g = SummaryAtFullHd(f.store->g_nSampleCount);
  std::vector<QPoint> points;
  int x = g.area.left + 21;
  int inColumn = 0;
  const auto row = [&](int i) {
    return g.top +
           (100 - std::clamp<int>(f.store->g_Samples[i].bySpo2, 70, 100)) * g.graphHeight / 30;
  };
  points.emplace_back(x, row(0));
  for (int i = 1; i < f.store->g_nSampleCount && x <= g.area.right; ++i) {
    if (inColumn == g.samplesPerColumn) {
      ++x;
      inColumn = 0;
    }
    ++inColumn;
    points.emplace_back(x, row(i));
  }
  QImage buffer(kScreen.Width(), kScreen.Height(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&buffer);
    painter.setPen(QPen(QColor(0, 255, 0), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    painter.end();
    benchmark::DoNotOptimize(buffer.constBits());
  }
  state.counters["segments"] = static_cast<double>(points.size() - 1);
}
BENCHMARK(BM_SummaryCurveEverySample)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
