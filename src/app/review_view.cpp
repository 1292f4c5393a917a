/*
 * A review page built on a QMainWindow used as a plain widget: the ReviewCanvas that paints the
 * model, a scroll bar under it, a toolbar with zoom and SpO2 axis choices, and docks for the event
 * list and the edits. The views::ReviewModel holds the night, the window shown, the pointer and
 * the selection; keys, mouse, wheel and controls change it through its methods, mostly inside
 * Move, while Moved and SyncControls bring the controls and canvas back in line. While syncing_ is
 * set the controls' own signals are ignored, so setting them from the model does not feed back
 * into it.
 */
#include "app/review_view.h"

#include <QComboBox>
#include <QCursor>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/page_render.h"
#include "app/user_messages.h"
#include "store/visible_text.h"

namespace nivarel::app {
namespace {

// Sorting moves rows, so a row's event is found through this index on its column 0 item, never
// through its row number.
constexpr int kEventRole = Qt::UserRole + 1;  // the event's index in the night's list
constexpr int kSortRole = Qt::UserRole;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A cell that sorts by a number of its own (seconds, points), not by its text.
class SortedItem : public QTableWidgetItem {
 public:
  SortedItem(const QString& text, int key) : QTableWidgetItem(text) {
    // Every SortedItem compares by this key, so durations and depths sort as numbers: 9 before 10,
    // where text would put "10" first.
    setData(kSortRole, key);
    setFlags(flags() & ~Qt::ItemIsEditable);
  }
  bool operator<(const QTableWidgetItem& other) const override {
    return data(kSortRole).toInt() < other.data(kSortRole).toInt();
  }
};

QString ZoomLabel(int span, bool wholeNight) {
  return wholeNight ? QString("Whole night") : FromUtf8(views::DurationText(span));
}

std::unique_ptr<views::ReviewModel> MakeModel(const RecordingStore& store, const Settings& settings,
                                              const std::string& fileName) {
  const std::span<const SampleRecord> samples(store.g_Samples.data(),
                                              static_cast<std::size_t>(store.g_nSampleCount));
  // The night is built here without edits ({}); EditsChanged rebuilds it with the session's edits.
  return std::make_unique<views::ReviewModel>(
      views::PrepareReviewNight(samples, views::ReviewTitle(store, fileName), {}, store.motion),
      views::ReadSpo2AxisChoice(settings));
}

}  // namespace

CReviewView::CReviewView(RecordingStore& store, const Settings& settings, std::string fileName,
                         QWidget* parent)
    : QMainWindow(parent),
      store_(store),
      settings_(settings),
      fileName_(std::move(fileName)),
      model_(MakeModel(store, settings, fileName_)) {
  // Qt::Widget makes this main window a child widget inside its parent rather than a window of its
  // own, while it keeps its toolbar and docks.
  setWindowFlags(Qt::Widget);
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  canvas_ = new ReviewCanvas(*this);
  scrollBar_ = new QScrollBar(Qt::Horizontal, page);
  column->addWidget(canvas_, 1);
  column->addWidget(scrollBar_);
  setCentralWidget(page);
  BuildToolBar();
  BuildEventList();
  BuildEditsList();
  connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (!syncing_) Move([&] { model_->SetWindow({value, model_->window().span}); });
  });
  SyncControls();
  canvas_->setFocus();
}

CReviewView::~CReviewView() = default;

