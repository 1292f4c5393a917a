#include "app/trend_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>

#include "app/page_render.h"
#include "app/roll_step_dialog.h"
#include "app/user_messages.h"
#include "views/page_minimum.h"

namespace nivarel::app {
namespace {

QRect ToQRect(const views::Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

COximTrendView::COximTrendView(RecordingStore& store, const Settings& settings, QWidget* parent)
    : QWidget(parent), model_(store), settings_(settings) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  model_.SetScreenRect({0, 0, width(), height()});
}

QSize COximTrendView::minimumSizeHint() const {
  return {views::kTrendMinimum.width, views::kTrendMinimum.height};
}

void COximTrendView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  model_.SetScreenRect({0, 0, width(), height()});
  emit pageInfo(model_.page(), model_.pageCount());
}

void COximTrendView::paintEvent(QPaintEvent*) {
  ResizeBackBuffer(backBuffer_, size(), devicePixelRatioF());
  model_.SetScreenRect({0, 0, width(), height()});
  {
    QPainter painter(&backBuffer_);
    QtCanvas canvas(painter, fonts_);
    model_.PaintScreen(canvas, views::ReadPageSettings(settings_, Strings()));
  }
  QPainter(this).drawImage(0, 0, backBuffer_);
  emit pageInfo(model_.page(), model_.pageCount());
}

void COximTrendView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  model_.Resized();
  model_.SetScreenRect({0, 0, width(), height()});
}

void COximTrendView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (model_.MouseMove({at.x(), at.y()})) UpdateReadout();
  QWidget::mouseMoveEvent(event);
}

void COximTrendView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      OnPageUp();
      break;
    case Qt::Key_PageDown:
      OnPageDown();
      break;
    case Qt::Key_Home:
      model_.FirstPage();
      PageTurned();
      break;
    case Qt::Key_End:
      model_.LastPage();
      PageTurned();
      break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int page = model_.page();
      const bool picked = event->key() == Qt::Key_Left ? model_.KeyLeft() : model_.KeyRight();
      if (model_.page() != page || !picked) {
        PageTurned();
      } else {
        UpdateReadout();
      }
      break;
    }
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  // The page's own keys: the scroll area around a page too large for the window stays put.
  event->accept();
}

// Only vertical movement turns pages: a sideways swipe, a tilt wheel or a touchpad's
// end-of-scroll event carries none and goes on to the parent.
void COximTrendView::wheelEvent(QWheelEvent* event) {
  const int vertical = event->angleDelta().y();
  if (vertical == 0) {
    event->ignore();
    return;
  }
  if (vertical > 0) {
    OnPageUp();
  } else {
    OnPageDown();
  }
  event->accept();
}

void COximTrendView::OnPageUp() {
  model_.PageUp();
  PageTurned();
}

void COximTrendView::OnPageDown() {
  model_.PageDown();
  PageTurned();
}

void COximTrendView::PageTurned() {
  update();
  emit pageInfo(model_.page(), model_.pageCount());
}

// The readouts and both plots change with the readout; the header stays. A readout sits where its
// label leaves room, so the panels are repainted whole.
void COximTrendView::UpdateReadout() {
  const views::TrendLayout& l = model_.layout();
  QRegion region;
  for (const views::Rect& r : {l.spo2Panel, l.prPanel}) region += ToQRect(r);
  update(region);
}

void COximTrendView::OnRollStep() {
  if (const auto step = AskRollStep(this, model_.rollStep(), model_.pageCount())) {
    model_.SetRollStep(*step);
  }
}

PagePainter COximTrendView::PaperPainter() {
  return [this](views::Canvas& canvas, const views::Rect& paper) {
    const int paperPages =
        model_.PaintPaper(canvas, paper, views::ReadPageSettings(settings_, Strings()));
    emit pageInfo(model_.page(), paperPages);
  };
}

void COximTrendView::OnFilePrint(PrintMode mode) {
  PrintOnePage(this, mode, PaperPainter());
  update();
}

bool COximTrendView::PrintTo(QPrinter& printer) {
  const bool printed = PrintSheet(this, printer, PaperPainter());
  update();
  return printed;
}

void COximTrendView::OnFilePrintPreview() {
  PreviewOnePage(this, PaperPainter());
  update();
}

}  // namespace nivarel::app
