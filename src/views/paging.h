#pragma once

namespace nivarel::views {

// Pages needed for `count` items at `perPage` a page; 0 when a page holds nothing.
int PageCount(int count, int perPage);

// The page shown after Page Down / Page Up by `step` pages; never outside 0 .. pageCount - 1.
int PageAfterDown(int page, int step, int pageCount);
int PageAfterUp(int page, int step);

// The roll step a page count allows: 0 .. pageCount.
bool IsValidRollStep(int step, int pageCount);

}  // namespace nivarel::views