void CReviewView::BuildToolBar() {
  QToolBar* bar = addToolBar("Review");
  bar->setObjectName("Review");
  bar->setMovable(false);
  zoomBox_ = new QComboBox(bar);
  const std::vector<int>& spans = model_->spans();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // The last zoom step is labelled as the whole night instead of its length.
    zoomBox_->addItem(ZoomLabel(spans[i], i + 1 == spans.size()));
  }
  zoomBox_->setToolTip("Zoom (Ctrl+Plus, Ctrl+Minus, Ctrl+wheel)");
  bar->addWidget(zoomBox_);
  connect(zoomBox_, &QComboBox::currentIndexChanged, this, [this](int step) {
    if (!syncing_ && step >= 0) Move([&] { model_->ZoomToStep(step); });
  });
  axisBox_ = new QComboBox(bar);
  // The items' order must match views::Spo2AxisChoice, since the index is cast straight to it here
  // and back in SyncControls.
  axisBox_->addItems({"SpO2 axis: automatic", "SpO2 axis: 0\u2013100"});
  bar->addWidget(axisBox_);
  connect(axisBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!syncing_ && index >= 0) SetAxisChoice(static_cast<views::Spo2AxisChoice>(index));
  });
  bar->addAction("Go to time\u2026", this, &CReviewView::OnGoToTime)->setToolTip("Ctrl+G");
  bar->addAction("Go to nadir", this, &CReviewView::OnGoToNadir)->setToolTip("L");
}

// The event list: desaturations and pulse rises each in their own columns (points and % against
// bpm), so that sorting by a column sorts one kind; above it the filters and the count.
void CReviewView::BuildEventList() {
  auto* dock = new QDockWidget("Events", this);
  dock->setObjectName("Events");
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  auto* panel = new QWidget(dock);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* filters = new QHBoxLayout;
  kindFilter_ = new QComboBox(panel);
  // ApplyEventFilter compares the index with the kind's value plus one, so the items after "All
  // kinds" must stay in the order of the kinds' values.
  kindFilter_->addItems({"All kinds", "Desaturations", "Long falls", "Pulse rises"});
  minDepth_ = new QSpinBox(panel);
  minDepth_->setRange(0, 100);
  minDepth_->setPrefix("Depth \u2265 ");
  minDepth_->setToolTip("Minimum depth (points) or rise (bpm)");
  minDuration_ = new QSpinBox(panel);
  minDuration_->setRange(0, 36000);
  minDuration_->setPrefix("Duration \u2265 ");
  minDuration_->setSuffix(" s");
  eventCount_ = new QLabel(panel);
  filters->addWidget(kindFilter_);
  filters->addWidget(minDepth_);
  filters->addWidget(minDuration_);
  filters->addWidget(eventCount_, 1);
  column->addLayout(filters);
  eventList_ = new QTableWidget(panel);
  column->addWidget(eventList_, 1);
  eventList_->setColumnCount(kEventColumns);
  eventList_->setHorizontalHeaderLabels(
      {"Time", "Kind", "Duration (s)", "Depth (points)", "Nadir (%)", "Rise (bpm)", "Peak (bpm)"});
  eventList_->verticalHeader()->hide();
  eventList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  eventList_->setSelectionMode(QAbstractItemView::SingleSelection);
  FillEventList();
  eventList_->installEventFilter(this);
  connect(eventList_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (syncing_ || row < 0) return;
    SelectEvent(eventList_->item(row, 0)->data(kEventRole).toInt());
  });
  dock->setWidget(panel);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  connect(kindFilter_, &QComboBox::currentIndexChanged, this, &CReviewView::ApplyEventFilter);
  connect(minDepth_, &QSpinBox::valueChanged, this, &CReviewView::ApplyEventFilter);
  connect(minDuration_, &QSpinBox::valueChanged, this, &CReviewView::ApplyEventFilter);
}

