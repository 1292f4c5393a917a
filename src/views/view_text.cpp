#include "views/view_text.h"

namespace nivarel::views {

std::string IntText(int value) {
  return std::to_string(value);
}

}  // namespace nivarel::views
