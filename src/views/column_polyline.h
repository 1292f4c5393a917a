#pragma once

#include <span>
#include <vector>

#include "views/canvas.h"

namespace nivarel::views {

// A polyline built point by point whose x advances by at most one column per step, as a curve with
// many samples per column does. The run of points inside one column is kept only as its first,
// lowest, highest and last point: the vertical strokes between them cover exactly the same pixels
// as the whole run, so the line drawn is the same with far fewer segments.
class ColumnPolyline {
 public:
  void MoveTo(Point p);
  void LineTo(Point p);
  // The reduced points, including the open column.
  std::span<const Point> Points();

 private:
  void CloseColumn();
  void Emit(Point p);

  std::vector<Point> points_;
  bool open_ = false;
  int x_ = 0;
  int first_ = 0;
  int low_ = 0;
  int high_ = 0;
  int last_ = 0;
};

}  // namespace nivarel::views
