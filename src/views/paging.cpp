#include "views/paging.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nivarel::views {

int PageCount(int count, int perPage) {
  if (perPage <= 0 || count <= 0) return 0;
  return count / perPage + (count % perPage != 0 ? 1 : 0);
}

// Worked out wide: a page and a step near the ends of int would overflow it.
int PageAfterDown(int page, int step, int pageCount) {
  const std::int64_t down = std::int64_t{page} + step;
  return static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(down, pageCount - 1)));
}

int PageAfterUp(int page, int step) {
  const std::int64_t up = std::int64_t{page} - step;
  return static_cast<int>(std::clamp<std::int64_t>(up, 0, std::numeric_limits<int>::max()));
}

bool IsValidRollStep(int step, int pageCount) {
  return step >= 0 && step <= pageCount;
}

}  // namespace nivarel::views
