#pragma once

#include <span>
#include <string_view>

#include "store/night_edits.h"
#include "store/recording_store.h"

namespace nivarel {

// A recording as the writers of files read it: the samples oldest first, the patient record and
// the report title, and for another program's night that records it, one motion level a second
// (empty when there is none), and the night's edits. It borrows the samples, motion and title
// from where they are kept.
struct Recording {
  std::span<const SampleRecord> samples;
  PatientRecord patient;
  std::string_view title;
  std::span<const std::uint8_t> motion = {};
  NightEdits edits = {};
};

// The recording on display with `edits`; valid while the store's samples and title stay as they
// are.
inline Recording DisplayedRecording(const RecordingStore& store, NightEdits edits = {}) {
  return Recording{
      .samples = std::span(store.g_Samples.data(), static_cast<std::size_t>(store.g_nSampleCount)),
      .patient = store.g_Patient,
      .title = store.g_strReportTitle,
      .motion = store.motion,
      .edits = std::move(edits),
  };
}

}  // namespace nivarel
