#include "formats/edf_night.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "formats/signal_names.h"
#include "store/byte_io.h"
#include "store/recording_store.h"

namespace nivarel {
namespace {

constexpr std::size_t kFixedHeaderSize = 256;
constexpr std::size_t kSignalHeaderSize = 256;
constexpr std::string_view kVersion = "0       ";
constexpr std::string_view kAnnotationLabel = "EDF Annotations";
constexpr std::string_view kRecordingEnds = "Recording ends";
// Past this many samples in one record of one signal a header is not believed.
constexpr long long kMaxSamplesPerRecord = 1 << 24;
// Our own export fills its last minute-long record after the last sample.
constexpr double kLastRecordSlack = 60;
// A header may claim any length; a fault names at most this many seconds (about 31 years).
constexpr double kLongestNightNamed = 1e9;
// One data record is read at a time; a sleep lab's widest records are a few megabytes.
constexpr std::size_t kLargestRecord = std::size_t{64} << 20;
// The ring file's motion byte and the apps' motion column run from 0 (still) to this.
constexpr double kHighestMotionLevel = 255;

struct EdfSignal {
  std::string label;
  std::string unit;  // the physical dimension
  double physicalMin = 0;
  double physicalMax = 0;
  long long digitalMin = 0;
  long long digitalMax = 0;
  std::size_t samples = 0;  // in each data record
  std::size_t offset = 0;   // of its samples in a data record, in bytes
};

struct EdfHeader {
  bool plus = false;
  bool discontinuous = false;
  ClockSeconds start = 0;
  std::string patientName;
  std::size_t headerSize = 0;
  std::size_t recordSize = 0;
  std::size_t records = 0;  // data records the header declares, or the most a size can say
  double duration = 0;      // of a data record, in seconds
  std::vector<EdfSignal> signals;
};

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string_view Field(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes.data()) + offset, size};
}

