#pragma once

#include <filesystem>
#include <string>

#include "store/recording_store.h"

namespace nivarel {

// Patient 3, "Smith", female, 54 years, 170 cm, 65 kg stored in metric units.
inline void SetSmith(PatientRecord& patient) {
  patient.nId = 3;
  SetFieldText(patient.szName, "Smith");
  patient.nGender = 1;
  patient.nAge = 54;
  patient.fHeight = 170;
  patient.fWeight = 65;
  patient.nUnitSystem = 1;
}

// Two samples: the example second of 10 April 2010 10:05:07 (SpO2 97, pulse 72) and the largest
// values every field can hold.
inline void SetTwoSamples(RecordingStore& store) {
  store.g_Samples[0] = {.byId = 3,
                        .byYear = 10,
                        .byMonth = 4,
                        .byDay = 10,
                        .byHour = 10,
                        .byMinute = 5,
                        .bySecond = 7,
                        .bySpo2 = 97,
                        .byPulseRate = 72};
  store.g_Samples[1] = {.byId = 3,
                        .byYear = 127,
                        .byMonth = 12,
                        .byDay = 31,
                        .byHour = 23,
                        .byMinute = 59,
                        .bySecond = 59,
                        .bySpo2 = 0,
                        .byPulseRate = 255};
  store.g_nSampleCount = 2;
}

}  // namespace nivarel
