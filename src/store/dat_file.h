#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "store/recording.h"
#include "store/recording_store.h"
#include "store/records.h"
#include "store/write_result.h"

namespace nivarel {

// A recording as kept in a .dat file: the ID byte, the samples oldest first, the report title.
struct SavedRecording {
  std::uint8_t id = 0;
  std::vector<SampleRecord> samples;
  std::string title;
};

// The largest .dat file read: the ID byte, the count, a full store of samples and room for a
// title far beyond any the program writes (the dialog keeps titles to 60 characters).
inline constexpr std::size_t kMaxDatTitleBytes = 1 << 20;
inline constexpr std::size_t kMaxDatFileSize =
    5 + kSampleFileSize * static_cast<std::size_t>(kMaxSamples) + kMaxDatTitleBytes;

std::vector<std::uint8_t> EncodeDatFile(std::uint8_t id, std::span<const SampleRecord> samples,
                                        std::string_view title);

// nullopt when the count is negative or above what the store holds, or when the file ends
// before its samples and title are complete.
std::optional<SavedRecording> DecodeDatFile(std::span<const std::uint8_t> bytes);

// As DecodeDatFile, but a refusal says what is wrong, in words a user understands: "it is 7
// bytes long, too short for the 1633841761 samples its header counts".
std::variant<SavedRecording, std::string> DecodeDatFileOrSayWhy(
    std::span<const std::uint8_t> bytes);

// Writes `recording` as a .dat file under the ID of its first sample (0 when it has none); the
// failure, if the file could not be written.
WriteResult WriteDatFile(const Recording& recording, const std::filesystem::path& path);

std::optional<SavedRecording> ReadDatFile(const std::filesystem::path& path);

}  // namespace nivarel
