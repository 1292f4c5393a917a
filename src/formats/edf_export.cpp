#include "formats/edf_export.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "analysis/desaturations.h"
#include "analysis/pulse_rises.h"
#include "store/byte_io.h"
#include "store/output_file.h"

namespace nivarel {
namespace {

// A data record holds a minute of samples: every record also carries the annotation signal
// (the record's start time and its share of the annotations), so one-second records would
// spend far more bytes on annotations than on samples.
constexpr int kSecondsPerRecord = 60;
// The seconds after the last sample in the last record hold this: the value the device itself
// gives for a second without a reading.
constexpr std::int16_t kNoReading = 0;
// The header's start date has two digits for the year: 85..99 and 00..84.
constexpr int kLastEdfYear = 2084;
constexpr std::size_t kFixedHeaderBytes = 256;
constexpr std::size_t kHeaderBytesPerSignal = 256;

struct ExportedSignal {
  std::string_view label;
  std::string_view unit;
  std::uint8_t SampleRecord::*value;
};

constexpr ExportedSignal kSignals[] = {
    {"SpO2", "%", &SampleRecord::bySpo2},
    {"Pulse rate", "bpm", &SampleRecord::byPulseRate},
};
constexpr std::size_t kSampleSignals = std::size(kSignals);

// A night that records motion keeps it as a third signal, its levels 0-255 as they are, so that
// the export read back has the motion the night had.
constexpr std::string_view kMotionLabel = "Motion";

bool HasMotion(const Recording& recording) {
  return !recording.motion.empty() && recording.motion.size() == recording.samples.size();
}

// The header's text fields take printable ASCII only; an EDF+ subfield has no blanks either.
std::string SubfieldText(std::string_view text) {
  std::string ascii;
  for (const char c : text) ascii += (c > 0x20 && c < 0x7F) ? c : '_';
  return ascii.empty() ? "X" : ascii;
}

// A header field: the text, cut to its width and filled with blanks.
void AppendField(std::string& header, std::string_view text, std::size_t width) {
  const std::string_view kept = text.substr(0, width);
  header.append(kept);
  header.append(width - kept.size(), ' ');
}

std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// One annotation as a time-stamped annotation list: "+onset", then "\x15duration" when it has
// one, then the text between "\x14" marks, ended by a zero byte.
struct Annotation {
  int onsetSecond;
  std::optional<int> durationSeconds;
  std::string text;
};

std::string AnnotationList(const Annotation& annotation) {
  std::string tal = "+" + std::to_string(annotation.onsetSecond);
  if (annotation.durationSeconds) tal += "\x15" + std::to_string(*annotation.durationSeconds);
  return tal + "\x14" + annotation.text + "\x14" + '\0';
}

// The first list of every record: the record's start, with no annotation of its own.
std::string RecordStartList(std::size_t record) {
  return "+" + std::to_string(record * kSecondsPerRecord) + "\x14\x14" + '\0';
}

// A reader's free text as annotation text: the list's own marks and other control characters
// become spaces.
std::string AnnotationText(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return clean;
}

// The analysis period and the excluded stretches of the night's edits.
void AppendEditAnnotations(const NightEdits& edits, std::vector<Annotation>& annotations) {
  if (edits.lightsOff) annotations.push_back({edits.lightsOff->second, std::nullopt, "Lights off"});
  if (edits.lightsOn) annotations.push_back({edits.lightsOn->second, std::nullopt, "Lights on"});
  for (const ExcludedStretch& s : edits.excluded) {
    const std::string reason = AnnotationText(s.reason);
    annotations.push_back({s.start, s.end - s.start,
                           "Excluded from analysis" + (reason.empty() ? "" : ": " + reason)});
  }
}

std::vector<Annotation> AnnotationsOf(const Recording& recording, const AnalysisResults& results) {
  std::vector<Annotation> annotations;
  for (const EventNode& event : results.spo2Events) {
    annotations.push_back({event.nStart, event.nLength, "SpO2 desaturation"});
  }
  // Each desaturation with its depth: "Desaturation 5%"; each pulse rise with its rise:
  // "Pulse rise 8 bpm"; on the seconds the edits leave in.
  const AnalysisEdits edits = AnalysisEditsOf(recording.edits);
  for (const Desaturation& d : FindDesaturations(recording.samples, edits)) {
    annotations.push_back(
        {d.startSecond, d.durationSeconds, "Desaturation " + std::to_string(d.depth) + "%"});
  }
  for (const PulseRise& r : FindPulseRises(recording.samples, edits)) {
    annotations.push_back(
        {r.startSecond, r.durationSeconds, "Pulse rise " + std::to_string(r.rise) + " bpm"});
  }
  AppendEditAnnotations(recording.edits, annotations);
  // Where the samples end inside the last record, so that a reader leaves out the filling.
  const auto count = static_cast<int>(recording.samples.size());
  if (count % kSecondsPerRecord != 0)
    annotations.push_back({count, std::nullopt, "Recording ends"});
  return annotations;
}

// The annotation signal of every record: the record's start, then an equal share of the
// annotations in their order, zero-filled to the size of the fullest record.
std::vector<std::string> AnnotationBlocks(const std::vector<Annotation>& annotations,
                                          std::size_t records) {
  const std::size_t perRecord = (annotations.size() + records - 1) / records;
  std::vector<std::string> blocks(records);
  std::size_t longest = 0;
  for (std::size_t record = 0; record < records; ++record) {
    blocks[record] = RecordStartList(record);
    const std::size_t first = std::min(record * perRecord, annotations.size());
    const std::size_t last = std::min(first + perRecord, annotations.size());
    for (std::size_t k = first; k < last; ++k) blocks[record] += AnnotationList(annotations[k]);
    longest = std::max(longest, blocks[record].size());
  }
  longest += longest % 2;  // the signal is counted in two-byte samples
  for (std::string& block : blocks) block.resize(longest, '\0');
  return blocks;
}

struct SignalHeader {
  std::string_view label;
  std::string_view unit;
  int physicalMinimum, physicalMaximum, digitalMinimum, digitalMaximum;
  std::size_t samplesPerRecord;
};

std::string Header(const Recording& recording, std::size_t records, std::size_t annotationBytes) {
  std::vector<SignalHeader> signals;
  for (const ExportedSignal& signal : kSignals) {
    signals.push_back({signal.label, signal.unit, 0, 255, 0, 255, kSecondsPerRecord});
  }
  if (HasMotion(recording))
    signals.push_back({kMotionLabel, "", 0, 255, 0, 255, kSecondsPerRecord});
  signals.push_back({"EDF Annotations", "", -1, 1, -32768, 32767, annotationBytes / 2});

  const PatientRecord& patient = recording.patient;
  const SampleRecord& first = recording.samples.front();
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string header;
  AppendField(header, "0", 8);
  // EDF+ patient: code, sex, birth date, name.
  AppendField(header,
              std::to_string(patient.nId) + (patient.nGender == 0 ? " M" : " F") + " X " +
                  SubfieldText(FieldText(patient.szName)),
              80);
  AppendField(header,
              "Startdate " + TwoDigits(first.byDay) + "-" + kMonths[first.byMonth - 1] + "-" +
                  std::to_string(2000 + first.byYear) + " X X X",
              80);
  AppendField(
      header,
      TwoDigits(first.byDay) + "." + TwoDigits(first.byMonth) + "." + TwoDigits(first.byYear), 8);
  AppendField(
      header,
      TwoDigits(first.byHour) + "." + TwoDigits(first.byMinute) + "." + TwoDigits(first.bySecond),
      8);
  AppendField(header, std::to_string(kFixedHeaderBytes + signals.size() * kHeaderBytesPerSignal),
              8);
  AppendField(header, "EDF+C", 44);
  AppendField(header, std::to_string(records), 8);
  AppendField(header, std::to_string(kSecondsPerRecord), 8);
  AppendField(header, std::to_string(signals.size()), 4);
  // Each field of the signal headers for every signal in turn.
  const auto fields = [&](std::size_t width, auto text) {
    for (const SignalHeader& signal : signals) AppendField(header, text(signal), width);
  };
  fields(16, [](const SignalHeader& s) { return std::string(s.label); });
  fields(80, [](const SignalHeader&) { return std::string(); });
  fields(8, [](const SignalHeader& s) { return std::string(s.unit); });
  fields(8, [](const SignalHeader& s) { return std::to_string(s.physicalMinimum); });
  fields(8, [](const SignalHeader& s) { return std::to_string(s.physicalMaximum); });
  fields(8, [](const SignalHeader& s) { return std::to_string(s.digitalMinimum); });
  fields(8, [](const SignalHeader& s) { return std::to_string(s.digitalMaximum); });
  fields(80, [](const SignalHeader&) { return std::string(); });
  fields(8, [](const SignalHeader& s) { return std::to_string(s.samplesPerRecord); });
  fields(32, [](const SignalHeader&) { return std::string(); });
  return header;
}

// One record: a minute of SpO2, the same minute of pulse rate and of motion when the night has
// it, then its annotations.
void AppendRecord(ByteWriter& out, const Recording& recording, std::size_t record,
                  const std::string& annotations) {
  const std::size_t start = record * kSecondsPerRecord;
  const std::size_t count = recording.samples.size();
  for (const ExportedSignal& signal : kSignals) {
    for (std::size_t k = start; k < start + kSecondsPerRecord; ++k) {
      out.U16(
          static_cast<std::uint16_t>(k < count ? recording.samples[k].*signal.value : kNoReading));
    }
  }
  if (HasMotion(recording)) {
    for (std::size_t k = start; k < start + kSecondsPerRecord; ++k) {
      out.U16(k < count ? recording.motion[k] : std::uint16_t{0});
    }
  }
  out.Bytes(annotations.data(), annotations.size());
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

WriteResult ExportEdf(const Recording& recording, const AnalysisResults& results,
                      const std::filesystem::path& path) {
  if (EdfCannotHold(recording)) return WriteResult::Failure(EINVAL);
  auto file = OutputFile::Create(path);
  if (!file.ok()) return file.result();
  const std::size_t records =
      (recording.samples.size() + kSecondsPerRecord - 1) / kSecondsPerRecord;
  const std::vector<std::string> annotations =
      AnnotationBlocks(AnnotationsOf(recording, results), records);
  file.Write(Header(recording, records, annotations.front().size()));
  ByteWriter record;
  for (std::size_t r = 0; file.ok() && r < records; ++r) {
    record.bytes().clear();
    AppendRecord(record, recording, r, annotations[r]);
    file.Write(record.bytes());
  }
  return file.Commit();
}

}  // namespace nivarel
