#include "views/view_text.h"

#include <cstdio>

namespace nivarel::views {
namespace {

constexpr float kCmPerInch = 2.54f;
constexpr float kKgPer1000Lb = 454.0f;

std::string Formatted(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string ThreeFields(const char* format, int a, int b, int c) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

bool IsMetric(int unitSystem) {
  return unitSystem != 0;
}

}  // namespace

std::string IntText(int value) {
  return std::to_string(value);
}

std::string LongDateText(const SampleRecord& s) {
  return ThreeFields("20%02d/%02d/%02d", s.byYear, s.byMonth, s.byDay);
}

std::string ShortDateText(const SampleRecord& s) {
  return ThreeFields("%02d/%02d/%02d", s.byYear, s.byMonth, s.byDay);
}

std::string TimeText(const SampleRecord& s) {
  return ThreeFields("%02d:%02d:%02d", s.byHour, s.byMinute, s.bySecond);
}

std::string HeightText(const PatientRecord& patient, int unitSetup) {
  const bool metric = IsMetric(unitSetup);
  float height = patient.fHeight;
  if (IsMetric(patient.nUnitSystem) != metric) {
    height = metric ? height * kCmPerInch : height / kCmPerInch;
  }
  return Formatted(metric ? "%.0f cm" : "%.0f in", height);
}

std::string WeightText(const PatientRecord& patient, int unitSetup) {
  const bool metric = IsMetric(unitSetup);
  float weight = patient.fWeight;
  if (IsMetric(patient.nUnitSystem) != metric) {
    weight = metric ? weight * kKgPer1000Lb / 1000 : weight / kKgPer1000Lb * 1000;
  }
  return Formatted(metric ? "%.0f kg" : "%.0f lb", weight);
}

}  // namespace nivarel::views
