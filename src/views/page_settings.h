#pragma once

#include "store/settings.h"

namespace nivarel::views {

// The settings a page reads at every paint.
struct PageSettings {
  int unitSetup = kUnitSetup.defaultValue;
  int desaturationsEvent = kDesaturationsEvent.defaultValue;
  int pulseEvent = kPulseEvent.defaultValue;
};

inline PageSettings ReadPageSettings(const Settings& settings) {
  return {settings.Read(kUnitSetup), settings.Read(kDesaturationsEvent),
          settings.Read(kPulseEvent)};
}

}  // namespace nivarel::views