void CReviewView::FillEventList() {
  // Sorting is off while items are placed, because a sorting table moves rows as soon as an item
  // is set and later items would land on the wrong rows.
  eventList_->setSortingEnabled(false);
  const auto& events = model_->night().events;
  eventList_->setRowCount(static_cast<int>(events.size()));
  // The longest text per column in this fill, compared below with the longest each column was last
  // sized for.
  std::array<qsizetype, kEventColumns> longest{};
  const auto put = [&](int row, int column, SortedItem* item) {
    longest[static_cast<std::size_t>(column)] =
        std::max(longest[static_cast<std::size_t>(column)], item->text().size());
    eventList_->setItem(row, column, item);
  };
  for (int row = 0; row < static_cast<int>(events.size()); ++row) {
    const views::ReviewEvent& e = events[static_cast<std::size_t>(row)];
    auto* time =
        new SortedItem(FromUtf8(views::ClockText(model_->night().clock, e.start)), e.start);
    time->setData(kEventRole, row);
    put(row, 0, time);
    put(row, 1,
        new SortedItem(QString::fromUtf8(views::EventKindText(e.kind)), static_cast<int>(e.kind)));
    put(row, 2, new SortedItem(QString::number(e.duration), e.duration));
    // The other kind's columns stay empty and sort before every value.
    const int first = e.IsDesaturation() ? 3 : 5;
    for (int c = 3; c < kEventColumns; ++c) put(row, c, new SortedItem(QString(), -1));
    put(row, first, new SortedItem(QString::number(e.change), e.change));
    put(row, first + 1, new SortedItem(QString::number(e.extreme), e.extreme));
  }
  eventList_->setSortingEnabled(true);
  eventList_->sortByColumn(0, Qt::AscendingOrder);
  // Sizing a column to its contents measures every row, which takes longer than filling the
  // list: after an edit only a column whose longest text grew is sized again (its texts are
  // clock times, digits and a few fixed words, as wide as they are long).
  for (int c = 0; c < kEventColumns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    // For example, a column last sized for 8 characters ("23:30:15") is skipped while no text in
    // it is longer, so widths only ever grow.
    if (longest[i] <= sizedEventColumns_[i]) continue;
    eventList_->resizeColumnToContents(c);
    sizedEventColumns_[i] = longest[i];
  }
  // Wide enough for every column beside its scroll bar.
  eventList_->setMinimumWidth(eventList_->horizontalHeader()->length() +
                              eventList_->verticalScrollBar()->sizeHint().width() +
                              2 * eventList_->frameWidth());
  ApplyEventFilter();
}

void CReviewView::ApplyEventFilter() {
  const auto& events = model_->night().events;
  const int kind = kindFilter_->currentIndex();  // 0: all, else the kind's value + 1
  int shown = 0;
  for (int row = 0; row < eventList_->rowCount(); ++row) {
    const views::ReviewEvent& e =
        events[static_cast<std::size_t>(eventList_->item(row, 0)->data(kEventRole).toInt())];
    // The one depth limit applies to change for both kinds: points for a desaturation, bpm for a
    // rise.
    const bool show = (kind == 0 || static_cast<int>(e.kind) == kind - 1) &&
                      e.change >= minDepth_->value() && e.duration >= minDuration_->value();
    eventList_->setRowHidden(row, !show);
    shown += show;
  }
  eventCount_->setText(shown == eventList_->rowCount()
                           ? QString("%1 events").arg(shown)
                           : QString("%1 of %2 events").arg(shown).arg(eventList_->rowCount()));
}

void CReviewView::OnGoToNadir() {
  Move([&] { model_->GoToNadir(); });
}

void CReviewView::SelectEvent(int index) {
  Move([&] { model_->SelectEvent(index); });
}

void CReviewView::CentreOn(int second) {
  Move([&] { model_->CentreOn(second); });
}

void CReviewView::SetAxisChoice(views::Spo2AxisChoice choice) {
  model_->SetAxisChoice(choice);
  // The model and drawing change first; the setting is written afterwards, and a failed write only
  // brings a message, leaving the choice in force for this view.
  Moved();
  if (const WriteResult written = settings_.Write(kReviewSpo2Axis, static_cast<int>(choice));
      !written) {
    ShowMessage(this, MessageText(Message(MessageId::kSettingsNotSaved, written.reason())));
  }
}

