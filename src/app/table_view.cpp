#include "app/table_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "app/page_render.h"
#include "app/roll_step_dialog.h"
#include "app/user_messages.h"
#include "views/analysis_page.h"
#include "views/page_minimum.h"
#include "views/paging.h"
#include "views/table_page.h"

namespace nivarel::app {

COximTableView::COximTableView(RecordingStore& store, const Settings& settings,
                               const int& frameMode, const AnalysisResults& results,
                               QWidget* parent)
    : QWidget(parent),
      store_(store),
      settings_(settings),
      frameMode_(frameMode),
      results_(results) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

QSize COximTableView::minimumSizeHint() const {
  const views::PageMinimum minimum =
      frameMode_ == kAnalysisMode ? views::kAnalysisMinimum : views::kTableMinimum;
  return {minimum.width, minimum.height};
}

void COximTableView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!initialUpdate_) return;
  initialUpdate_ = false;
  emit pageInfo(store_.g_nViewPage, pageCount_);
}

COximTableView::PaintOutcome COximTableView::DrawPage(views::Canvas& canvas,
                                                      const views::Rect& draw, bool paper) {
  const views::PageSettings settings = views::ReadPageSettings(settings_, Strings());
  if (frameMode_ == kAnalysisMode) {
    views::DrawAnalysisPage(canvas, draw, paper, {store_, results_, settings});
    return {true, 0, 1};
  }
  const views::TablePageResult result =
      views::DrawTablePage(canvas, draw, {store_, store_.g_nViewPage, settings});
  if (!paper) table_ = result.table;
  return {result.complete, store_.g_nViewPage, result.pageCount};
}

void COximTableView::paintEvent(QPaintEvent*) {
  ResizeBackBuffer(backBuffer_, size(), devicePixelRatioF());
  PaintOutcome outcome;
  {
    QPainter painter(&backBuffer_);
    QtCanvas canvas(painter, fonts_);
    outcome = DrawPage(canvas, {0, 0, width(), height()}, false);
  }
  // A window too low for a table row keeps what it showed before and reports no page.
  if (outcome.complete) {
    shown_ = backBuffer_;
    if (frameMode_ != kAnalysisMode) pageCount_ = outcome.pageCount;
  }
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.drawImage(0, 0, shown_);
  if (outcome.complete) emit pageInfo(outcome.page, outcome.pageCount);
}

// The page keys turn the table's pages. The analysis page has none: there they, like the wheel, go
// on to the scroll area, which moves a report sheet larger than the window.
void COximTableView::keyPressEvent(QKeyEvent* event) {
  const bool pageKey = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                       event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
  if (!pageKey || frameMode_ != kTableMode) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_PageUp) OnPageUp();
  if (event->key() == Qt::Key_PageDown) OnPageDown();
  if (event->key() == Qt::Key_Home) TurnTo(0);
  if (event->key() == Qt::Key_End) TurnTo(pageCount_ - 1);
  event->accept();
}

// Only vertical movement turns pages: a sideways swipe, a tilt wheel or a touchpad's
// end-of-scroll event carries none and goes on to the parent.
void COximTableView::wheelEvent(QWheelEvent* event) {
  const int vertical = event->angleDelta().y();
  if (vertical == 0 || frameMode_ != kTableMode) {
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

void COximTableView::OnPageDown() {
  if (frameMode_ != kTableMode) return;
  store_.g_nViewPage = views::PageAfterDown(store_.g_nViewPage, rollStep_, pageCount_);
  PageTurned();
}

void COximTableView::OnPageUp() {
  if (frameMode_ != kTableMode) return;
  store_.g_nViewPage = views::PageAfterUp(store_.g_nViewPage, rollStep_);
  PageTurned();
}

void COximTableView::TurnTo(int page) {
  if (frameMode_ != kTableMode) return;
  store_.g_nViewPage = std::max(page, 0);
  PageTurned();
}

void COximTableView::PageTurned() {
  update(QRect(table_.left, table_.top, table_.Width(), table_.Height()));
  emit pageInfo(store_.g_nViewPage, pageCount_);
}

void COximTableView::OnRollStep() {
  if (const auto step = AskRollStep(this, rollStep_, pageCount_)) rollStep_ = *step;
}

PagePainter COximTableView::PaperPainter() {
  return [this](views::Canvas& canvas, const views::Rect& paper) {
    const PaintOutcome outcome = DrawPage(canvas, paper, true);
    if (outcome.complete) emit pageInfo(outcome.page, outcome.pageCount);
  };
}

void COximTableView::OnFilePrint(PrintMode mode) {
  PrintOnePage(this, mode, PaperPainter());
  update();
}

bool COximTableView::PrintTo(QPrinter& printer) {
  const bool printed = PrintSheet(this, printer, PaperPainter());
  update();
  return printed;
}

void COximTableView::OnFilePrintPreview() {
  PreviewOnePage(this, PaperPainter());
  update();
}

}  // namespace nivarel::app
