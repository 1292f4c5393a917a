#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"

namespace nivarel {

inline constexpr int kMaxSamples = 518400;        // the working array of the recording on display
inline constexpr int kIdCount = 128;              // IDs 1..128 index the per-ID tables
inline constexpr int kIdBufferCapacity = 259200;  // samples one downloaded ID can hold
inline constexpr const char* kDefaultReportTitle = "ReportTitle";

struct IdState {
  std::int32_t bPatientStored = 0;  // 1 once this ID's patient record was written since start-up
};

inline bool IsTableId(int id) {
  return id >= 1 && id <= kIdCount;
}

// The one recording store of the process: the recording on display, the buffers of every ID
// downloaded since start-up, the patient record on display and the report title.
class RecordingStore {
 public:
  RecordingStore();

  std::vector<SampleRecord> g_Samples;  // kMaxSamples entries, oldest first
  std::int32_t g_nSampleCount = 0;
  // One buffer per downloaded ID, index ID - 1. A buffer holds what really arrived and grows
  // with it up to kIdBufferCapacity, so a corrupt frame naming many IDs costs a few samples each.
  std::array<std::vector<SampleRecord>, kIdCount> g_pIdSamples;
  std::array<std::int32_t, kIdCount> g_nIdSampleCount{};
  std::array<IdState, kIdCount> g_IdState{};
  PatientRecord g_Patient;
  std::string g_strReportTitle = kDefaultReportTitle;
  std::int32_t g_nDeviceType = 0;
  std::int32_t g_nViewPage = 0;
  // Motion beside the recording on display, one level a second (0: still, or not recorded), for
  // another program's night whose file records it; empty otherwise. Index i belongs to
  // g_Samples[i].
  std::vector<std::uint8_t> motion;
  // Which signals of another program's file the recording on display was read from, when the
  // file offered a choice (an EDF file's labels); empty otherwise.
  std::string signalsRead;

  void ClearAllData();

  // Makes the downloaded buffer of `id` the recording on display, oldest sample first.
  // Returns false (and changes nothing) for an ID outside 1..128.
  bool SelectRecording(int id);

  // Appends a downloaded sample to the buffer of its ID, creating the buffer on the first sample.
  // A sample with an ID outside 1..128 or past the buffer's capacity is dropped (returns false).
  bool AppendIdSample(const SampleRecord& sample);

  // Replaces the recording on display (a saved file was opened). At most kMaxSamples are taken;
  // `motion` is kept when it has one level per sample taken, else the night has no motion.
  void ReplaceSamples(const std::vector<SampleRecord>& samples,
                      std::vector<std::uint8_t> motion = {});
};

// Device types whose recordings arrive newest sample first.
bool DeliversNewestFirst(int deviceType);

}  // namespace nivarel