std::optional<long long> Integer(std::string_view text) {
  text = Trimmed(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> Number(std::string_view text) {
  text = Trimmed(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

const EdfSignal* AnnotationSignal(const std::vector<EdfSignal>& signals) {
  const auto found = std::find_if(signals.begin(), signals.end(), [](const EdfSignal& signal) {
    return signal.label == kAnnotationLabel;
  });
  return found == signals.end() ? nullptr : &*found;
}

// Whether the signal's physical range reaches into the values of its kind.
bool PlausibleRange(SignalKind kind, const EdfSignal& signal) {
  const double low = std::min(signal.physicalMin, signal.physicalMax);
  const double high = std::max(signal.physicalMin, signal.physicalMax);
  switch (kind) {
    case SignalKind::kSpo2:
      return high >= 50 && low <= 100;
    case SignalKind::kPulse:
      return high >= 30 && low <= 250;
    case SignalKind::kMotion:
      return high > 0;
  }
  return false;
}

// The signal of this kind: named for it, with a unit and range that fit it; an averaged signal
// before a beat-to-beat one, then the one with more samples a record, then the first.
const EdfSignal* ChooseSignal(const std::vector<EdfSignal>& signals, SignalKind kind) {
  const EdfSignal* chosen = nullptr;
  bool chosenBeatToBeat = true;
  for (const EdfSignal& signal : signals) {
    const SignalName name = MeaningOfName(signal.label);
    if (name.kind != kind || !FitsUnit(kind, signal.unit) || !PlausibleRange(kind, signal)) {
      continue;
    }
    const bool better = !chosen || (chosenBeatToBeat && !name.beatToBeat) ||
                        (chosenBeatToBeat == name.beatToBeat && signal.samples > chosen->samples);
    if (better) {
      chosen = &signal;
      chosenBeatToBeat = name.beatToBeat;
    }
  }
  return chosen;
}

ReadFault HeaderFault(std::string_view field, std::string_view value = {}) {
  const std::string_view shown = Trimmed(value);
  return {0, "the header's " + std::string(field) +
                 (shown.empty() ? "" : " \"" + std::string(shown) + "\"") + " cannot be read"};
}

// "dd-MMM-yyyy" of an EDF+ recording field, for years the header's two digits cannot tell.
std::optional<int> PlusStartYear(std::string_view recording) {
  constexpr std::string_view kStartdate = "Startdate ";
  if (!recording.starts_with(kStartdate) || recording.size() < kStartdate.size() + 11) {
    return std::nullopt;
  }
  return Integer(recording.substr(kStartdate.size() + 7, 4));
}

std::optional<ClockSeconds> StartOf(std::span<const std::uint8_t> bytes) {
  const std::string_view date = Field(bytes, 168, 8);
  const std::string_view time = Field(bytes, 176, 8);
  if (date[2] != '.' || date[5] != '.' || time[2] != '.' || time[5] != '.') return std::nullopt;
  const auto day = Integer(date.substr(0, 2));
  const auto month = Integer(date.substr(3, 2));
  auto year = Integer(date.substr(6, 2));
  // Two-digit years from 1985 on; an EDF+ file past 2084 writes "yy" and the year elsewhere.
  if (year) {
    *year += *year >= 85 ? 1900 : 2000;
  } else if (date.substr(6, 2) == "yy") {
    year = PlusStartYear(Field(bytes, 88, 80));
  }
  const auto hour = Integer(time.substr(0, 2));
  const auto minute = Integer(time.substr(3, 2));
  const auto second = Integer(time.substr(6, 2));
  if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
  return ToClockSeconds(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day),
                        static_cast<int>(*hour), static_cast<int>(*minute),
                        static_cast<int>(*second));
}

// The fourth subfield of an EDF+ patient field, "X" for unknown, '_' for a blank.
std::string PatientNameOf(std::string_view field) {
  std::size_t at = 0;
  for (int subfield = 0; subfield < 3; ++subfield) {
    at = field.find(' ', at);
    if (at == std::string_view::npos) return {};
    at = field.find_first_not_of(' ', at);
    if (at == std::string_view::npos) return {};
  }
  const std::string_view name = field.substr(at, field.find(' ', at) - at);
  if (name == "X") return {};
  std::string text;
  for (const char c : name.substr(0, 30)) {
    text += c == '_' ? ' ' : (c > 0x20 && c < 0x7F ? c : '?');
  }
  return text;
}

std::variant<EdfSignal, ReadFault> SignalAt(std::span<const std::uint8_t> bytes, std::size_t count,
                                            std::size_t index) {
  auto field = [&](std::size_t before, std::size_t size) {
    return Field(bytes, kFixedHeaderSize + before * count + index * size, size);
  };
  EdfSignal signal;
  signal.label = std::string(Trimmed(field(0, 16)));
  signal.unit = std::string(Trimmed(field(96, 8)));
  const auto physicalMin = Number(field(104, 8));
  const auto physicalMax = Number(field(112, 8));
  const auto digitalMin = Integer(field(120, 8));
  const auto digitalMax = Integer(field(128, 8));
  const auto samples = Integer(field(216, 8));
  if (!physicalMin || !physicalMax) return HeaderFault("physical range of " + signal.label);
  if (!digitalMin || !digitalMax || *digitalMin >= *digitalMax) {
    return HeaderFault("digital range of " + signal.label);
  }
  if (!samples || *samples < 1 || *samples > kMaxSamplesPerRecord) {
    return HeaderFault("samples per record of " + signal.label, field(216, 8));
  }
  signal.physicalMin = *physicalMin;
  signal.physicalMax = *physicalMax;
  signal.digitalMin = *digitalMin;
  signal.digitalMax = *digitalMax;
  signal.samples = static_cast<std::size_t>(*samples);
  return signal;
}

std::optional<ReadFault> ReadSignals(std::span<const std::uint8_t> bytes, std::size_t count,
                                     EdfHeader& header) {
  for (std::size_t i = 0; i < count; ++i) {
    auto signal = SignalAt(bytes, count, i);
    if (auto* fault = std::get_if<ReadFault>(&signal)) return *fault;
    EdfSignal& read = header.signals.emplace_back(std::get<EdfSignal>(std::move(signal)));
    read.offset = header.recordSize;
    header.recordSize += 2 * read.samples;
  }
  return std::nullopt;
}

// The size of the whole header, from its fixed part.
std::variant<std::size_t, ReadFault> HeaderSizeOf(std::span<const std::uint8_t> fixed) {
  if (fixed.size() < kFixedHeaderSize) return ReadFault{0, "the file ends inside its header"};
  const auto count = Integer(Field(fixed, 252, 4));
  if (!count || *count < 1) return HeaderFault("number of signals", Field(fixed, 252, 4));
  const std::size_t size = kFixedHeaderSize + static_cast<std::size_t>(*count) * kSignalHeaderSize;
  if (Integer(Field(fixed, 184, 8)) != static_cast<long long>(size)) {
    return HeaderFault("header size", Field(fixed, 184, 8));
  }
  return size;
}

// `bytes` is the whole header, its size checked by HeaderSizeOf.
std::variant<EdfHeader, ReadFault> ReadHeader(std::span<const std::uint8_t> bytes) {
  EdfHeader header;
  const std::string_view reserved = Field(bytes, 192, 44);
  header.plus = reserved.starts_with("EDF+C") || reserved.starts_with("EDF+D");
  header.discontinuous = reserved.starts_with("EDF+D");
  header.headerSize = bytes.size();
  const std::size_t signals = (bytes.size() - kFixedHeaderSize) / kSignalHeaderSize;
  const auto start = StartOf(bytes);
  if (!start) {
    return HeaderFault("start date and time", std::string(Field(bytes, 168, 16)));
  }
  header.start = *start;
  if (header.plus) header.patientName = PatientNameOf(Field(bytes, 8, 80));
  const auto duration = Number(Field(bytes, 244, 8));
  if (!duration || *duration <= 0) return HeaderFault("record duration", Field(bytes, 244, 8));
  header.duration = *duration;
  if (auto fault = ReadSignals(bytes, signals, header)) return *fault;
  const auto declared = Integer(Field(bytes, 236, 8));
  if (!declared || *declared < -1) return HeaderFault("number of records", Field(bytes, 236, 8));
  // A file still being written (-1) holds the complete records it has.
  header.records = *declared >= 0 ? static_cast<std::size_t>(*declared)
                                  : std::numeric_limits<std::size_t>::max();
  return header;
}

// What the annotations of one data record say about time: when the record starts, and where
// the recording ends if it says so.
struct RecordTimes {
  std::optional<double> onset;
  std::optional<double> ends;
};

// Time-stamped annotation lists: "+onset[\x15duration]\x14annotation\x14...\0".
RecordTimes TimesOf(std::string_view annotations) {
  RecordTimes times;
  while (!annotations.empty() && annotations.front() != '\0') {
    const std::string_view list = annotations.substr(0, annotations.find('\0'));
    annotations.remove_prefix(std::min(annotations.size(), list.size() + 1));
    const std::string_view stamp = list.substr(0, list.find_first_of("\x14\x15"));
    const auto onset = Number(stamp);
    if (!onset || (stamp.front() != '+' && stamp.front() != '-')) continue;
    const auto textsAt = list.find('\x14');
    if (textsAt == std::string_view::npos) continue;
    std::string_view texts = list.substr(textsAt + 1);
    if (!times.onset && texts.starts_with('\x14')) times.onset = *onset;
    while (!texts.empty()) {
      const std::string_view text = texts.substr(0, texts.find('\x14'));
      if (text == kRecordingEnds && !times.ends) times.ends = *onset;
      texts.remove_prefix(std::min(texts.size(), text.size() + 1));
    }
  }
  return times;
}

std::string_view AnnotationsOf(std::span<const std::uint8_t> record, const EdfSignal& signal) {
  return {reinterpret_cast<const char*>(record.data()) + signal.offset, 2 * signal.samples};
}

double Physical(const EdfSignal& signal, std::int16_t digital) {
  return signal.physicalMin + (static_cast<double>(digital) - signal.digitalMin) *
                                  (signal.physicalMax - signal.physicalMin) /
                                  static_cast<double>(signal.digitalMax - signal.digitalMin);
}

int RoundedMedian(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  double median = *middle;
  if (values.size() % 2 == 0) median = (median + *std::max_element(values.begin(), middle)) / 2;
  // Far outside any reading: clamped before rounding so it stays a number.
  return static_cast<int>(std::lround(std::clamp(median, -1.0, 1000.0)));
}

// SpO2 and pulse rate: a second's value is the median of its readings.
int MedianOf(const EdfSignal&, std::vector<double>& readings) {
  return RoundedMedian(readings);
}

// Motion: a second's level is the highest of its readings, so a short movement is not lost
// among still samples. The signal's range from 0 to its top is laid onto the ring file's 0-255,
// so levels written as 0-255 read back as they were, and any movement at all stays above 0.
int MotionLevelOf(const EdfSignal& signal, std::vector<double>& readings) {
  const double top = std::max(signal.physicalMin, signal.physicalMax);
  const double highest = *std::max_element(readings.begin(), readings.end());
  if (highest <= 0) return 0;
  const long level = std::lround(std::min(highest / top, 1.0) * kHighestMotionLevel);
  return static_cast<int>(std::max(level, 1L));
}

// The value of a second from its readings, of which it has at least one.
using SecondValue = int (*)(const EdfSignal& signal, std::vector<double>& readings);

// A sample below 0 or outside the digital range (a device's own mark) is no reading.
std::optional<double> ReadingOf(const EdfSignal& signal, std::int16_t digital) {
  if (digital < signal.digitalMin || digital > signal.digitalMax) return std::nullopt;
  const double value = Physical(signal, digital);
  if (value < 0) return std::nullopt;
  return value;
}

// One value a second over a data record that starts `within` seconds into its first second:
// each second the `valueOf` its readings (no reading when it has samples but none of them is a
// reading), a second without a sample the last value before it.
std::vector<int> ValuesBySecond(std::span<const std::uint8_t> record, const EdfSignal& signal,
                                double within, double duration, SecondValue valueOf = MedianOf) {
  const auto seconds = static_cast<std::size_t>(std::ceil(within + duration));
  std::vector<int> values(seconds, -1);
  std::vector<double> inSecond;
  bool sampled = false;
  const auto count = static_cast<double>(signal.samples);
  std::size_t current = 0;
  auto close = [&] {
    if (sampled) values[current] = inSecond.empty() ? -1 : valueOf(signal, inSecond);
    inSecond.clear();
    sampled = false;
  };
  for (std::size_t k = 0; k < signal.samples; ++k) {
    const auto second = std::min(
        seconds - 1, static_cast<std::size_t>(within + static_cast<double>(k) * duration / count));
    if (second != current) close();
    for (; current < second; ++current) values[current + 1] = values[current];
    current = second;
    const std::size_t at = signal.offset + 2 * k;
    sampled = true;
    if (const auto value = ReadingOf(signal, static_cast<std::int16_t>(LoadU16(&record[at])))) {
      inSecond.push_back(*value);
    }
  }
  close();
  for (; current + 1 < seconds; ++current) values[current + 1] = values[current];
  return values;
}

ReadFault NoSpo2Signal(const std::vector<EdfSignal>& signals) {
  std::string labels;
  for (const EdfSignal& signal : signals) {
    if (!labels.empty()) labels += ", ";
    labels += signal.label.empty() ? "(no label)" : signal.label;
  }
  return {0, "an EDF file without an oxygen saturation (SpO2) signal; its signals are " + labels,
          true};
}

struct SignalsRead {
  const EdfSignal* spo2 = nullptr;
  const EdfSignal* pulse = nullptr;
  const EdfSignal* annotations = nullptr;
  const EdfSignal* motion = nullptr;
};

// The readings of one data record, one a second, added to `readings`.
void AddRecord(const EdfHeader& header, const SignalsRead& used,
               std::span<const std::uint8_t> record, double onset,
               std::vector<TimedReading>& readings) {
  const double first = std::floor(onset);
  const auto spo2 = ValuesBySecond(record, *used.spo2, onset - first, header.duration);
  const auto pulse = used.pulse
                         ? ValuesBySecond(record, *used.pulse, onset - first, header.duration)
                         : std::vector<int>();
  const auto motion = used.motion ? ValuesBySecond(record, *used.motion, onset - first,
                                                   header.duration, MotionLevelOf)
                                  : std::vector<int>();
  for (std::size_t s = 0; s < spo2.size(); ++s) {
    const ClockSeconds time =
        header.start + static_cast<ClockSeconds>(first) + static_cast<ClockSeconds>(s);
    // Records shorter than a second share their seconds: a second keeps its first reading.
    if (!readings.empty() && readings.back().time == time) continue;
    // A night with a motion signal has a level every second: no reading is no movement.
    const int level = used.motion ? std::max(motion[s], 0) : -1;
    readings.push_back({time, spo2[s], s < pulse.size() ? pulse[s] : -1, 0, level});
  }
}

std::string SignalTaken(const EdfHeader& header, const EdfSignal& signal) {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g", static_cast<double>(signal.samples) / header.duration);
  return "\"" + signal.label + "\" (" + rate + " Hz" +
         (signal.unit.empty() ? "" : ", " + signal.unit) + ")";
}

// "SpO2 "Saturation" (3 Hz, %), pulse "Pulse" (1 Hz, bpm)", then ", motion "Activity" (1 Hz)"
// when the file has one.
std::string SignalsTaken(const EdfHeader& header, const SignalsRead& used) {
  return "SpO2 " + SignalTaken(header, *used.spo2) + ", pulse " +
         (used.pulse ? SignalTaken(header, *used.pulse) : "none") +
         (used.motion ? ", motion " + SignalTaken(header, *used.motion) : "");
}

ReadOutcome ReadRecords(ByteSource& source, const EdfHeader& header, const SignalsRead& used) {
  if (header.discontinuous && !used.annotations) {
    return ReadFault{0, "a discontinuous EDF+ file without its \"EDF Annotations\" signal"};
  }
  if (header.recordSize > kLargestRecord) {
    return ReadFault{0, "a data record of " + std::to_string(header.recordSize) +
                            " bytes; this reader takes records of up to " +
                            std::to_string(kLargestRecord >> 20) + " MiB"};
  }
  std::vector<TimedReading> readings;
  std::optional<double> ends;
  std::vector<std::uint8_t> record(header.recordSize);
  for (std::size_t r = 0; r < header.records; ++r) {
    // A file cut short holds the complete records it has.
    if (source.Read(record) < record.size()) break;
    RecordTimes times;
    if (used.annotations) times = TimesOf(AnnotationsOf(record, *used.annotations));
    if (header.discontinuous && !times.onset) {
      return ReadFault{0, "data record " + std::to_string(r + 1) + " has no start time"};
    }
    const double onset = header.discontinuous ? *times.onset : r * header.duration;
    if (onset < 0 || onset > kMaxSamples * 10.0) {
      return ReadFault{0, "data record " + std::to_string(r + 1) + " starts out of range"};
    }
    if (times.ends && !ends) ends = times.ends;
    AddRecord(header, used, record, onset, readings);
    if (readings.size() > kMaxSamples + kLastRecordSlack)
      return TooLongFault(static_cast<ClockSeconds>(readings.size()));
  }
  if (source.Failed()) return ReadFault{0, "the file could not be read to its end"};
  if (ends) {
    // Compared in seconds from the start, as the annotation may lie anywhere on the file's clock.
    std::erase_if(readings, [&](const TimedReading& reading) {
      return static_cast<double>(reading.time - header.start) >= std::ceil(*ends);
    });
  }
  return NightFromReadings(std::move(readings), 1);
}

}  // namespace

bool IsEdf(std::span<const std::uint8_t> head) {
  return head.size() >= kVersion.size() && Field(head, 0, kVersion.size()) == kVersion;
}

ReadOutcome ReadEdf(ByteSource& source) {
  std::vector<std::uint8_t> bytes = ReadBytes(source, kFixedHeaderSize);
  if (!IsEdf(bytes)) return ReadFault{0, "the file does not start as an EDF file does"};
  const auto size = HeaderSizeOf(bytes);
  if (const auto* fault = std::get_if<ReadFault>(&size)) return *fault;
  const std::vector<std::uint8_t> signalHeaders =
      ReadBytes(source, std::get<std::size_t>(size) - kFixedHeaderSize);
  bytes.insert(bytes.end(), signalHeaders.begin(), signalHeaders.end());
  if (bytes.size() < std::get<std::size_t>(size)) {
    return ReadFault{0, "the file ends inside its header"};
  }
  auto read = ReadHeader(bytes);
  if (auto* fault = std::get_if<ReadFault>(&read)) return *fault;
  const EdfHeader& header = std::get<EdfHeader>(read);
  SignalsRead used{ChooseSignal(header.signals, SignalKind::kSpo2),
                   ChooseSignal(header.signals, SignalKind::kPulse),
                   header.plus ? AnnotationSignal(header.signals) : nullptr,
                   ChooseSignal(header.signals, SignalKind::kMotion)};
  if (!used.spo2) return NoSpo2Signal(header.signals);
  // One record longer than the store holds is refused before it is read.
  if (header.duration > kMaxSamples + kLastRecordSlack) {
    return TooLongFault(std::llround(std::min(header.duration, kLongestNightNamed)));
  }
  ReadOutcome outcome = ReadRecords(source, header, used);
  if (auto* night = std::get_if<ReadNight>(&outcome)) {
    night->patientName = header.patientName;
    night->signalsRead = SignalsTaken(header, used);
  }
  return outcome;
}

ReadOutcome ReadEdf(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return ReadEdf(source);
}

}  // namespace nivarel
