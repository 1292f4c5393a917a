#pragma once

#include <QImage>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/qt_canvas.h"
#include "app/view_printing.h"
#include "store/night_edit_session.h"
#include "store/recording_store.h"
#include "store/settings.h"
#include "views/review_model.h"

class QComboBox;
class QContextMenuEvent;
class QScrollBar;
class QTableWidget;
class QLabel;
class QSpinBox;

namespace nivarel::app {

class ReviewCanvas;

// Asks before a file in the way of the night's edits (damaged, another recording's) is replaced.
bool AskToReplaceEdits(QWidget* parent, const std::string& refusal);

// The Review page: the night's SpO2 and pulse rate over one time axis at a chosen zoom, the
// overview strip, a scroll bar, the event list beside the page and the clinical figures. It is a
// main window of its own inside the viewer's, so that the event list can dock beside it and the
// zoom box sit in its toolbar.
class CReviewView : public QMainWindow {
  Q_OBJECT

 public:
  // `fileName`: the name of the night's file, which heads the page when the night has no title
  // of its own; empty for a recording just downloaded.
  CReviewView(RecordingStore& store, const Settings& settings, std::string fileName = {},
              QWidget* parent = nullptr);
  ~CReviewView() override;

  // Commands the main window routes to the active view.
  void OnPageUp() {
    Move([this] { model_->PageBack(); });
  }
  void OnPageDown() {
    Move([this] { model_->PageForward(); });
  }
  void OnRollStep() {}
  void OnFilePrint(PrintMode mode = PrintMode::kWithDialog);
  void OnFilePrintPreview();

  // The keys of the page: zoom, moves, events and "Go to time". Returns whether it took the key.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
  // Ctrl+wheel zooms around the second under `at` (a canvas point); the wheel alone scrolls.
  void Wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers);
  // Asks for a clock or elapsed time and centres it.
  void OnGoToTime();
  void SelectEvent(int index);
  void CentreOn(int second);
  void SetAxisChoice(views::Spo2AxisChoice choice);
  // Centres the time a user typed ("23:30", "+1:30"); false when the recording has no such time.
  bool GoToTime(const QString& text);

  // The night's edits: the main window's session of the night on display (without one, the view
  // keeps its edits in memory). Every edit is saved, can be undone and shows at once.
  void SetNightEdits(NightEditSession& session);
  const NightEdits& edits() const { return session_->edits(); }
  bool SetLightsOffAt(int second);
  bool SetLightsOnAt(int second);
  // Excludes the selection with the reason in the reason box; false without a selection.
  bool ExcludeSelection();
  // Includes the selection again, or the excluded stretch under `second` without one.
  bool IncludeAgain(std::optional<int> second);
  // Removes the edit of a row of the Edits list.
  bool RemoveEdit(int row);
  void Undo();
  void Redo();
  // The menu of the page at `second` (the pointer's), as right-click shows it.
  void ShowEditMenu(QPoint globalAt, std::optional<int> second);

  const views::ReviewModel& model() const { return *model_; }
  views::ReviewModel& model() { return *model_; }
  ReviewCanvas* canvas() const { return canvas_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  QComboBox* zoomBox() const { return zoomBox_; }
  QComboBox* axisBox() const { return axisBox_; }
  QTableWidget* eventList() const { return eventList_; }
  QTableWidget* editsList() const { return editsList_; }
  QComboBox* reasonBox() const { return reasonBox_; }
  QComboBox* kindFilter() const { return kindFilter_; }
  QSpinBox* minDepthFilter() const { return minDepth_; }
  QSpinBox* minDurationFilter() const { return minDuration_; }
  QLabel* eventCount() const { return eventCount_; }
  // Shows the rows the filters let through and says how many there are.
  void ApplyEventFilter();
  void OnGoToNadir();
  // "22:14–22:44 of 8 h 12 min"
  QString spanText() const;

 protected:
  // N, P and F3 step through the events from the event list too.
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // What the page shows changed: the span text for the title and the status bar.
  void spanInfo(const QString& text);

 private:
  template <typename Change>
  void Move(Change change) {
    change();
    Moved();
  }
  void Moved();
  void BuildToolBar();
  void BuildEventList();
  void FillEventList();
  void BuildEditsList();
  void FillEditsList();
  // Makes `next` the night's edits (asking before a file in the way is replaced), then works
  // every figure out again.
  void ChangeEdits(const NightEdits& next);
  void EditsChanged();
  void SyncControls();
  PagePainter PaperPainter();

  const RecordingStore& store_;
  const Settings& settings_;
  std::string fileName_;
  NightEditSession ownEdits_;
  NightEditSession* session_ = &ownEdits_;
  std::unique_ptr<views::ReviewModel> model_;
  ReviewCanvas* canvas_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QComboBox* zoomBox_ = nullptr;
  QComboBox* axisBox_ = nullptr;
  QTableWidget* eventList_ = nullptr;
  QTableWidget* editsList_ = nullptr;
  QComboBox* reasonBox_ = nullptr;
  QComboBox* kindFilter_ = nullptr;
  QSpinBox* minDepth_ = nullptr;
  QSpinBox* minDuration_ = nullptr;
  QLabel* eventCount_ = nullptr;
  static constexpr int kEventColumns = 7;
  // The longest text of each event list column when it was last sized to its contents.
  std::array<qsizetype, kEventColumns> sizedEventColumns_{-1, -1, -1, -1, -1, -1, -1};
  bool syncing_ = false;
};

// The painted page: back buffer, pointer readout and the overview strip's clicks and drags.
class ReviewCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewCanvas(CReviewView& view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // A click or drag in the overview centres the window there.
  bool MoveByOverview(QPoint at);

  CReviewView& view_;
  bool draggingOverview_ = false;
  bool selecting_ = false;
  QPoint lastMouse_{-1, -1};
  QtFontBook fonts_;
  QImage backBuffer_;
};

}  // namespace nivarel::app
