#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <vector>

#include "store/edits_sidecar.h"
#include "store/night_edits.h"

namespace nivarel {

// The edits of the night on display as a reader changes them: each change is kept for Undo and
// Redo and saved to the recording's sidecar at once. A night that came from no file (a download
// not saved yet) keeps its edits in memory only.
class NightEditSession {
 public:
  NightEditSession() = default;

  // Identifies the recording at `recording` and reads its sidecar. Once `stop` (when given) is
  // set, the recording is left unidentified: a session to throw away.
  static NightEditSession Open(const std::filesystem::path& recording,
                               const std::filesystem::path& userDataFolder,
                               const std::atomic<bool>* stop = nullptr);

  const NightEdits& edits() const { return edits_; }
  // How the sidecar was found when the night was opened.
  const SidecarLoad& loaded() const { return loaded_; }
  bool Saved() const { return identity_.has_value() && !inMemoryOnly_; }

  // Makes `next` the edits and saves them. kWouldReplace changes nothing: ask the user, then
  // call again with `replaceOther`, or KeepInMemory.
  SidecarSave Change(const NightEdits& next, bool replaceOther = false);
  // Keeps this and every later change in memory only, so that the file in the way stays.
  void KeepInMemory(const NightEdits& next);
  void KeepInMemory() { inMemoryOnly_ = true; }

  // The night was saved as `recording`: its edits and their history go with it, into that file's
  // sidecar at once (none is written while there are no edits). kWouldReplace: ask the user, then
  // call again with `replaceOther`, or KeepInMemory.
  SidecarSave SavedAs(const std::filesystem::path& recording,
                      const std::filesystem::path& userDataFolder, bool replaceOther = false);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  SidecarSave Undo();
  SidecarSave Redo();

 private:
  SidecarSave Save(const NightEdits& edits, bool replaceOther);

  std::filesystem::path recording_;
  std::filesystem::path userDataFolder_;
  std::optional<FileIdentity> identity_;
  SidecarLoad loaded_;
  NightEdits edits_;
  std::vector<NightEdits> undo_;
  std::vector<NightEdits> redo_;
  bool inMemoryOnly_ = false;
  bool replaceAgreed_ = false;
};

}  // namespace nivarel
