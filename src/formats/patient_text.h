#pragma once

#include <string>
#include <string_view>

#include "store/records.h"
#include "store/string_table.h"

namespace nivarel {

// Whether a "UnitSetup" value asks for metric units: 0 is British (in, lb); every other value,
// including the -1 a unit dialog left without a choice writes, is metric (cm, kg).
bool ShowsMetricUnits(int unitSetup);

// The height and weight of a patient in the units "UnitSetup" asks for, as whole numbers with
// their unit ("180 cm", "71 in", "80 kg", "176 lb"). A record stored in the other system
// (`nUnitSystem` 0 British, anything else metric) is converted with 1 in = 2.54 cm and
// 1 lb = 454/1000 kg. Pages, the event-time report and every export print these texts.
std::string HeightText(const PatientRecord& patient, int unitSetup);
std::string WeightText(const PatientRecord& patient, int unitSetup);

// "male" or "female", as the string table gives them. Files written for other programs keep the
// built-in words, so that they read the same whatever the language of the screen.
std::string_view GenderText(const PatientRecord& patient,
                            const StringTable& strings = StringTable::BuiltIn());

// The patient block that opens the text export and the event-time report: five lines ending in
// CR LF (identification, an empty line, then gender, age, height and weight).
std::string PatientBlockText(const PatientRecord& patient, int unitSetup);

}  // namespace nivarel
