#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "store/night_edits.h"
#include "store/sha256.h"

namespace nivarel {

// The edits of NIGHT.dat live in NIGHT.dat.nivarel-edits beside it: a small UTF-8 text of
// [sections] and key=value lines, described in the README. Where the recording's folder cannot be
// written they live in the user's data folder, named by the recording's SHA-256.
inline constexpr std::string_view kSidecarSuffix = ".nivarel-edits";
inline constexpr int kSidecarVersion = 1;
// Far more than any night's edits take; a larger file is not one.
inline constexpr std::size_t kMaxSidecarBytes = 1 << 20;

// The sidecar's text, naming the recording it belongs to and when and by whom it was saved.
std::string FormatSidecar(const NightEdits& edits, const FileIdentity& recording,
                          std::string_view recordingName, const EditStamp& saved);

struct ParsedSidecar {
  NightEdits edits;
  FileIdentity recording;
  std::string saved;  // when it was saved, as an EditStamp's time
};
// The edits of a sidecar's bytes, or what is wrong with them in a few words.
std::variant<ParsedSidecar, std::string> ParseSidecar(std::span<const std::uint8_t> bytes);

std::filesystem::path SidecarBeside(const std::filesystem::path& recording);
std::filesystem::path SidecarInDataFolder(const std::filesystem::path& userDataFolder,
                                          const FileIdentity& recording);

enum class SidecarState {
  kNone,            // no sidecar in either place
  kApplied,         // `edits` hold it
  kOtherRecording,  // it names a recording of another length or content: not applied
  kDamaged,         // it cannot be read as a sidecar: not applied
};

struct SidecarLoad {
  SidecarState state = SidecarState::kNone;
  NightEdits edits;
  std::filesystem::path path;  // the file applied, or the one refused
  std::string message;         // why it was refused, one line for the user
};

// The recording's edits from beside it or from the user's data folder; when both places hold
// them, the later saved. Never changes a file.
SidecarLoad LoadSidecar(const std::filesystem::path& recording, const FileIdentity& identity,
                        const std::filesystem::path& userDataFolder);

enum class SidecarSaveOutcome {
  kSaved,
  kWouldReplace,  // a file that is not this recording's sidecar is in the way; nothing written
  kFailed,
};

struct SidecarSave {
  SidecarSaveOutcome outcome = SidecarSaveOutcome::kFailed;
  std::filesystem::path path;  // written, or in the way
  std::string message;         // for kWouldReplace and kFailed
  std::string reason = {};     // why kFailed: "the disk is full"
};

// Writes the edits beside the recording, or in the user's data folder when the recording's
// folder cannot be written, through the checked write path. A file in the way that is not a
// sidecar of this recording (damaged, another recording's, no regular file) is replaced only
// when `replaceOther` says so.
SidecarSave SaveSidecar(const std::filesystem::path& recording, const FileIdentity& identity,
                        const NightEdits& edits, const std::filesystem::path& userDataFolder,
                        bool replaceOther);

}  // namespace nivarel
