/*
 * Converts a recording to and from the .dat layout: an ID byte, a 32-bit sample count, fixed-size
 * encoded samples and a counted title. DecodeDatFileOrSayWhy checks the header count against the
 * file size and kMaxSamples before it reads any sample, so the sample loop stays within the bytes.
 * DecodeDatFile and ReadDatFile wrap it and drop the reason, and WriteDatFile hands the encoded
 * bytes to WriteFileReplacing.
 */
#include "store/dat_file.h"

#include "store/byte_io.h"
#include "store/counted_string.h"
#include "store/file_io.h"
#include "store/recording_store.h"

namespace nivarel {

std::vector<std::uint8_t> EncodeDatFile(std::uint8_t id, std::span<const SampleRecord> samples,
                                        std::string_view title) {
  ByteWriter writer;
  // This is 5 header bytes plus at most 7 bytes of title prefix: 0xFF, a 16-bit length and a
  // 32-bit length.
  writer.bytes().reserve(5 + samples.size() * kSampleFileSize + title.size() + 7);
  writer.U8(id);
  writer.I32(static_cast<std::int32_t>(samples.size()));
  for (const SampleRecord& sample : samples) {
    const SampleBytes bytes = EncodeSample(sample);
    writer.Bytes(bytes.data(), bytes.size());
  }
  WriteCountedString(writer, title);
  return std::move(writer.bytes());
}

namespace {

constexpr std::size_t kDatHeaderSize = 5;  // the ID byte and the sample count

// Why the header's sample count cannot be right for a file of `fileSize` bytes.
std::optional<std::string> SampleCountFault(std::int32_t count, std::size_t fileSize) {
  const std::string counted = std::to_string(count);
  if (count < 0) return "its header counts " + counted + " samples";
  // The caller has already made sure fileSize is at least the header size, so the subtraction
  // cannot wrap, and negative counts were turned away above, so the cast keeps its value. For
  // example, a 5-byte file leaves room for 0 samples, so any count above 0 is refused.
  if (static_cast<std::size_t>(count) > (fileSize - kDatHeaderSize) / kSampleFileSize) {
    return "it is " + std::to_string(fileSize) + " bytes long, too short for the " + counted +
           " samples its header counts";
  }
  if (count > kMaxSamples) {
    return "its header counts " + counted + " samples, more than the " +
           std::to_string(kMaxSamples) + " a recording holds";
  }
  return std::nullopt;
}

}  // namespace

std::optional<SavedRecording> DecodeDatFile(std::span<const std::uint8_t> bytes) {
  auto decoded = DecodeDatFileOrSayWhy(bytes);
  if (auto* recording = std::get_if<SavedRecording>(&decoded)) return std::move(*recording);
  return std::nullopt;
}

std::variant<SavedRecording, std::string> DecodeDatFileOrSayWhy(
    std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDatHeaderSize) {
    return "it is " + std::to_string(bytes.size()) + " bytes long, too short for the " +
           std::to_string(kDatHeaderSize) + "-byte header of a data file";
  }
  ByteReader reader(bytes);
  SavedRecording recording;
  recording.id = reader.U8();
  const std::int32_t count = reader.I32();
  if (auto fault = SampleCountFault(count, bytes.size())) return *std::move(fault);
  recording.samples.reserve(static_cast<std::size_t>(count));
  SampleBytes sample{};
  for (std::int32_t i = 0; i < count; ++i) {
    reader.Bytes(sample.data(), sample.size());
    recording.samples.push_back(DecodeSample(sample.data()));
  }
  auto title = ReadCountedString(reader);
  // Only the title can still fall short here, because the count check proved that the bytes of
  // every sample are present.
  if (!title) return std::string("it ends inside the report title after its samples");
  recording.title = std::move(*title);
  return recording;
}

WriteResult WriteDatFile(const Recording& recording, const std::filesystem::path& path) {
  const std::uint8_t id = recording.samples.empty() ? 0 : recording.samples.front().byId;
  return WriteFileReplacing(path, EncodeDatFile(id, recording.samples, recording.title));
}

std::optional<SavedRecording> ReadDatFile(const std::filesystem::path& path) {
  const auto bytes = ReadRegularFile(path, kMaxDatFileSize);
  if (!bytes) return std::nullopt;
  return DecodeDatFile(*bytes);
}

}  // namespace nivarel
