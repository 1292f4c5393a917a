#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QSize>
#include <filesystem>
#include <functional>

#include "app/qt_canvas.h"
#include "store/write_result.h"
#include "views/canvas.h"

namespace nivarel::app {

// Draws one page into a drawing rectangle on a canvas.
using PagePainter = std::function<void(views::Canvas&, const views::Rect&)>;

// The screen path: the page drawn into a back buffer of `size` pixels.
QImage RenderScreenPage(QSize size, QtFontBook& fonts, const PagePainter& paint);
void PaintBackBuffer(QImage& buffer, QtFontBook& fonts, const PagePainter& paint);

// Sizes a window's back buffer to the window at the screen's device-pixel ratio, so that pages
// painted in window units come out sharp on a high-density screen.
void ResizeBackBuffer(QImage& buffer, QSize window, qreal ratio);

// The printable area of a page device in logical units of 1/96 inch, from (0, 0).
views::Rect PaperRect(const QPaintDevice& device);

// The sheet of our PDF reports: A4, portrait, with the narrow margins every printer can reach.
QPageLayout ReportSheetLayout();

// The paper path: one page on a printer or PDF device, one logical unit = 1/96 inch over its
// printable area. False when painting could not start on the device.
bool PaintPaperPage(QPaintDevice& device, QtFontBook& fonts, const PagePainter& paint);

// Draws page `index` of a document into a drawing rectangle on a canvas.
using DocumentPainter = std::function<void(views::Canvas&, const views::Rect&, int index)>;

// The orientation of the sheet of page `index`.
using SheetOrientation = std::function<QPageLayout::Orientation(int index)>;

// The paper path for a document of `pageCount` pages, each on a sheet of its own turned as
// `orientation` says. False when painting could not start on the device or a new sheet could not
// be begun.
bool PaintPaperPages(QPagedPaintDevice& device, QtFontBook& fonts, int pageCount,
                     const SheetOrientation& orientation, const DocumentPainter& paint);

// Writes a finished picture or document through the checked write path: the file at `path` is
// replaced whole, or left as it was when anything fails.
WriteResult WriteFileBytes(const std::filesystem::path& path, const QByteArray& bytes);

// The picture as a PNG file at `path`, written as WriteFileBytes does.
WriteResult WritePng(const QImage& image, const std::filesystem::path& path);

}  // namespace nivarel::app
