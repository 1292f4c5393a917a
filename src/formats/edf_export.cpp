#include "formats/edf_export.h"

#include <edflib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

#include "analysis/desaturations.h"
#include "store/output_file.h"

namespace nivarel {
namespace {

constexpr long long kTicksPerSecond = 10000;  // annotation times are in units of 100 us

// A data record holds a minute of samples, the longest record EDFlib writes. Every record also
// carries the annotation signal (the record's start time and room for one annotation), so
// one-second records spent about 120 bytes of annotation space on 4 bytes of samples.
constexpr int kSecondsPerRecord = 60;
constexpr int kRecordDurationUnits = kSecondsPerRecord * 100000;  // in units of 10 us
// The seconds after the last sample in the last record hold this: the value the device itself
// gives for a second without a reading.
constexpr short kNoReading = 0;
// EDFlib keeps one annotation per annotation signal in each record, and allows up to 64 of them.
constexpr int kMaxAnnotationSignals = 64;
// The header's start date has two digits for the year: 85..99 and 00..84.
constexpr int kLastEdfYear = 2084;

struct ExportedSignal {
  const char* label;
  const char* unit;
  std::uint8_t SampleRecord::*value;
};

constexpr ExportedSignal kSignals[] = {
    {"SpO2", "%", &SampleRecord::bySpo2},
    {"Pulse rate", "bpm", &SampleRecord::byPulseRate},
};

// The header's text fields take printable ASCII only.
std::string HeaderText(std::string_view text) {
  std::string ascii;
  for (const char c : text) ascii += (c >= 0x20 && c < 0x7F) ? c : '_';
  return ascii;
}

int RecordCount(const Recording& recording) {
  const int samples = static_cast<int>(recording.samples.size());
  return (samples + kSecondsPerRecord - 1) / kSecondsPerRecord;
}

// Enough annotation signals that every event has a place: one per record each.
int AnnotationSignalsFor(std::size_t events, int records) {
  const auto recordCount = static_cast<std::size_t>(records);
  const auto perRecord = (events + recordCount - 1) / recordCount;
  return static_cast<int>(std::clamp<std::size_t>(perRecord, 1, kMaxAnnotationSignals));
}

bool WriteHeader(int handle, const Recording& recording, int annotationSignals) {
  bool ok = edf_set_datarecord_duration(handle, kRecordDurationUnits) == 0 &&
            edf_set_number_of_annotation_signals(handle, annotationSignals) == 0;
  for (int signal = 0; signal < 2; ++signal) {
    ok = ok && edf_set_samplefrequency(handle, signal, kSecondsPerRecord) == 0 &&
         edf_set_physical_maximum(handle, signal, 255) == 0 &&
         edf_set_physical_minimum(handle, signal, 0) == 0 &&
         edf_set_digital_maximum(handle, signal, 255) == 0 &&
         edf_set_digital_minimum(handle, signal, 0) == 0 &&
         edf_set_label(handle, signal, kSignals[signal].label) == 0 &&
         edf_set_physical_dimension(handle, signal, kSignals[signal].unit) == 0;
  }
  const PatientRecord& patient = recording.patient;
  ok = ok && edf_set_patientname(handle, HeaderText(FieldText(patient.szName)).c_str()) == 0 &&
       edf_set_patientcode(handle, std::to_string(patient.nId).c_str()) == 0 &&
       edf_set_gender(handle, patient.nGender == 0 ? 1 : 0) == 0;
  const SampleRecord& first = recording.samples.front();
  return ok && edf_set_startdatetime(handle, 2000 + first.byYear, first.byMonth, first.byDay,
                                     first.byHour, first.byMinute, first.bySecond) == 0;
}

// One record at a time: a minute of SpO2, then the same minute of pulse rate.
bool WriteSamples(int handle, const Recording& recording) {
  const std::size_t count = recording.samples.size();
  std::array<short, 2 * kSecondsPerRecord> block{};
  for (std::size_t start = 0; start < count; start += kSecondsPerRecord) {
    block.fill(kNoReading);
    const std::size_t inRecord = std::min<std::size_t>(kSecondsPerRecord, count - start);
    for (std::size_t k = 0; k < inRecord; ++k) {
      const SampleRecord& sample = recording.samples[start + k];
      for (std::size_t signal = 0; signal < 2; ++signal) {
        block[signal * kSecondsPerRecord + k] = sample.*kSignals[signal].value;
      }
    }
    if (edf_blockwrite_digital_short_samples(handle, block.data()) != 0) return false;
  }
  return true;
}

bool WriteAnnotations(int handle, const std::vector<EventNode>& events, const char* text) {
  for (const EventNode& event : events) {
    if (edfwrite_annotation_utf8(handle, event.nStart * kTicksPerSecond,
                                 event.nLength * kTicksPerSecond, text) != 0) {
      return false;
    }
  }
  return true;
}

// Each desaturation with its depth: "Desaturation 5%".
bool WriteDesaturations(int handle, const std::vector<Desaturation>& desaturations) {
  for (const Desaturation& d : desaturations) {
    const std::string text = "Desaturation " + std::to_string(d.depth) + "%";
    if (edfwrite_annotation_utf8(handle, d.startSecond * kTicksPerSecond,
                                 d.durationSeconds * kTicksPerSecond, text.c_str()) != 0) {
      return false;
    }
  }
  return true;
}

// Where the samples end inside the last record, so that a reader leaves out the filling.
bool WriteRecordingEnd(int handle, const Recording& recording) {
  const auto end = static_cast<long long>(recording.samples.size()) * kTicksPerSecond;
  return edfwrite_annotation_utf8(handle, end, -1, "Recording ends") == 0;
}

}  // namespace

std::optional<MessageId> EdfCannotHold(const Recording& recording) {
  if (recording.samples.empty()) return MessageId::kEdfNoSamples;
  const SampleRecord& first = recording.samples.front();
  const int year = 2000 + first.byYear;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(first.byMonth),
                                         std::chrono::day(first.byDay)};
  if (!date.ok() || year > kLastEdfYear || first.byHour > 23 || first.byMinute > 59 ||
      first.bySecond > 59) {
    return MessageId::kEdfStartDateNotHeld;
  }
  return std::nullopt;
}

bool ExportEdf(const Recording& recording, const AnalysisResults& results,
               const std::filesystem::path& path) {
  if (EdfCannotHold(recording)) return false;
  auto file = OutputFile::Create(path);
  if (!file) return false;
  const int handle =
      edfopen_file_writeonly(file->temporaryPath().c_str(), EDFLIB_FILETYPE_EDFPLUS, 2);
  if (handle < 0) return false;
  const std::vector<Desaturation> desaturations = FindDesaturations(recording.samples);
  const bool padded = recording.samples.size() % kSecondsPerRecord != 0;
  const int annotationSignals = AnnotationSignalsFor(
      results.spo2Events.size() + results.prEvents.size() + desaturations.size() + (padded ? 1 : 0),
      RecordCount(recording));
  const bool written = WriteHeader(handle, recording, annotationSignals) &&
                       WriteSamples(handle, recording) &&
                       WriteAnnotations(handle, results.spo2Events, "SpO2 desaturation") &&
                       WriteAnnotations(handle, results.prEvents, "Pulse rate event") &&
                       WriteDesaturations(handle, desaturations) &&
                       (!padded || WriteRecordingEnd(handle, recording));
  const bool closed = edfclose_file(handle) == 0;
  return written && closed && file->Commit();
}

}  // namespace nivarel
