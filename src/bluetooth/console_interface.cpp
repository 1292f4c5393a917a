#include "bluetooth/console_interface.h"

#include <iostream>

namespace nivarel::bluetooth {

void ConsoleInterface::Tell(const std::string& message) {
  std::cerr << message << std::endl;
}

}  // namespace nivarel::bluetooth
