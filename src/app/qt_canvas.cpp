#include "app/qt_canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <QString>
#include <cmath>

#include "app/average_char_width.h"
#include "store/text_encoding.h"

namespace nivarel::app {
namespace {

constexpr const char* kFontFamily = "Liberation Sans";
// The raised outer edge of a box: light above and left, dark below and right.
const QColor kEdgeLight(227, 227, 227);
const QColor kEdgeDark(105, 105, 105);
// How many measured texts a font keeps: the texts of many pages, a few hundred kilobytes.
constexpr std::size_t kRememberedTexts = 4096;

QColor ToQColor(views::Color c) {
  return QColor(c.r, c.g, c.b);
}

QRect ToQRect(const views::Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// Text fields hold UTF-8 when typed here and Latin-1 when they came from elsewhere.
QString ToQString(std::string_view text) {
  return QString::fromStdString(TextAsUtf8(text));
}

int TextFlags(views::TextFormat format) {
  switch (format) {
    case views::TextFormat::kTopLeft:
    case views::TextFormat::kSingleLine:
      return Qt::AlignLeft | Qt::AlignTop;
    case views::TextFormat::kVCenter:
      return Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    case views::TextFormat::kCenter:
      return Qt::AlignCenter | Qt::TextSingleLine;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

bool DrawsInBlack(const QPen& pen) {
  return pen.color() == QColor(Qt::black) && pen.style() == Qt::SolidLine;
}

}  // namespace

const QtFontBook::Entry& QtFontBook::EntryFor(const views::Font& font) {
  const auto key = std::make_tuple(font.height, font.bold, font.italic);
  if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  QFont qfont(kFontFamily);
  qfont.setBold(font.bold);
  qfont.setItalic(font.italic);
  // The largest pixel size whose cell (ascent + descent) still fits the requested height.
  int pixels = std::max(font.height, 1);
  for (; pixels > 1; --pixels) {
    qfont.setPixelSize(pixels);
    const QFontMetrics metrics(qfont);
    if (metrics.ascent() + metrics.descent() <= font.height) break;
  }
  qfont.setPixelSize(pixels);
  const int averageCharWidth = ClassicAverageCharWidth(qfont, font.height);
  return fonts_.emplace(key, Entry{qfont, QFontMetricsF(qfont), averageCharWidth, {}, {}})
      .first->second;
}

QtCanvas::QtCanvas(QPainter& painter, QtFontBook& fonts) : painter_(painter), fonts_(fonts) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBrush(Qt::NoBrush);
  SelectPen({});
  SelectFont({});
}

void QtCanvas::FillSolidRect(const views::Rect& rect, views::Color color) {
  painter_.fillRect(ToQRect(rect), ToQColor(color));
}

void QtCanvas::DrawRaisedEdge(const views::Rect& r) {
  painter_.fillRect(QRect(r.left, r.top, r.Width(), 1), kEdgeLight);
  painter_.fillRect(QRect(r.left, r.top, 1, r.Height()), kEdgeLight);
  painter_.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), kEdgeDark);
  painter_.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), kEdgeDark);
}

void QtCanvas::SelectPen(const views::Pen& pen) {
  QPen qpen(ToQColor(pen.color), pen.width,
            pen.style == views::PenStyle::kDot ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap,
            Qt::MiterJoin);
  pen_ = qpen;
  painter_.setPen(pen_);
}

void QtCanvas::SelectFont(const views::Font& font) {
  font_ = &fonts_.EntryFor(font);
  painter_.setFont(font_->font);
  cellHeight_ = font.height;
}

views::TextMetrics QtCanvas::Metrics() {
  // The line height is the cell height asked for, as the layout rules count it; the pixel size
  // was chosen to fill that cell.
  return {cellHeight_, font_->averageCharWidth, qRound(font_->metrics.ascent())};
}

// Rounded up, so that a box of this width holds the text whole.
int QtCanvas::TextWidth(std::string_view text) {
  auto& widths = font_->widths;
  std::string key(text);
  if (const auto it = widths.find(key); it != widths.end()) return it->second;
  if (widths.size() >= kRememberedTexts) widths.clear();
  const int width = static_cast<int>(std::ceil(font_->metrics.horizontalAdvance(ToQString(text))));
  widths.emplace(std::move(key), width);
  return width;
}

const QtFontBook::ShownText& QtCanvas::Shown(std::string_view text, int width) {
  auto& shown = font_->shown;
  std::string key = std::to_string(width) + '\n' + std::string(text);
  if (const auto it = shown.find(key); it != shown.end()) return it->second;
  if (shown.size() >= kRememberedTexts) shown.clear();
  QString cut = font_->metrics.elidedText(ToQString(text), Qt::ElideRight, width);
  const QRectF ink = font_->metrics.boundingRect(cut);
  return shown.emplace(std::move(key), QtFontBook::ShownText{std::move(cut), ink}).first->second;
}

void QtCanvas::Line(views::Point from, views::Point to) {
  painter_.drawLine(from.x, from.y, to.x, to.y);
}

void QtCanvas::Polyline(std::span<const views::Point> points) {
  points_.clear();
  for (const views::Point& p : points) points_.emplace_back(p.x, p.y);
  painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
}

void QtCanvas::FrameRect(const views::Rect& rect) {
  painter_.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void QtCanvas::DrawText(const views::Rect& box, std::string_view text, views::TextFormat format) {
  if (text.empty()) return;
  // Text takes the pen's colour. Each change of pen is written into a printed page, and most
  // pages draw their text and lines in black, so the pen changes only when it must.
  const bool recolour = !DrawsInBlack(pen_);
  if (recolour) painter_.setPen(Qt::black);
  if (format == views::TextFormat::kTopLeft) {
    painter_.drawText(ToQRect(box), TextFlags(format), ToQString(text));
  } else {
    const QtFontBook::ShownText& shown = Shown(text, std::max(box.Width(), 0));
    if (format == views::TextFormat::kSingleLine) {
      // At the baseline the layout counted with, so that texts of different fonts in one row
      // share it exactly; clipped to the box only where its ink would leave it, as a clip costs
      // a printed page a saved state and a path.
      const QPoint baseline(box.left, box.top + qRound(font_->metrics.ascent()));
      const QRectF ink = shown.ink.translated(baseline);
      const bool inside = ink.left() >= box.left && ink.right() <= box.right &&
                          ink.top() >= box.top && ink.bottom() <= box.bottom;
      if (!inside) {
        painter_.save();
        painter_.setClipRect(ToQRect(box), Qt::IntersectClip);
      }
      painter_.drawText(baseline, shown.text);
      if (!inside) painter_.restore();
    } else {
      painter_.drawText(ToQRect(box), TextFlags(format), shown.text);
    }
  }
  if (recolour) painter_.setPen(pen_);
}

void QtCanvas::TextOut(views::Point at, std::string_view text) {
  painter_.setPen(Qt::black);
  painter_.drawText(QPoint(at.x, at.y + painter_.fontMetrics().ascent()), ToQString(text));
  painter_.setPen(pen_);
}

}  // namespace nivarel::app
