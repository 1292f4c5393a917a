// The Review page on the largest recording (518 400 samples): one paint at 1920 x 1080 at every
// zoom step, which should stay under one frame (16 ms), and a zoom or scroll step of the real
// widget from the key press to the painted frame, which should stay under 50 ms. The column
// ranges a paint keeps are counted in bytes: they follow the width, not the night.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <memory>
#include <tuple>

#include <QComboBox>
#include "app/qt_canvas.h"
#include "app/review_view.h"
#include "demo_recording.h"
#include "views/review_model.h"

namespace nivarel {
namespace {

const views::Rect kScreen{0, 0, 1920, 1080};

const RecordingStore& Night() {
  static const std::unique_ptr<RecordingStore> store = [] {
    auto s = std::make_unique<RecordingStore>();
    s->ReplaceSamples(MakeDemoRecording(1, kMaxSamples));
    return s;
  }();
  return *store;
}

views::ReviewModel MakeModel() {
  const RecordingStore& store = Night();
  return views::ReviewModel(
      views::PrepareReviewNight({store.g_Samples.data(), kMaxSamples}, "Bench"),
      views::Spo2AxisChoice::kAutomatic);
}

void BM_ReviewPaint(benchmark::State& state) {
  views::ReviewModel model = MakeModel();
  model.ZoomToStep(static_cast<int>(state.range(0)), kMaxSamples / 2);
  QImage buffer(kScreen.Width(), kScreen.Height(), QImage::Format_RGB32);
  app::QtFontBook fonts;
  for (auto _ : state) {
    QPainter painter(&buffer);
    app::QtCanvas canvas(painter, fonts);
    model.Paint(canvas, kScreen);
    painter.end();
    benchmark::DoNotOptimize(buffer.constBits());
  }
  state.SetLabel(std::to_string(model.window().span) + " s shown");
  state.counters["summary_bytes"] =
      static_cast<double>(2 * model.layout().Columns() * sizeof(views::ColumnRange));
}
BENCHMARK(BM_ReviewPaint)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The widget at 1920 x 1080: a key, then the frame it asks for, painted at once.
void KeyToFrame(benchmark::State& state, int step, int keyA, int keyB,
                Qt::KeyboardModifiers modifiers) {
  RecordingStore& store = const_cast<RecordingStore&>(Night());
  const Settings settings("/dev/null");
  app::CReviewView view(store, settings);
  view.resize(kScreen.Width(), kScreen.Height());
  view.show();
  view.model().ZoomToStep(step);
  bool flip = false;
  for (auto _ : state) {
    QKeyEvent event(QEvent::KeyPress, flip ? keyA : keyB, modifiers);
    flip = !flip;
    QApplication::sendEvent(view.canvas(), &event);
    benchmark::DoNotOptimize(view.canvas()->grab());
  }
}

void BM_ReviewZoomStepToFrame(benchmark::State& state) {
  KeyToFrame(state, 7, Qt::Key_Plus, Qt::Key_Minus, Qt::ControlModifier);  // whole night, 4 h
}
BENCHMARK(BM_ReviewZoomStepToFrame)->Unit(benchmark::kMillisecond);

void BM_ReviewScrollStepToFrame(benchmark::State& state) {
  KeyToFrame(state, 4, Qt::Key_PageDown, Qt::Key_PageUp, Qt::NoModifier);  // one hour
}
BENCHMARK(BM_ReviewScrollStepToFrame)->Unit(benchmark::kMillisecond);

// An edit of the whole night at 1920 x 1080, from the mouse release to the painted frame: a
// stretch dragged across and excluded (X), then undone (Ctrl+Z); every figure, event and list is
// worked out again each time. The view keeps its edits in memory here: no sidecar is written.
void BM_ReviewExcludeToFrame(benchmark::State& state) {
  RecordingStore& store = const_cast<RecordingStore&>(Night());
  const Settings settings("/dev/null");
  app::CReviewView view(store, settings);
  view.resize(kScreen.Width(), kScreen.Height());
  view.show();
  view.canvas()->grab();
  const views::ReviewLayout& l = view.model().layout();
  const int y = (l.spo2Plot.top + l.spo2Plot.bottom) / 2;
  const QPoint from(l.spo2Plot.left + l.Columns() / 3, y);
  const QPoint to(l.spo2Plot.left + l.Columns() / 2, y);
  bool exclude = true;
  for (auto _ : state) {
    if (exclude) {
      state.PauseTiming();
      for (const auto& [type, at, buttons] :
           {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
            std::tuple{QEvent::MouseMove, to, Qt::LeftButton},
            std::tuple{QEvent::MouseButtonRelease, to, Qt::NoButton}}) {
        QMouseEvent event(type, at, view.canvas()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view.canvas(), &event);
      }
      state.ResumeTiming();
    }
    QKeyEvent event(QEvent::KeyPress, exclude ? Qt::Key_X : Qt::Key_Z,
                    exclude ? Qt::NoModifier : Qt::ControlModifier);
    QApplication::sendEvent(view.canvas(), &event);
    benchmark::DoNotOptimize(view.canvas()->grab());
    exclude = !exclude;
  }
  state.SetLabel(std::to_string(view.edits().excluded.size()) + " stretch left excluded");
}
BENCHMARK(BM_ReviewExcludeToFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nivarel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
