#include "store/dat_file.h"

#include "store/byte_io.h"
#include "store/counted_string.h"
#include "store/file_io.h"
#include "store/recording_store.h"

namespace nivarel {

std::vector<std::uint8_t> EncodeDatFile(std::uint8_t id, std::span<const SampleRecord> samples,
                                        std::string_view title) {
  ByteWriter writer;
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

std::optional<SavedRecording> DecodeDatFile(std::span<const std::uint8_t> bytes) {
  ByteReader reader(bytes);
  SavedRecording recording;
  recording.id = reader.U8();
  const std::int32_t count = reader.I32();
  if (!reader.ok() || count < 0 || count > kMaxSamples ||
      static_cast<std::size_t>(count) > reader.remaining() / kSampleFileSize) {
    return std::nullopt;
  }
  recording.samples.reserve(static_cast<std::size_t>(count));
  SampleBytes sample{};
  for (std::int32_t i = 0; i < count; ++i) {
    reader.Bytes(sample.data(), sample.size());
    recording.samples.push_back(DecodeSample(sample.data()));
  }
  auto title = ReadCountedString(reader);
  if (!title) return std::nullopt;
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
