#include "views/paging.h"

#include <algorithm>

namespace nivarel::views {

int PageCount(int count, int perPage) {
  if (perPage <= 0 || count <= 0) return 0;
  return count / perPage + (count % perPage != 0 ? 1 : 0);
}

int PageAfterDown(int page, int step, int pageCount) {
  return std::max(0, std::min(page + step, pageCount - 1));
}

int PageAfterUp(int page, int step) {
  return std::max(0, page - step);
}

bool IsValidRollStep(int step, int pageCount) {
  return step >= 0 && step <= pageCount;
}

}  // namespace nivarel::views
