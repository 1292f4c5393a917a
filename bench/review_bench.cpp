// The Review page on the largest recording (518 400 samples): one paint at 1920 x 1080 at every
// zoom step, which should stay under one frame (16 ms), and a zoom or scroll step of the real
// widget from the key press to the painted frame, which should stay under 50 ms. The column
// ranges a paint keeps are counted in bytes: they follow the width, not the night.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <memory>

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
      views::PrepareReviewNight({store.g_Samples.data(), kMaxSamples}, 6, "Bench"),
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
