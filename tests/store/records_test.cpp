#include "store/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace nivarel {
namespace {

TEST(SampleRecord, EncodesElevenBytesInFieldOrderWithAuxLowByteFirst) {
  const SampleRecord sample{7, 10, 5, 28, 14, 30, 45, 97, 183, 0x1A5};
  const SampleBytes bytes = EncodeSample(sample);
  const SampleBytes expected{7, 10, 5, 28, 14, 30, 45, 97, 183, 0xA5, 0x01};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(DecodeSample(bytes.data()), sample);
}

PatientRecord FullPatient() {
  PatientRecord p;
  p.nId = 0x01020304;
  SetFieldText(p.szName, "Ann");
  p.nGender = 1;
  p.nAge = 200;
  p.fHeight = 70.0f;
  p.fWeight = 150.5f;
  SetFieldText(p.szPhysician, "Dr P");
  SetFieldText(p.szNote1, "n1");
  SetFieldText(p.szNote2, "n2");
  SetFieldText(p.szComments, "c");
  p.nUnitSystem = 1;
  return p;
}

TEST(PatientRecord, FieldsSitAtTheirFixedOffsets) {
  const PatientBytes bytes = EncodePatient(FullPatient());
  ASSERT_EQ(bytes.size(), 288u);
  auto i32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
  };
  auto f32 = [&](std::size_t at) {
    const std::uint32_t raw = static_cast<std::uint32_t>(i32(at));
    float value;
    std::memcpy(&value, &raw, 4);
    return value;
  };
  auto text = [&](std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&bytes[at]));
  };
  EXPECT_EQ(i32(0), 0x01020304);
  EXPECT_EQ(bytes[0], 0x04);  // little-endian
  EXPECT_EQ(text(4), "Ann");
  EXPECT_EQ(i32(36), 1);
  EXPECT_EQ(i32(40), 200);
  EXPECT_EQ(f32(44), 70.0f);
  EXPECT_EQ(f32(48), 150.5f);
  EXPECT_EQ(text(52), "Dr P");
  EXPECT_EQ(text(92), "n1");
  EXPECT_EQ(text(142), "n2");
  EXPECT_EQ(text(192), "c");
  EXPECT_EQ(i32(284), 1);
  for (std::size_t padding : {34u, 35u, 282u, 283u}) EXPECT_EQ(bytes[padding], 0) << padding;
}

TEST(PatientRecord, RoundTripsEveryField) {
  const PatientRecord p = FullPatient();
  EXPECT_EQ(DecodePatient(EncodePatient(p)), p);
}

TEST(PatientRecord, ThirtyCharacterNameFillsTheFieldWithoutNul) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
  PatientRecord p;
  SetFieldText(p.szName, name);
  const PatientBytes bytes = EncodePatient(p);
  EXPECT_EQ(bytes[4 + 29], '4');
  EXPECT_EQ(bytes[34], 0);
  EXPECT_EQ(FieldText(DecodePatient(bytes).szName), name);

  SetFieldText(p.szName, name + "XYZ");
  EXPECT_EQ(FieldText(p.szName), name);
}

}  // namespace
}  // namespace nivarel
