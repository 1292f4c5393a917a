#pragma once

#include <string>
#include <vector>

#include "views/canvas.h"

namespace nivarel::views::testing {

// Keeps every drawing call so tests can look at what a page drew. Fonts measure as a cell of
// their height with an average character width of two fifths of it and an ascent of four fifths;
// every character advances by the average width.
class RecordingCanvas : public Canvas {
 public:
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Stroke {
    std::vector<Point> points;  // two for a line
    Pen pen;
  };
  struct Text {
    Rect box;  // for text at a point: the point as a zero-size box
    std::string text;
    TextFormat format;
    Font font;
    bool atPoint;
  };

  void FillSolidRect(const Rect& rect, Color color) override { fills.push_back({rect, color}); }
  void DrawRaisedEdge(const Rect& rect) override { edges.push_back(rect); }
  void SelectPen(const Pen& pen) override { pen_ = pen; }
  void SelectFont(const Font& font) override { font_ = font; }
  TextMetrics Metrics() override {
    return {font_.height, font_.height * 2 / 5, font_.height * 4 / 5};
  }
  int TextWidth(std::string_view text) override {
    return static_cast<int>(text.size()) * (font_.height * 2 / 5);
  }
  void Line(Point from, Point to) override { strokes.push_back({{from, to}, pen_}); }
  void Polyline(std::span<const Point> points) override {
    strokes.push_back({{points.begin(), points.end()}, pen_});
  }
  void FrameRect(const Rect& rect) override { frames.push_back({rect, pen_.color}); }
  void DrawText(const Rect& box, std::string_view text, TextFormat format) override {
    texts.push_back({box, std::string(text), format, font_, false});
  }
  void TextOut(Point at, std::string_view text) override {
    texts.push_back(
        {{at.x, at.y, at.x, at.y}, std::string(text), TextFormat::kTopLeft, font_, true});
  }

  std::vector<const Text*> TextsEqualTo(std::string_view text) const {
    std::vector<const Text*> found;
    for (const Text& t : texts) {
      if (t.text == text) found.push_back(&t);
    }
    return found;
  }
  std::vector<const Stroke*> StrokesIn(Color color) const {
    std::vector<const Stroke*> found;
    for (const Stroke& s : strokes) {
      if (s.pen.color == color) found.push_back(&s);
    }
    return found;
  }

  std::vector<Fill> fills;
  std::vector<Rect> edges;
  std::vector<Stroke> strokes;
  std::vector<Fill> frames;
  std::vector<Text> texts;

 private:
  Pen pen_;
  Font font_;
};

}  // namespace nivarel::views::testing
