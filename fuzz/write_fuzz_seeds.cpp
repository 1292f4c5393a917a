// Writes the seeds of the night readers' fuzz targets from our own generator:
//   write_fuzz_seeds fuzz/corpus
// puts a few small files of every layout into edf_file/, edf_records/, phone_app_csv/,
// desktop_app_csv/, fingertip_csv/ and ring_file/ below the folder named.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "edf_record_headers.h"
#include "foreign_nights.h"
#include "store/file_io.h"

namespace {

using namespace nivarel;
namespace fs = std::filesystem;

constexpr DemoTime kBeforeMidnight{2023, 12, 31, 23, 59, 0};

demo::NightPlan Plan(int spacing, int count, std::uint32_t seed) {
  return {kBeforeMidnight, spacing, demo::MixedReadings(count, seed)};
}

class SeedFolder {
 public:
  SeedFolder(const fs::path& root, const std::string& target) : folder_(root / target) {
    fs::create_directories(folder_);
  }

  bool Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return static_cast<bool>(WriteFileReplacing(folder_ / name, bytes));
  }
  bool Write(const std::string& name, const std::string& text) const {
    return static_cast<bool>(WriteFileReplacing(folder_ / name, std::string_view(text)));
  }

 private:
  fs::path folder_;
};

std::vector<demo::Row> Reversed(std::vector<demo::Row> rows) {
  std::reverse(rows.begin(), rows.end());
  return rows;
}

bool WriteCsvSeeds(const fs::path& root) {
  const auto every4 = demo::RowsOf(Plan(4, 30, 1));
  const auto every2 = demo::RowsOf(Plan(2, 30, 2));
  const auto every1 = demo::RowsOf(Plan(1, 40, 3));
  const SeedFolder phone(root, "phone_app_csv");
  const std::string dayFirst = demo::PhoneAppCsv(every4, {});
  const SeedFolder desktop(root, "desktop_app_csv");
  const SeedFolder fingertip(root, "fingertip_csv");
  auto setBack = demo::RowsOf({{2024, 3, 31, 2, 50, 0}, 1, demo::MixedReadings(20, 4)});
  const auto after = demo::RowsOf({{2024, 3, 31, 2, 0, 0}, 1, demo::MixedReadings(20, 5)});
  setBack.insert(setBack.end(), after.begin(), after.end());
  return phone.Write("day_first_4s", dayFirst) &&
         phone.Write("twelve_hour_2s_crlf_bom_reminders",
                     demo::PhoneAppCsv(every2, {.crlf = true,
                                                .byteOrderMark = true,
                                                .extraColumns = true,
                                                .twelveHour = true})) &&
         phone.Write("cut_short", dayFirst.substr(0, dayFirst.size() - 7)) &&
         desktop.Write("crlf_4s", demo::DesktopAppCsv(every4, {.crlf = true})) &&
         desktop.Write("bom_2s", demo::DesktopAppCsv(every2, {.byteOrderMark = true})) &&
         desktop.Write("newest_first", demo::DesktopAppCsv(Reversed(every4), {})) &&
         fingertip.Write("iso_1s", demo::FingertipCsv(every1, {})) &&
         fingertip.Write("month_first_crlf",
                         demo::FingertipCsv(every1, {.crlf = true, .monthFirst = true})) &&
         fingertip.Write("clock_set_back", demo::FingertipCsv(setBack, {})) &&
         phone.Write("spaced_no_reading_reversed_quoted",
                     demo::PhoneAppCsv(every4, {.extraColumns = true,
                                                .quoted = true,
                                                .shuffled = true,
                                                .spacedNoReading = true})) &&
         desktop.Write("older_no_units_24_hour", demo::DesktopAppCsv(every4, {.noUnits = true})) &&
         desktop.Write("spaced_units_quoted_reversed",
                       demo::DesktopAppCsv(
                           every2, {.spacedUnits = true, .quoted = true, .shuffled = true})) &&
         fingertip.Write("no_units_reversed",
                         demo::FingertipCsv(every1, {.noUnits = true, .shuffled = true}));
}

bool WriteRingSeeds(const fs::path& root) {
  demo::NightPlan repeated = Plan(2, 40, 7);
  for (std::size_t i = 1; i < repeated.readings.size(); i += 2) {
    repeated.readings[i] = repeated.readings[i - 1];
  }
  const SeedFolder ring(root, "ring_file");
  return ring.Write("version_3_4s", demo::RingFile(Plan(4, 40, 6), 3)) &&
         ring.Write("version_5_2s_repeated", demo::RingFile(repeated, 5));
}