void CReviewView::Moved() {
  // The pointer follows the mouse only while the mouse is over the canvas; otherwise it is
  // cleared. This way, after a scroll or zoom, the pointer is worked out again for the new window.
  model_->PointAt(canvas_->underMouse() ? std::optional<views::Point>(views::Point{
                                              canvas_->mapFromGlobal(QCursor::pos()).x(),
                                              canvas_->mapFromGlobal(QCursor::pos()).y()})
                                        : std::nullopt);
  SyncControls();
  canvas_->update();
  emit spanInfo(spanText());
}

// The zoom box, the axis box, the scroll bar and the list's selection follow the model; their
// own signals are held back meanwhile.
void CReviewView::SyncControls() {
  syncing_ = true;
  const views::TimeWindow window = model_->window();
  zoomBox_->setCurrentIndex(model_->zoomStep());
  axisBox_->setCurrentIndex(static_cast<int>(model_->axisChoice()));
  // For example, a night of 28800 seconds shown with a one-hour span gives a range of 0 to 25200,
  // a page step of 3600 and a single step of 360.
  scrollBar_->setRange(0, model_->night().Seconds() - window.span);
  scrollBar_->setPageStep(window.span);
  scrollBar_->setSingleStep(std::max(window.span / 10, 1));
  scrollBar_->setValue(window.first);
  const std::optional<int> selected = model_->selectedEvent();
  // The selected event is found by its kEventRole index, since sorting may have put it on any row.
  for (int row = 0; row < eventList_->rowCount(); ++row) {
    if (selected && eventList_->item(row, 0)->data(kEventRole).toInt() == *selected) {
      eventList_->setCurrentCell(row, 0);
      eventList_->scrollToItem(eventList_->item(row, 0));
    }
  }
  if (!selected) eventList_->clearSelection();
  syncing_ = false;
}

QString CReviewView::spanText() const {
  return FromUtf8(VisibleText(views::SpanText(model_->night(), model_->window())));
}

bool CReviewView::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  const views::TimeWindow w = model_->window();
  // The second under the pointer, or the middle of the window when there is none; the lights marks
  // and the start of a key selection use it.
  const int anchor = model_->pointer().value_or(w.first + w.span / 2);
  // Ctrl combinations are tested first and any other Ctrl key is refused, so Ctrl+X or Ctrl+L
  // never act as X or L.
  if (ctrl && (key == Qt::Key_Plus || key == Qt::Key_Equal)) {
    Move([&] { model_->ZoomIn(model_->ZoomAnchor()); });
  } else if (ctrl && key == Qt::Key_Minus) {
    Move([&] { model_->ZoomOut(model_->ZoomAnchor()); });
  } else if (ctrl && key == Qt::Key_G) {
    OnGoToTime();
  } else if (ctrl && key == Qt::Key_Z) {
    modifiers& Qt::ShiftModifier ? Redo() : Undo();
  } else if (ctrl) {
    return false;
  } else if (key == Qt::Key_Home || key == Qt::Key_End) {
    Move([&] { key == Qt::Key_Home ? model_->GoHome() : model_->GoEnd(); });
  } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    Move([&] { key == Qt::Key_PageUp ? model_->PageBack() : model_->PageForward(); });
  } else if ((modifiers & Qt::ShiftModifier) && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    // The selection grows from the pointer by a hundredth of the span shown.
    const int step = std::max(w.span / 100, 1);
    const std::optional<SecondSpan> s = model_->selection();
    if (!s) model_->BeginSelection(anchor);
    // With a span of 3600 the step is 36: a selection whose begin is 100 and end 200 reaches 64 on
    // Shift+Left and 235 on Shift+Right. With no selection, one starts and ends at the anchor.
    const int reach = s ? (key == Qt::Key_Left ? s->begin - step : s->end - 1 + step) : anchor;
    model_->ExtendSelection(reach);
    canvas_->update();
  } else if (key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight) {
    key == Qt::Key_BracketLeft ? SetLightsOffAt(anchor) : SetLightsOnAt(anchor);
  } else if (key == Qt::Key_X) {
    ExcludeSelection();
  } else if (key == Qt::Key_I) {
    IncludeAgain(model_->pointer());
  } else if (key == Qt::Key_Escape) {
    model_->ClearSelection();
    canvas_->update();
  } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
    // Shift+Left and Shift+Right were taken above, so plain arrows scroll by a tenth of the span,
    // at least one second.
    const int step = std::max(w.span / 10, 1);
    Move([&] { model_->ScrollBy(key == Qt::Key_Left ? -step : step); });
  } else if (key == Qt::Key_L) {
    OnGoToNadir();
  } else if (key == Qt::Key_N || key == Qt::Key_P || key == Qt::Key_F3) {
    const bool forward =
        key == Qt::Key_N || (key == Qt::Key_F3 && !(modifiers & Qt::ShiftModifier));
    Move([&] { model_->StepEvent(forward); });
  } else {
    return false;
  }
  return true;
}

