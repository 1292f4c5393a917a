#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nivarel {

// SHA-256 (FIPS 180-4), fed in pieces.
class Sha256 {
 public:
  Sha256();
  void Add(std::span<const std::uint8_t> bytes);
  void Add(std::string_view text);
  // The digest as 64 lower-case hex digits; the hash takes nothing more after it.
  std::string HexDigest();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
};

std::string Sha256Hex(std::string_view text);

// A recording file as its sidecar names it: its length and the SHA-256 of its bytes.
struct FileIdentity {
  std::uint64_t bytes = 0;
  std::string sha256;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// nullopt when the file cannot be opened as a regular file or a read fails, or once `stop` (when
// given, set from another thread) is set.
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& path,
                                         const std::atomic<bool>* stop = nullptr);

}  // namespace nivarel
