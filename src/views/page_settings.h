#pragma once

#include <string>
#include <string_view>

#include "store/recording_store.h"
#include "store/settings.h"
#include "store/string_table.h"

namespace nivarel::views {

// The settings a page reads at every paint, and the string table its labels come from.
struct PageSettings {
  int unitSetup = kUnitSetup.defaultValue;
  int desaturationsEvent = kDesaturationsEvent.defaultValue;
  int pulseEvent = kPulseEvent.defaultValue;
  const StringTable* strings = &StringTable::BuiltIn();  // never null
  // The title the page heads with in place of the recording's own; empty keeps the recording's.
  std::string title;
  // A printed report leaves a patient field that was never entered empty: no age 0, no height
  // or weight 0, no gender for a patient of whom nothing was entered.
  bool blankUnentered = false;

  const StringTable& Strings() const { return *strings; }
};

inline PageSettings ReadPageSettings(const Settings& settings,
                                     const StringTable& strings = StringTable::BuiltIn()) {
  PageSettings page;
  page.unitSetup = settings.Read(kUnitSetup);
  page.desaturationsEvent = settings.Read(kDesaturationsEvent);
  page.pulseEvent = settings.Read(kPulseEvent);
  page.strings = &strings;
  return page;
}

inline std::string_view PageTitle(const RecordingStore& store, const PageSettings& settings) {
  return settings.title.empty() ? std::string_view(store.g_strReportTitle) : settings.title;
}

}  // namespace nivarel::views
