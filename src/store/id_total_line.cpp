/*
 * Formats the data list's ID line, and reads the ID back from the fixed-width prefix that format
 * gives the line.
 */
#include "store/id_total_line.h"

#include <cstdio>

namespace nivarel {

std::string IdTotalLine(int id, int sampleCount, const StringTable& strings) {
  char idPart[32];
  char countPart[32];
  std::snprintf(idPart, sizeof idPart, "ID %3d     ", id);
  std::snprintf(countPart, sizeof countPart, " %10d ", sampleCount);
  return std::string(idPart) + std::string(strings.Text(MessageId::kTotal)) + countPart +
         std::string(strings.Text(MessageId::kGroups));
}

int IdOfIdTotalLine(std::string_view line) {
  const std::string_view head = line.substr(0, 6);
  // The ID sits in the last four of the first six characters: ID 7 gives "ID   7", whose tail "
  // 7" reads as 7.
  const std::string_view tail = head.substr(head.size() > 4 ? head.size() - 4 : 0);
  int id = 0;
  for (char c : tail) {
    if (c >= '0' && c <= '9') id = id * 10 + (c - '0');
  }
  return id;
}

}  // namespace nivarel