bool CReviewView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editsList_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // Delete in the edits list removes its chosen row and is consumed even when nothing was
    // removed.
    RemoveEdit(editsList_->currentRow());
    return true;
  }
  if (watched == eventList_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only N, P, F3 and Ctrl combinations reach the view from the event list; arrows, Home and the
    // rest keep the table's own navigation.
    const bool stepKey = key->key() == Qt::Key_N || key->key() == Qt::Key_P ||
                         key->key() == Qt::Key_F3 || key->modifiers() & Qt::ControlModifier;
    if (stepKey && HandleKey(key->key(), key->modifiers())) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CReviewView::Wheel(QPoint at, int angle, Qt::KeyboardModifiers modifiers) {
  if (angle == 0) return;
  const views::TimeWindow w = model_->window();
  if (modifiers & Qt::ControlModifier) {
    // Ctrl+wheel zooms about the second under the mouse, or about the middle of the window when
    // the mouse is off the plots.
    const int anchor =
        views::SecondUnder(model_->layout(), w, {at.x(), at.y()}).value_or(w.first + w.span / 2);
    Move([&] { angle > 0 ? model_->ZoomIn(anchor) : model_->ZoomOut(anchor); });
    return;
  }
  const int step = std::max(w.span / 10, 1);
  // A positive angle (wheel turned away) scrolls back by a tenth of the span, and a negative one
  // scrolls forward.
  Move([&] { model_->ScrollBy(angle > 0 ? -step : step); });
}

bool CReviewView::GoToTime(const QString& text) {
  const std::optional<int> second =
      views::ParseGoToTime(text.toStdString(), model_->night().clock, model_->night().Seconds());
  if (second) Move([&] { model_->GoTo(*second); });
  return second.has_value();
}

void CReviewView::OnGoToTime() {
  bool ok = false;
  const QString text = QInputDialog::getText(
      this, "Go to time",
      "Clock time (23:30 or 23:30:15), or time since the start (+1:30):", QLineEdit::Normal,
      QString(), &ok);
  if (ok && !GoToTime(text)) ShowMessage(this, "The recording does not reach " + text + ".");
}

PagePainter CReviewView::PaperPainter() {
  // The painter captures this and paints the model as it stands when called, so print and preview
  // show the current window.
  return [this](views::Canvas& canvas, const views::Rect& paper) { model_->Paint(canvas, paper); };
}

void CReviewView::OnFilePrint(PrintMode mode) {
  PrintOnePage(this, mode, PaperPainter());
  canvas_->update();
}

void CReviewView::OnFilePrintPreview() {
  PreviewOnePage(this, PaperPainter());
  canvas_->update();
}

ReviewCanvas::ReviewCanvas(CReviewView& view) : QWidget(&view), view_(view) {
  // The back buffer covers the whole widget on each paint, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(400, 300);
}

void ReviewCanvas::paintEvent(QPaintEvent*) {
  ResizeBackBuffer(backBuffer_, size(), devicePixelRatioF());
  {
    // This scope ends the painter on the back buffer before the buffer is drawn onto the widget.
    QPainter painter(&backBuffer_);
    // fonts_ outlives each paint, so the texts it has measured are reused from one paint to the
    // next.
    QtCanvas canvas(painter, fonts_);
    view_.model().Paint(canvas, {0, 0, width(), height()});
  }
  QPainter(this).drawImage(0, 0, backBuffer_);
}

void ReviewCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (at != lastMouse_) view_.model().ForgetGoneTo();
  lastMouse_ = at;
  if (draggingOverview_ && (event->buttons() & Qt::LeftButton)) {
    MoveByOverview(at);
  } else if (selecting_ && (event->buttons() & Qt::LeftButton)) {
    views::ReviewModel& model = view_.model();
    const views::ReviewLayout& l = model.layout();
    // x is held inside the SpO2 plot and y is set just inside its top, so a drag that strays off
    // the plot keeps extending the selection up to the plot's edge.
    const int x = std::clamp(at.x(), l.spo2Plot.left, l.spo2Plot.right - 1);
    if (const auto second = views::SecondUnder(l, model.window(), {x, l.spo2Plot.top + 1})) {
      model.ExtendSelection(*second);
    }
    model.PointAt(views::Point{at.x(), at.y()});
    update();
  } else if (view_.model().PointAt(views::Point{at.x(), at.y()})) {
    update();
  }
  QWidget::mouseMoveEvent(event);
}

