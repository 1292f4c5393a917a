/*
 * Prints each message to the error stream as visible text, keeping its line breaks.
 */
#include "bluetooth/console_interface.h"

#include <iostream>

#include "store/visible_text.h"

namespace nivarel::bluetooth {

void ConsoleInterface::Tell(const std::string& message) {
  std::cerr << VisibleText(message, LineBreaks::kKept) << std::endl;
}

}  // namespace nivarel::bluetooth
