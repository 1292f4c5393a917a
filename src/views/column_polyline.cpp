#include "views/column_polyline.h"

#include <algorithm>

namespace nivarel::views {

void ColumnPolyline::MoveTo(Point p) {
  points_.clear();
  open_ = true;
  x_ = p.x;
  first_ = low_ = high_ = last_ = p.y;
}

void ColumnPolyline::LineTo(Point p) {
  if (!open_) {
    MoveTo(p);
    return;
  }
  if (p.x == x_) {
    low_ = std::min(low_, p.y);
    high_ = std::max(high_, p.y);
    last_ = p.y;
    return;
  }
  CloseColumn();
  x_ = p.x;
  first_ = low_ = high_ = last_ = p.y;
}

std::span<const Point> ColumnPolyline::Points() {
  if (open_) {
    CloseColumn();
    open_ = false;
  }
  return points_;
}

// Goes from the first point to the extreme farther from the last point, then to the other extreme,
// then to the last point, so that the column ends where the run ended.
void ColumnPolyline::CloseColumn() {
  Emit({x_, first_});
  if (last_ - low_ < high_ - last_) {
    Emit({x_, high_});
    Emit({x_, low_});
  } else {
    Emit({x_, low_});
    Emit({x_, high_});
  }
  Emit({x_, last_});
}

void ColumnPolyline::Emit(Point p) {
  if (points_.empty() || points_.back() != p) points_.push_back(p);
}

}  // namespace nivarel::views
