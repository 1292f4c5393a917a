#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nivarel::views {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle in logical units; right and bottom lie just outside it.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // Left and top edges inclusive, right and bottom exclusive.
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class PenStyle { kSolid, kDot };

struct Pen {
  Color color;
  int width = 1;
  PenStyle style = PenStyle::kSolid;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// A font by its cell height in logical units (ascent plus descent).
struct Font {
  int height = 0;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// How text sits in its box; every format clips to the box, and a single line too long for its
// box ends in an ellipsis rather than in a cut letter.
enum class TextFormat {
  kTopLeft,     // left and top aligned, may break at line feeds
  kSingleLine,  // one line, left aligned, its baseline one ascent below the box's top
  kVCenter,     // one line, vertically centred, left aligned
  kCenter,      // one line, centred both ways
};

struct TextMetrics {
  int lineHeight = 0;    // ascent plus descent
  int aveCharWidth = 0;  // average width of a lower-case character
  int ascent = 0;        // from the top of the line to the baseline
};

// The drawing surface every page is laid out on: a window back buffer, a printed page, or a
// recorder in tests. Coordinates are logical units (pixels on screen, 1/96 inch on paper). Text is
// drawn in black on a transparent background.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void FillSolidRect(const Rect& rect, Color color) = 0;
  // A one-unit raised outer edge around the rectangle, light at top and left, dark at bottom and
  // right.
  virtual void DrawRaisedEdge(const Rect& rect) = 0;

  virtual void SelectPen(const Pen& pen) = 0;
  virtual void SelectFont(const Font& font) = 0;
  // Metrics of the selected font.
  virtual TextMetrics Metrics() = 0;
  // How far the text advances in the selected font.
  virtual int TextWidth(std::string_view text) = 0;

  // Lines in the selected pen.
  virtual void Line(Point from, Point to) = 0;
  virtual void Polyline(std::span<const Point> points) = 0;
  // The outline of a rectangle one pen width inside its edges.
  virtual void FrameRect(const Rect& rect) = 0;

  // Text in the selected font.
  virtual void DrawText(const Rect& box, std::string_view text, TextFormat format) = 0;
  // Text whose top-left corner is at `at`.
  virtual void TextOut(Point at, std::string_view text) = 0;
};

}  // namespace nivarel::views
