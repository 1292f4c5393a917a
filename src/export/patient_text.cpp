#include "export/patient_text.h"

#include <cstdio>

#include "store/messages.h"

namespace nivarel {
namespace {

std::string WholeNumber(float value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f %s", static_cast<double>(value), unit);
  return text;
}

bool ShowsMetric(int unitSetup) {
  return unitSetup != 0;
}

}  // namespace

std::string HeightText(const PatientRecord& patient, int unitSetup) {
  const float h = patient.fHeight;
  if (ShowsMetric(unitSetup)) {
    const float cm = patient.nUnitSystem == unitSetup ? h : static_cast<float>(h * 2.54);
    return WholeNumber(cm, "cm");
  }
  const float in = patient.nUnitSystem == 0 ? h : static_cast<float>(h / 2.54);
  return WholeNumber(in, "in");
}

std::string WeightText(const PatientRecord& patient, int unitSetup) {
  const float w = patient.fWeight;
  if (ShowsMetric(unitSetup)) {
    return WholeNumber(patient.nUnitSystem == unitSetup ? w : w * 454 / 1000, "kg");
  }
  return WholeNumber(patient.nUnitSystem == 0 ? w : w / 454 * 1000, "lb");
}

std::string GenderText(const PatientRecord& patient) {
  return std::string(
      DefaultMessageText(patient.nGender == 0 ? MessageId::kMale : MessageId::kFemale));
}

std::string PatientBlockText(const PatientRecord& patient, int unitSetup) {
  return "PatId\tName\r\n" + std::to_string(patient.nId) + "\t" + FieldText(patient.szName) +
         "\r\n\r\ngender\tAge\tHeight\tWeight\r\n" + GenderText(patient) + "\t" +
         std::to_string(patient.nAge) + "\t" + HeightText(patient, unitSetup) + "\t" +
         WeightText(patient, unitSetup) + "\r\n";
}

}  // namespace nivarel
