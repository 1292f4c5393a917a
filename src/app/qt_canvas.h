#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "views/canvas.h"

namespace nivarel::app {

// The fonts of the pages, created once per owner: Liberation Sans at the pixel size whose ascent
// plus descent fills the requested cell height, each with the average character width the page
// layout counts in.
class QtFontBook {
 public:
  // A text as a box of some width shows it: cut with an ellipsis to fit, and the rectangle its
  // ink covers from the start of its baseline.
  struct ShownText {
    QString text;
    QRectF ink;
  };
  struct Entry {
    QFont font;
    QFontMetricsF metrics;
    int averageCharWidth = 0;
    // Shaping a text costs more than drawing it, and pages repeat most of their texts: what was
    // measured in this font is kept for the book's life, and forgotten when it grows large.
    mutable std::unordered_map<std::string, int> widths;
    mutable std::unordered_map<std::string, ShownText> shown;
  };
  const Entry& EntryFor(const views::Font& font);
  const QFont& FontFor(const views::Font& font) { return EntryFor(font).font; }
  int AverageCharWidth(const views::Font& font) { return EntryFor(font).averageCharWidth; }

 private:
  std::map<std::tuple<int, bool, bool>, Entry> fonts_;
};

// A canvas on a QPainter: a window's back buffer, or a printed page whose painter maps one
// logical unit to 1/96 inch.
class QtCanvas : public views::Canvas {
 public:
  QtCanvas(QPainter& painter, QtFontBook& fonts);

  void FillSolidRect(const views::Rect& rect, views::Color color) override;
  void DrawRaisedEdge(const views::Rect& rect) override;
  void SelectPen(const views::Pen& pen) override;
  void SelectFont(const views::Font& font) override;
  views::TextMetrics Metrics() override;
  int TextWidth(std::string_view text) override;
  void Line(views::Point from, views::Point to) override;
  void Polyline(std::span<const views::Point> points) override;
  void FrameRect(const views::Rect& rect) override;
  void DrawText(const views::Rect& box, std::string_view text, views::TextFormat format) override;
  void TextOut(views::Point at, std::string_view text) override;

 private:
  const QtFontBook::ShownText& Shown(std::string_view text, int width);

  QPainter& painter_;
  QtFontBook& fonts_;
  QPen pen_;
  int cellHeight_ = 0;
  const QtFontBook::Entry* font_ = nullptr;
  std::vector<QPoint> points_;
};

}  // namespace nivarel::app
