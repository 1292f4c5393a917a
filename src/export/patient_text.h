#pragma once

#include <string>

#include "store/records.h"

namespace nivarel {

// The height and weight of a patient as shown in the unit system chosen by "UnitSetup"
// (0 British: in, lb; otherwise metric: cm, kg), converted when the record was stored in the
// other system. Whole numbers.
std::string HeightText(const PatientRecord& patient, int unitSetup);
std::string WeightText(const PatientRecord& patient, int unitSetup);

// "male" or "female".
std::string GenderText(const PatientRecord& patient);

// The patient block that opens the text export and the event-time report: five lines ending in
// CR LF (identification, an empty line, then gender, age, height and weight).
std::string PatientBlockText(const PatientRecord& patient, int unitSetup);

}  // namespace nivarel
