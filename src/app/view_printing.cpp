#include "app/view_printing.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

#include "app/user_messages.h"
#include "store/messages.h"

namespace nivarel::app {
namespace {

constexpr double kPreviewShare = 0.9;

}  // namespace

bool PrintOnePage(QWidget* parent, PrintMode mode, const PagePainter& paint) {
  QPrinter printer(QPrinter::HighResolution);
  if (mode == PrintMode::kWithDialog) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, 1);
    if (dialog.exec() != QDialog::Accepted) return false;
  }
  return PrintSheet(parent, printer, paint);
}

bool PrintSheet(QWidget* parent, QPrinter& printer, const PagePainter& paint) {
  QtFontBook fonts;
  if (!PaintPaperPage(printer, fonts, paint)) {
    ShowMessage(parent, MessageText(MessageId::kCouldNotStartPrintJob));
    return false;
  }
  return true;
}

void PreviewOnePage(QWidget* parent, const PagePainter& paint) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, parent);
  // Large enough to read a page at once: most of the screen, the whole page fitted into it.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen->availableGeometry();
  preview.resize(available.size() * kPreviewShare);
  preview.move(available.center() - preview.rect().center());
  if (auto* pages = preview.findChild<QPrintPreviewWidget*>()) pages->fitInView();
  QtFontBook fonts;
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&](QPrinter* target) { PaintPaperPage(*target, fonts, paint); });
  preview.exec();
}

}  // namespace nivarel::app
