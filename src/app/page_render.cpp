#include "app/page_render.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <cerrno>
#include <span>

#include "store/file_io.h"

namespace nivarel::app {
namespace {

constexpr int kUnitsPerInch = 96;

// One logical unit = 1/96 inch over the device's printable area; returns that area.
views::Rect MapPaper(QPainter& painter, const QPaintDevice& device) {
  const views::Rect paper = PaperRect(device);
  painter.setWindow(0, 0, paper.Width(), paper.Height());
  painter.setViewport(0, 0, paper.Width() * device.logicalDpiX() / kUnitsPerInch,
                      paper.Height() * device.logicalDpiY() / kUnitsPerInch);
  return paper;
}

}  // namespace

QImage RenderScreenPage(QSize size, QtFontBook& fonts, const PagePainter& paint) {
  QImage image(size, QImage::Format_RGB32);
  PaintBackBuffer(image, fonts, paint);
  return image;
}

void PaintBackBuffer(QImage& buffer, QtFontBook& fonts, const PagePainter& paint) {
  QPainter painter(&buffer);
  QtCanvas canvas(painter, fonts);
  paint(canvas, {0, 0, buffer.width(), buffer.height()});
}

QPageLayout ReportSheetLayout() {
  // A printer's usual unprintable border, a quarter inch.
  constexpr double kMarginMm = 6.35;
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                     QPageLayout::Millimeter);
}

views::Rect PaperRect(const QPaintDevice& device) {
  return {0, 0, device.width() * kUnitsPerInch / device.logicalDpiX(),
          device.height() * kUnitsPerInch / device.logicalDpiY()};
}

bool PaintPaperPage(QPaintDevice& device, QtFontBook& fonts, const PagePainter& paint) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const views::Rect paper = MapPaper(painter, device);
  QtCanvas canvas(painter, fonts);
  paint(canvas, paper);
  return painter.end();
}

bool PaintPaperPages(QPagedPaintDevice& device, QtFontBook& fonts, int pageCount,
                     const SheetOrientation& orientation, const DocumentPainter& paint) {
  // A sheet takes its orientation when it begins: before the painter, then before each new page.
  device.setPageOrientation(orientation(0));
  QPainter painter;
  if (!painter.begin(&device)) return false;
  bool sheetsBegun = true;
  for (int index = 0; index < pageCount && sheetsBegun; ++index) {
    if (index > 0) {
      device.setPageOrientation(orientation(index));
      sheetsBegun = device.newPage();
    }
    const views::Rect paper = MapPaper(painter, device);
    QtCanvas canvas(painter, fonts);
    paint(canvas, paper, index);
  }
  return painter.end() && sheetsBegun;
}

void ResizeBackBuffer(QImage& buffer, QSize window, qreal ratio) {
  const QSize pixels = window * ratio;
  if (buffer.size() != pixels) buffer = QImage(pixels, QImage::Format_RGB32);
  buffer.setDevicePixelRatio(ratio);
}

WriteResult WriteFileBytes(const std::filesystem::path& path, const QByteArray& bytes) {
  return WriteFileReplacing(path,
                            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
}

WriteResult WritePng(const QImage& image, const std::filesystem::path& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // Encoding into memory fails only for want of it.
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    return WriteResult::Failure(ENOMEM);
  }
  return WriteFileBytes(path, bytes);
}

}  // namespace nivarel::app
