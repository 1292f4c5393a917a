#include "store/patient_form.h"

#include <cstdio>
#include <cstdlib>

#include "store/text_encoding.h"

namespace nivarel {
namespace {

// Computed in double and kept in single precision, as the pages and exports show it.
constexpr double kCmPerInch = 2.54;
constexpr float kKgPer1000Lb = 454.0f;

// 0 is British; every other value of "UnitSetup" or of a record's system is metric.
bool IsMetric(int unitSystem) {
  return unitSystem != 0;
}

// Whole numbers as the editor shows them: formatted with "%.0f" and read back.
int Whole(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
  return std::atoi(text);
}

float ShownHeight(const PatientRecord& patient, int unitSetup) {
  const float h = patient.fHeight;
  if (IsMetric(patient.nUnitSystem) == IsMetric(unitSetup)) return h;
  return static_cast<float>(IsMetric(unitSetup) ? h * kCmPerInch : h / kCmPerInch);
}

float ShownWeight(const PatientRecord& patient, int unitSetup) {
  const float w = patient.fWeight;
  if (IsMetric(patient.nUnitSystem) == IsMetric(unitSetup)) return w;
  return IsMetric(unitSetup) ? w * kKgPer1000Lb / 1000 : w / kKgPer1000Lb * 1000;
}

// A decimal number as the classic conversion reads it: leading blanks, a sign, the digits up to
// the first other character; 0 when there are none. Saturates instead of overflowing.
long ReadSigned(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (value < 1'000'000'000L) value = value * 10 + (text[pos] - '0');
  }
  return negative ? -value : value;
}

template <std::size_t N>
std::string ShownText(const std::array<char, N>& field) {
  return TextAsUtf8(FieldText(field));
}

template <std::size_t N>
void StoreText(std::array<char, N>& field, std::string_view utf8) {
  SetFieldText(field, Utf8Prefix(utf8, N));
}

}  // namespace

PatientForm FormFromPatient(const PatientRecord& patient, int unitSetup) {
  PatientForm form;
  if (patient.nId >= 1 && patient.nId <= 127) form.strId = std::to_string(patient.nId);
  form.nGender = patient.nGender;
  form.nAge = patient.nAge >= 1 && patient.nAge <= 200 ? static_cast<unsigned>(patient.nAge) : 0;
  form.nHeight = Whole(ShownHeight(patient, unitSetup));
  form.nWeight = Whole(ShownWeight(patient, unitSetup));
  form.strName = ShownText(patient.szName);
  form.strPhysician = ShownText(patient.szPhysician);
  form.strNote1 = ShownText(patient.szNote1);
  form.strNote2 = ShownText(patient.szNote2);
  form.strComments = ShownText(patient.szComments);
  return form;
}

PatientRecord PatientFromForm(const PatientForm& form, int unitSetup) {
  PatientRecord patient = DeletedPatient(form);
  patient.nGender = form.nGender;
  patient.nAge = static_cast<std::int32_t>(form.nAge);
  patient.fHeight = static_cast<float>(form.nHeight);
  patient.fWeight = static_cast<float>(form.nWeight);
  StoreText(patient.szName, form.strName);
  StoreText(patient.szPhysician, form.strPhysician);
  StoreText(patient.szNote1, form.strNote1);
  StoreText(patient.szNote2, form.strNote2);
  StoreText(patient.szComments, form.strComments);
  patient.nUnitSystem = unitSetup;
  return patient;
}

PatientRecord DeletedPatient(const PatientForm& form) {
  PatientRecord patient;
  patient.nId = static_cast<std::int32_t>(ReadSigned(form.strId));
  return patient;
}

NumberLimit AgeLimit() {
  return {3, 200};
}

NumberLimit HeightLimit(int unitSetup) {
  return {4, IsMetric(unitSetup) ? 400 : 157};
}

NumberLimit WeightLimit(int unitSetup) {
  return {5, IsMetric(unitSetup) ? 1000 : 2203};
}

bool WithinLimit(std::string_view text, const NumberLimit& limit) {
  if (text.size() > static_cast<std::size_t>(limit.maxCharacters)) return false;
  const long value = ReadSigned(text);
  return value >= 0 && value <= limit.maxValue;
}

std::string_view FitText(std::string_view utf8, const TextLimit& limit) {
  const std::string_view fits = Utf8Prefix(utf8, limit.bytes);
  int characters = 0;
  for (std::size_t i = 0; i < fits.size(); ++i) {
    // Each character starts with a byte that is no continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(fits[i]) & 0xC0) != 0x80 && ++characters > limit.characters) {
      return fits.substr(0, i);
    }
  }
  return fits;
}

std::string RangeMessage(const NumberLimit& limit) {
  return "scope : 0 - " + std::to_string(limit.maxValue) + ",Please ReInput";
}

std::string LengthMessage(int characters) {
  return "Field must be " + std::to_string(characters) + " or less characters in length!";
}

}  // namespace nivarel
