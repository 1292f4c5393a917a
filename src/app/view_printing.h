#pragma once

#include <QPrinter>
#include <QWidget>

#include "app/page_render.h"

namespace nivarel::app {

enum class PrintMode { kWithDialog, kDirect };

// Prints one sheet of a view through the print dialog (which offers page 1 only) or straight to
// the default printer. Returns whether the page was printed; a job that cannot start is reported.
bool PrintOnePage(QWidget* parent, PrintMode mode, const PagePainter& paint);

// Prints the one sheet on a printer that is already set up. A job that cannot start is reported.
bool PrintSheet(QWidget* parent, QPrinter& printer, const PagePainter& paint);

// The print preview of that one sheet.
void PreviewOnePage(QWidget* parent, const PagePainter& paint);

}  // namespace nivarel::app
