#include "export/edf_export.h"

#include <edflib.h>

#include <string>

#include "store/output_file.h"

namespace nivarel {
namespace {

constexpr long long kTicksPerSecond = 10000;  // annotation times are in units of 100 us

struct EdfSignal {
  const char* label;
  const char* unit;
  std::uint8_t SampleRecord::*value;
};

constexpr EdfSignal kSignals[] = {
    {"SpO2", "%", &SampleRecord::bySpo2},
    {"Pulse rate", "bpm", &SampleRecord::byPulseRate},
};

// The header's text fields take printable ASCII only.
std::string HeaderText(std::string_view text) {
  std::string ascii;
  for (const char c : text) ascii += (c >= 0x20 && c < 0x7F) ? c : '_';
  return ascii;
}

bool WriteHeader(int handle, const Recording& recording) {
  bool ok = true;
  for (int signal = 0; signal < 2; ++signal) {
    ok = ok && edf_set_samplefrequency(handle, signal, 1) == 0 &&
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

bool WriteSamples(int handle, const Recording& recording) {
  for (const SampleRecord& sample : recording.samples) {
    for (const EdfSignal& signal : kSignals) {
      short value = sample.*signal.value;
      if (edfwrite_digital_short_samples(handle, &value) != 0) return false;
    }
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

}  // namespace

bool ExportEdf(const Recording& recording, const AnalysisResults& results,
               const std::filesystem::path& path) {
  // The format has no file without a data record.
  if (recording.samples.empty()) return false;
  auto file = OutputFile::Create(path);
  if (!file) return false;
  const int handle =
      edfopen_file_writeonly(file->temporaryPath().c_str(), EDFLIB_FILETYPE_EDFPLUS, 2);
  if (handle < 0) return false;
  const bool written = WriteHeader(handle, recording) && WriteSamples(handle, recording) &&
                       WriteAnnotations(handle, results.spo2Events, "SpO2 desaturation") &&
                       WriteAnnotations(handle, results.prEvents, "Pulse rate event");
  const bool closed = edfclose_file(handle) == 0;
  return written && closed && file->Commit();
}

}  // namespace nivarel
