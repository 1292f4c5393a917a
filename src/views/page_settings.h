#pragma once

#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::views {

// The settings a page reads at every paint, and the string table its labels come from.
struct PageSettings {
  int unitSetup = kUnitSetup.defaultValue;
  int desaturationsEvent = kDesaturationsEvent.defaultValue;
  int pulseEvent = kPulseEvent.defaultValue;
  const StringTable* strings = &StringTable::BuiltIn();  // never null

  const StringTable& Strings() const { return *strings; }
};

inline PageSettings ReadPageSettings(const Settings& settings,
                                     const StringTable& strings = StringTable::BuiltIn()) {
  return {settings.Read(kUnitSetup), settings.Read(kDesaturationsEvent), settings.Read(kPulseEvent),
          &strings};
}

}  // namespace nivarel::views
