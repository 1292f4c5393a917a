#include <cstdio>
#include <ostream>

#include "cli_command.h"
#include "store/recording.h"

namespace nivarel::cli {
namespace {

std::string FormatTime(const SampleRecord& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + s.byYear, s.byMonth,
                s.byDay, s.byHour, s.byMinute, s.bySecond);
  return text;
}

}  // namespace

int RunInfo(Arguments args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: nivarel-cli info FILE\n";
    return kUsage;
  }
  const auto store = LoadRecording(args[0], err);
  if (!store) return kFailed;
  const Recording recording = DisplayedRecording(*store);
  const auto& samples = recording.samples;
  // The recording's ID: its samples', or for a file without samples the ID it names.
  const int id = samples.empty() ? recording.patient.nId : samples.front().byId;
  out << "id: " << id << '\n'
      << "samples: " << samples.size() << '\n'
      << "title: " << recording.title << '\n'
      << "start: " << (samples.empty() ? "" : FormatTime(samples.front())) << '\n'
      << "end: " << (samples.empty() ? "" : FormatTime(samples.back())) << '\n';
  return kSuccess;
}

}  // namespace nivarel::cli
