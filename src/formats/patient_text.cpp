/*
 * Formats a patient's details as report text. Height and weight are shown in the units the unit
 * setting asks for; they are converted when the record was kept in the other system and rounded to
 * whole numbers. PatientBlockText lays out ID and name, then gender, age, height and weight, as
 * tab-separated CR LF lines.
 */
#include "formats/patient_text.h"

#include <cstdio>

#include "store/messages.h"

namespace nivarel {
namespace {

constexpr double kCmPerInch = 2.54;     // computed in double, then kept in single precision
constexpr float kKgPer1000Lb = 454.0f;  // the pound is taken as 454 g

std::string WholeNumber(float value, const char* unit) {
  char text[64];
  // "%.0f" rounds to the nearest whole number, so 177.8 prints as "178".
  std::snprintf(text, sizeof text, "%.0f %s", static_cast<double>(value), unit);
  return text;
}

}  // namespace

bool ShowsMetricUnits(int unitSetup) {
  // Any non-zero setting means metric; only 0 means inches and pounds.
  return unitSetup != 0;
}

std::string HeightText(const PatientRecord& patient, int unitSetup) {
  const bool metric = ShowsMetricUnits(unitSetup);
  float height = patient.fHeight;
  // The record's own nUnitSystem follows the same rule. A height of 70 kept in inches and shown
  // metric becomes 70 × 2.54 = 177.8, printed "178 cm".
  if (ShowsMetricUnits(patient.nUnitSystem) != metric) {
    height = static_cast<float>(metric ? height * kCmPerInch : height / kCmPerInch);
  }
  return WholeNumber(height, metric ? "cm" : "in");
}

std::string WeightText(const PatientRecord& patient, int unitSetup) {
  const bool metric = ShowsMetricUnits(unitSetup);
  float weight = patient.fWeight;
  if (ShowsMetricUnits(patient.nUnitSystem) != metric) {
    // 150 lb shown metric becomes 150 × 454 / 1000 = 68.1, printed "68 kg".
    weight = metric ? weight * kKgPer1000Lb / 1000 : weight / kKgPer1000Lb * 1000;
  }
  return WholeNumber(weight, metric ? "kg" : "lb");
}

std::string_view GenderText(const PatientRecord& patient, const StringTable& strings) {
  // Only nGender 0 is male; every other value reads as female.
  return strings.Text(patient.nGender == 0 ? MessageId::kMale : MessageId::kFemale);
}

std::string PatientBlockText(const PatientRecord& patient, int unitSetup) {
  return "PatId\tName\r\n" + std::to_string(patient.nId) + "\t" + FieldText(patient.szName) +
         "\r\n\r\ngender\tAge\tHeight\tWeight\r\n" + std::string(GenderText(patient)) + "\t" +
         std::to_string(patient.nAge) + "\t" + HeightText(patient, unitSetup) + "\t" +
         WeightText(patient, unitSetup) + "\r\n";
}

}  // namespace nivarel