demo::EdfLayout Layout(int recordSeconds, std::vector<demo::EdfSignalLayout> signals) {
  demo::EdfLayout layout;
  layout.recordSeconds = recordSeconds;
  layout.signalLayouts = std::move(signals);
  return layout;
}

bool WriteEdfFileSeeds(const fs::path& root) {
  using demo::EdfValue;
  const demo::NightPlan night = Plan(1, 20, 8);
  demo::EdfLayout plain = Layout(1, {{"SpO2", EdfValue::kSpo2, 1, 0, 255, 0, 255},
                                     {"Pulse", EdfValue::kPulse, 1, 0, 255, 0, 255}});
  plain.plus = false;
  demo::EdfLayout fast = Layout(1, {{"EEG Fpz-Cz", EdfValue::kOther, 10, -500, 500, -32768, 32767},
                                    {" spo2 ", EdfValue::kSpo2, 25, 0, 255, 0, 255},
                                    {"HR", EdfValue::kPulse, 25, 0, 300, -3000, 3000}});
  fast.patient = "MCH-0234567 F 02-MAY-1951 Haagse_Harry";
  demo::EdfLayout gap = Layout(2, {{"SaO2", EdfValue::kSpo2, 2, 0, 255, 0, 255},
                                   {"PR", EdfValue::kPulse, 1, 0, 255, 0, 255}});
  gap.discontinuous = true;
  gap.gapAfterRecord = 2;
  gap.gapSeconds = 30;
  gap.recordingEnds = 15;
  const demo::EdfLayout scaled =
      Layout(10, {{"Oxygen saturation", EdfValue::kSpo2, 30, 0, 102.3, 0, 1023},
                  {"Pulse rate", EdfValue::kPulse, 30, 0, 300, -3000, 3000}});
  const demo::EdfLayout sleepStudy =
      Layout(1, {{"SpO2 B-B", EdfValue::kOther, 3, 0, 100, 0, 1000, "%"},
                 {"Saturation", EdfValue::kSpo2, 3, 0, 255, 0, 2550, "%"},
                 {"Pulse", EdfValue::kPulse, 1, 0, 300, 0, 3000, "bpm"}});
  const demo::EdfLayout cpap =
      Layout(60, {{"SpO2.1s", EdfValue::kSpo2, 60, -1, 255, -10, 2550, "%", -1},
                  {"Pulse.1s", EdfValue::kPulse, 60, -1, 300, -10, 3000, "bpm", -1}});
  const demo::EdfLayout activity =
      Layout(1, {{"SpO2", EdfValue::kSpo2, 1, 0, 255, 0, 255},
                 {"Pulse", EdfValue::kPulse, 1, 0, 255, 0, 255},
                 {"Activity", EdfValue::kMotion, 4, -1, 2, -300, 600}});
  const SeedFolder edf(root, "edf_file");
  return edf.Write("edf_1hz", demo::EdfFile(night, plain)) &&
         edf.Write("edf_plus_c_25hz", demo::EdfFile(Plan(1, 10, 9), fast)) &&
         edf.Write("edf_plus_d_gap_and_end", demo::EdfFile(night, gap)) &&
         edf.Write("scaled_oxygen_saturation", demo::EdfFile(Plan(1, 30, 10), scaled)) &&
         edf.Write("saturation_beside_beat_to_beat", demo::EdfFile(Plan(1, 20, 11), sleepStudy)) &&
         edf.Write("cpap_one_second_signals", demo::EdfFile(Plan(1, 120, 12), cpap)) &&
         edf.Write("activity_beside_saturation", demo::EdfFile(Plan(1, 20, 13), activity));
}

// The first byte chooses the header; the data records follow it.
bool WriteEdfRecordSeeds(const fs::path& root) {
  const SeedFolder records(root, "edf_records");
  const auto layouts = fuzz::EdfRecordLayouts();
  const char* names[] = {"plain", "plus_c", "plus_d"};
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const auto file = demo::EdfFile(fuzz::EdfRecordNight(), layouts[i]);
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(i)};
    seed.insert(seed.end(), file.begin() + fuzz::EdfRecordHeader(layouts[i]).size(), file.end());
    if (!records.Write(names[i], seed)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_fuzz_seeds FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const bool written = WriteCsvSeeds(root) && WriteRingSeeds(root) && WriteEdfFileSeeds(root) &&
                       WriteEdfRecordSeeds(root);
  if (!written) std::fprintf(stderr, "cannot write the seeds below %s\n", argv[1]);
  return written ? 0 : 1;
}