// A drag across the plots selects a span; a plain click clears the selection.
void ReviewCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  draggingOverview_ = false;
  // draggingOverview_ is cleared first because MoveByOverview skips its bounds test while a drag
  // is under way.
  draggingOverview_ = event->button() == Qt::LeftButton && MoveByOverview(at);
  views::ReviewModel& model = view_.model();
  const auto second = views::SecondUnder(model.layout(), model.window(), {at.x(), at.y()});
  // A press in the overview is a drag and starts no selection; a press elsewhere starts one only
  // on a second of the plots.
  selecting_ = !draggingOverview_ && event->button() == Qt::LeftButton && second.has_value();
  if (selecting_) {
    model.BeginSelection(*second);
    update();
  }
  QWidget::mousePressEvent(event);
}

void ReviewCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (selecting_ && event->button() == Qt::LeftButton) {
    selecting_ = false;
    const auto s = view_.model().selection();
    // A plain click leaves a selection of at most one second, which is dropped here.
    if (s && s->Length() <= 1) view_.model().ClearSelection();
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

void ReviewCanvas::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint at = event->pos();
  view_.ShowEditMenu(
      event->globalPos(),
      views::SecondUnder(view_.model().layout(), view_.model().window(), {at.x(), at.y()}));
}

bool ReviewCanvas::MoveByOverview(QPoint at) {
  views::ReviewModel& model = view_.model();
  const views::ReviewLayout& l = model.layout();
  // While a drag is under way the bounds test is skipped, so the window keeps following the mouse
  // beyond the overview's edges.
  if (!draggingOverview_ && !l.overview.Contains({at.x(), at.y()})) return false;
  view_.CentreOn(views::OverviewSecondAt(l, model.night().Seconds(), at.x()));
  return true;
}

void ReviewCanvas::leaveEvent(QEvent* event) {
  if (view_.model().PointAt(std::nullopt)) update();
  QWidget::leaveEvent(event);
}

void ReviewCanvas::keyPressEvent(QKeyEvent* event) {
  if (!view_.HandleKey(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void ReviewCanvas::wheelEvent(QWheelEvent* event) {
  const int vertical = event->angleDelta().y();
  if (vertical == 0) {
    // Wheel turns that are only horizontal are ignored, so they pass on to the parent.
    event->ignore();
    return;
  }
  view_.Wheel(event->position().toPoint(), vertical, event->modifiers());
  event->accept();
}

}  // namespace nivarel::app
