#include "app/view_printing.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "app/user_messages.h"
#include "store/messages.h"

namespace nivarel::app {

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
  QtFontBook fonts;
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [&](QPrinter* target) { PaintPaperPage(*target, fonts, paint); });
  preview.exec();
}

}  // namespace nivarel::app
