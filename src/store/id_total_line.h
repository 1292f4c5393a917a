#pragma once

#include <string>
#include <string_view>

#include "store/string_table.h"

namespace nivarel {

// The line that lists a downloaded ID with its sample count, in the capture dialog's data list
// and in "Open other ID data": "ID %3d     " with the ID, "total", " %10d " with the count, then
// "Groups", the two words as the string table gives them.
std::string IdTotalLine(int id, int sampleCount, const StringTable& strings);

// The ID such a line stands for, read from its first six characters; 0 when there is none.
int IdOfIdTotalLine(std::string_view line);

}  // namespace nivarel
