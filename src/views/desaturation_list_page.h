#pragma once

#include <span>

#include "analysis/desaturations.h"
#include "store/recording_store.h"
#include "views/canvas.h"
#include "views/page_settings.h"

namespace nivarel::views {

// Desaturations listed on one page: kDesaturationListColumns columns of
// kDesaturationListRows rows each, in time order down each column.
inline constexpr int kDesaturationListRows = 50;
inline constexpr int kDesaturationListColumns = 3;
inline constexpr int kDesaturationsPerListPage = kDesaturationListRows * kDesaturationListColumns;

// The pages the list takes: at least one, which says when there is no desaturation.
int DesaturationListPageCount(int desaturations);

struct DesaturationListScene {
  const RecordingStore& store;
  std::span<const Desaturation> desaturations;
  PageSettings settings;
  int page = 0;  // from 0
};

// A report sheet like the clinical page with the desaturations of one list page: the clock time
// of each one's first second, its duration and its depth.
void DrawDesaturationListPage(Canvas& canvas, const Rect& draw, bool paper,
                              const DesaturationListScene& scene);

}  // namespace nivarel::views
