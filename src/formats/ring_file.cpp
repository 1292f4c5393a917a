/*
 * Reads the ring recorder's file. HeaderOf checks and decodes the 40-byte header, and IsRingFile
 * recognises a file by that same check. ReadRingFile then reads the 5-byte records, keeping SpO2,
 * pulse and motion. The header's duration decides whether a record stands for 2 or 4 seconds. The
 * readings are timed from the header's start and handed to NightFromReadings.
 */
#include "formats/ring_file.h"

#include <array>
#include <cstdlib>

#include "store/byte_io.h"
#include "store/recording_store.h"

namespace nivarel {
namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kRecordSize = 5;
constexpr std::size_t kDurationOffset = 13;
constexpr int kRecordSeconds = 4;
constexpr int kRepeatedRecordSeconds = 2;

struct RingHeader {
  int version = 0;
  ClockSeconds start = 0;
  int duration = 0;
};

// Refused when shorter than 40 bytes, when the version is neither 3 nor 5, or when ToClockSeconds
// rejects the date. The duration is read directly at offset 13, past the nine bytes the reader
// took.
std::optional<RingHeader> HeaderOf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  ByteReader reader(bytes);
  RingHeader header;
  header.version = reader.U16();
  const int year = reader.U16();
  const int month = reader.U8();
  const int day = reader.U8();
  const int hour = reader.U8();
  const int minute = reader.U8();
  const int second = reader.U8();
  const auto start = ToClockSeconds(year, month, day, hour, minute, second);
  if ((header.version != 3 && header.version != 5) || !start) return std::nullopt;
  header.start = *start;
  header.duration = LoadU16(&bytes[kDurationOffset]);
  return header;
}

// 4 seconds a record, unless the header's duration (16 bits, so it wraps after about 18 hours)
// matches 2 seconds a record and not 4.
int RecordSeconds(int duration, std::size_t records) {
  // A count of seconds matches when records times seconds, cut to 16 bits, is within 4 of the
  // duration. With 100 records and a duration of 200, 2 seconds gives 200 (a match) and 4 gives
  // 400 (no match), so each record is 2 seconds. When both counts match, as with no records, 4 is
  // kept.
  auto matches = [&](int seconds) {
    const auto wrapped = static_cast<int>((records * static_cast<std::size_t>(seconds)) & 0xFFFF);
    return std::abs(duration - wrapped) <= kRecordSeconds;
  };
  return matches(kRepeatedRecordSeconds) && !matches(kRecordSeconds) ? kRepeatedRecordSeconds
                                                                     : kRecordSeconds;
}

}  // namespace

bool IsRingFile(std::span<const std::uint8_t> head) {
  return HeaderOf(head).has_value();
}

ReadOutcome ReadRingFile(ByteSource& source) {
  const auto header = HeaderOf(ReadBytes(source, kHeaderSize));
  if (!header) return ReadFault{0, "the header is not a ring recorder's"};
  // Each record stands for 2 seconds at least: past this many the night is too long whatever
  // the header says.
  constexpr std::size_t kMostRecords = kMaxSamples / kRepeatedRecordSeconds;
  struct Record {
    std::uint8_t spo2, pulse, motion;
  };
  std::vector<Record> records;
  std::array<std::uint8_t, kRecordSize> record{};
  while (source.Read(record) == kRecordSize) {  // a record cut short at the end is left out
    // Checked before each push, so one record past kMostRecords fails at once and the whole file
    // is never held.
    if (records.size() == kMostRecords) {
      return TooLongFault(static_cast<ClockSeconds>((kMostRecords + 1) * kRepeatedRecordSeconds));
    }
    // Bytes 2 and 4, the flag and the vibration, are dropped.
    records.push_back({record[0], record[1], record[3]});
  }
  if (source.Failed()) return ReadFault{0, "the file could not be read to its end"};
  const int seconds = RecordSeconds(header->duration, records.size());
  // The count check assumed 2 seconds a record, so a night of 4-second records can still be too
  // long here.
  if (records.size() * seconds > kMaxSamples) {
    return TooLongFault(static_cast<ClockSeconds>(records.size() * seconds));
  }
  std::vector<TimedReading> readings;
  readings.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Record i is i times 2 or 4 seconds after the header's start.
    const ClockSeconds time = header->start + static_cast<ClockSeconds>(i) * seconds;
    readings.push_back({time, records[i].spo2, records[i].pulse, 0, records[i].motion});
  }
  return NightFromReadings(std::move(readings), seconds);
}

ReadOutcome ReadRingFile(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return ReadRingFile(source);
}

}  // namespace nivarel
