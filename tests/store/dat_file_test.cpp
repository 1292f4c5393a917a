/*
 * Tests encoding and decoding a recording file, which holds an id, a sample count, the samples and
 * a counted title. They check a full round trip and the exact bytes of an empty recording. They
 * also check that bad counts are refused (negative, above kMaxSamples, or more than the samples
 * present) and that every truncated file is refused.
 */
#include "store/dat_file.h"

#include <gtest/gtest.h>

#include "demo_recording.h"
#include "store/byte_io.h"
#include "store/recording_store.h"

namespace nivarel {
namespace {

TEST(DatFile, RoundTripsEverySampleFieldAndTheTitle) {
  std::vector<SampleRecord> samples = MakeDemoRecording(12, 500);
  // Sets a value wider than one byte, so the round trip shows the field is not cut down.
  samples[3].wAux = 0x1FF;
  const std::string title(300, 'T');
  const auto bytes = EncodeDatFile(12, samples, title);
  // The size is 5 header bytes, then 11 bytes per sample, then a 3-byte prefix for the
  // 300-character title, since counted strings of 255 to 65533 characters take three.
  ASSERT_EQ(bytes.size(), 5 + 11 * 500 + 3 + 300u);
  const auto read = DecodeDatFile(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, 12);
  EXPECT_EQ(read->samples, samples);
  EXPECT_EQ(read->title, title);
}

TEST(DatFile, EmptyRecordingHasTheIdCountAndDefaultTitle) {
  const auto bytes = EncodeDatFile(0, {}, "ReportTitle");
  const std::vector<std::uint8_t> expected{0,   0,   0,   0,   0,   11,  'R', 'e', 'p',
                                           'o', 'r', 't', 'T', 'i', 't', 'l', 'e'};
  EXPECT_EQ(bytes, expected);
  const auto read = DecodeDatFile(bytes);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->samples.empty());
  EXPECT_EQ(read->title, "ReportTitle");
}

// Builds a file with id 1, the given count, samplesPresent zeroed samples and an empty title.
std::vector<std::uint8_t> WithCount(std::int32_t count, std::size_t samplesPresent) {
  ByteWriter writer;
  writer.U8(1);
  writer.I32(count);
  writer.Zeros(samplesPresent * kSampleFileSize);
  writer.U8(0);
  return writer.bytes();
}

TEST(DatFile, RefusesCountsItCannotHoldOrDoesNotHave) {
  EXPECT_TRUE(DecodeDatFile(WithCount(2, 2)));
  for (const auto& bytes :
       {WithCount(-1, 0), WithCount(600000, 600000), WithCount(kMaxSamples + 1, 0), WithCount(3, 2),
        WithCount(INT32_MIN, 0)}) {
    EXPECT_FALSE(DecodeDatFile(bytes));
  }
  EXPECT_TRUE(DecodeDatFile(WithCount(kMaxSamples, kMaxSamples)));
}

TEST(DatFile, RefusesAFileCutAnywhereBeforeItsEnd) {
  const auto whole = EncodeDatFile(4, MakeDemoRecording(4, 3), "Title");
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeDatFile(std::span(whole.data(), length))) << length;
  }
}

}  // namespace
}  // namespace nivarel
