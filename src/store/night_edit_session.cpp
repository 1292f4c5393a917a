/*
 * Keeps the current edits, their undo and redo stacks and the sidecar target together. Each
 * change, undo and redo goes through Save, which writes the sidecar only while the recording is
 * identified and not kept in memory only. A replacement the user has not yet agreed to makes
 * Change return without touching any state, while Undo and Redo move the edits before they save.
 */
#include "store/night_edit_session.h"

#include <utility>

namespace nivarel {

NightEditSession NightEditSession::Open(const std::filesystem::path& recording,
                                        const std::filesystem::path& userDataFolder,
                                        const std::atomic<bool>* stop) {
  NightEditSession session;
  session.recording_ = recording;
  session.userDataFolder_ = userDataFolder;
  session.identity_ = IdentifyFile(recording, stop);
  // With no identity, no sidecar is read, Saved() stays false, and every later save reports kSaved
  // without writing anything.
  if (!session.identity_) return session;
  session.loaded_ = LoadSidecar(recording, *session.identity_, userDataFolder);
  session.edits_ = session.loaded_.edits;
  return session;
}

SidecarSave NightEditSession::Save(const NightEdits& edits, bool replaceOther) {
  if (!Saved()) return {SidecarSaveOutcome::kSaved, {}, {}};
  // Once the user agrees to replace the other file, that agreement sticks, so later changes, undos
  // and redos do not ask again.
  replaceAgreed_ = replaceAgreed_ || replaceOther;
  return SaveSidecar(recording_, *identity_, edits, userDataFolder_, replaceAgreed_);
}

SidecarSave NightEditSession::Change(const NightEdits& next, bool replaceOther) {
  SidecarSave saved = Save(next, replaceOther);
  // Only kWouldReplace leaves the edits and history as they were; a kFailed save still records the
  // change in memory.
  if (saved.outcome == SidecarSaveOutcome::kWouldReplace) return saved;
  undo_.push_back(std::exchange(edits_, next));
  redo_.clear();
  return saved;
}

void NightEditSession::KeepInMemory(const NightEdits& next) {
  // In-memory mode is set first, so Save returns kSaved at once and the change enters the history
  // without any file being touched.
  KeepInMemory();
  Change(next);
}

SidecarSave NightEditSession::SavedAs(const std::filesystem::path& recording,
                                      const std::filesystem::path& userDataFolder,
                                      bool replaceOther) {
  recording_ = recording;
  userDataFolder_ = userDataFolder;
  identity_ = IdentifyFile(recording);
  loaded_ = {};
  inMemoryOnly_ = false;
  replaceAgreed_ = false;
  if (!identity_) {
    return {SidecarSaveOutcome::kFailed, recording,
            "The edits cannot go with " + recording.string() + ": it cannot be read back."};
  }
  if (edits_ == NightEdits{}) return {SidecarSaveOutcome::kSaved, {}, {}};
  return Save(edits_, replaceOther);
}

SidecarSave NightEditSession::Undo() {
  if (undo_.empty()) return {SidecarSaveOutcome::kSaved, {}, {}};
  redo_.push_back(std::exchange(edits_, undo_.back()));
  undo_.pop_back();
  return Save(edits_, false);
}

SidecarSave NightEditSession::Redo() {
  if (redo_.empty()) return {SidecarSaveOutcome::kSaved, {}, {}};
  undo_.push_back(std::exchange(edits_, redo_.back()));
  redo_.pop_back();
  return Save(edits_, false);
}

}  // namespace nivarel
