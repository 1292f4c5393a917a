// The process interface of a build without Qt.
#include "bluetooth/console_interface.h"

namespace nivarel::bluetooth {

UserInterface& ProcessInterface() {
  static ConsoleInterface console;
  return console;
}

}  // namespace nivarel::bluetooth
