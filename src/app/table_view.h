#pragma once

#include <QImage>
#include <QWidget>

#include "analysis/analysis_results.h"
#include "app/qt_canvas.h"
#include "app/view_printing.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "views/canvas.h"

namespace nivarel::app {

// The main frame's display modes this view draws.
inline constexpr int kTableMode = 2;
inline constexpr int kAnalysisMode = 3;

// The table view: the recording sample by sample, a page at a time; in Analysis mode the same
// view shows the one-page analysis report. The main window creates it for both modes and keeps
// the mode and the analysis results it reads at every paint.
class COximTableView : public QWidget {
  Q_OBJECT

 public:
  COximTableView(RecordingStore& store, const Settings& settings, const int& frameMode,
                 const AnalysisResults& results, QWidget* parent = nullptr);

  // Commands the main window routes to the active view.
  void OnPageUp();
  void OnPageDown();
  void OnRollStep();
  void OnFilePrint(PrintMode mode = PrintMode::kWithDialog);
  void OnFilePrintPreview();
  // Prints the current page on a printer that is already set up.
  bool PrintTo(QPrinter& printer);

  // The smallest size the page of the current mode is laid out for; a smaller window scrolls it.
  QSize minimumSizeHint() const override;

  int pageCount() const { return pageCount_; }
  int rollStep() const { return rollStep_; }

 signals:
  // The page shown (0-based) and the number of pages, for the "Page:" indicator.
  void pageInfo(int page, int pageCount);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  struct PaintOutcome {
    bool complete = true;
    int page = 0;
    int pageCount = 1;
  };
  // Draws the page of the current mode; `paper` selects the printed layout of the analysis page.
  PaintOutcome DrawPage(views::Canvas& canvas, const views::Rect& draw, bool paper);
  void PageTurned();
  // Home and End in Table mode.
  void TurnTo(int page);
  PagePainter PaperPainter();

  RecordingStore& store_;
  const Settings& settings_;
  const int& frameMode_;
  const AnalysisResults& results_;
  QtFontBook fonts_;
  QImage backBuffer_;
  QImage shown_;
  views::Rect table_;
  int pageCount_ = 0;
  int rollStep_ = 1;
  bool initialUpdate_ = true;
};

}  // namespace nivarel::app
