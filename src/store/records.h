#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nivarel {

// One stored second of a recording. Every sample carries its own complete time stamp.
struct SampleRecord {
  std::uint8_t byId = 0;         // recording (patient) ID, 1..127 from the device
  std::uint8_t byYear = 0;       // years since 2000
  std::uint8_t byMonth = 0;      // 1..12
  std::uint8_t byDay = 0;        // 1..31
  std::uint8_t byHour = 0;       // 0..23
  std::uint8_t byMinute = 0;     // 0..59
  std::uint8_t bySecond = 0;     // 0..59
  std::uint8_t bySpo2 = 0;       // percent
  std::uint8_t byPulseRate = 0;  // beats per minute
  std::uint16_t wAux = 0;        // the device's 9-bit extra value; kept, never shown

  friend bool operator==(const SampleRecord&, const SampleRecord&) = default;
};

inline constexpr std::size_t kSampleFileSize = 11;
using SampleBytes = std::array<std::uint8_t, kSampleFileSize>;

SampleBytes EncodeSample(const SampleRecord& sample);
SampleRecord DecodeSample(const std::uint8_t* bytes);

// The patient information of one ID: 288 bytes, identical in memory image and in the patient file.
struct PatientRecord {
  std::int32_t nId = 0;  // 0 = none
  std::array<char, 30> szName{};
  std::int32_t nGender = 0;  // 0 male, 1 female
  std::int32_t nAge = 0;     // 0 = not given
  float fHeight = 0;         // inches or centimetres according to nUnitSystem
  float fWeight = 0;         // pounds or kilograms according to nUnitSystem
  std::array<char, 40> szPhysician{};
  std::array<char, 50> szNote1{};
  std::array<char, 50> szNote2{};
  std::array<char, 90> szComments{};
  std::int32_t nUnitSystem = 0;  // 0 British (in, lb), 1 metric (cm, kg)

  friend bool operator==(const PatientRecord&, const PatientRecord&) = default;
};

inline constexpr std::size_t kPatientRecordSize = 288;
using PatientBytes = std::array<std::uint8_t, kPatientRecordSize>;

PatientBytes EncodePatient(const PatientRecord& patient);
PatientRecord DecodePatient(const PatientBytes& bytes);

// A fixed-width text field holds text up to its first NUL or its full width.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string(field.data(), length);
}

// Copies text into a fixed-width field, cut to the field's width and NUL-padded.
template <std::size_t N>
void SetFieldText(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N));
}

}  // namespace nivarel
