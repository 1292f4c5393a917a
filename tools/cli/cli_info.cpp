#include <cstdio>
#include <ostream>

#include "cli_command.h"
#include "store/dat_file.h"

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
    err << "usage: nivarel-cli info FILE.dat\n";
    return kUsage;
  }
  const auto recording = ReadDatFile(args[0]);
  if (!recording) {
    ReportMessage(err, MessageId::kCantOpenFile);
    return kFailed;
  }
  const auto& samples = recording->samples;
  out << "id: " << int{recording->id} << '\n'
      << "samples: " << samples.size() << '\n'
      << "title: " << recording->title << '\n'
      << "start: " << (samples.empty() ? "" : FormatTime(samples.front())) << '\n'
      << "end: " << (samples.empty() ? "" : FormatTime(samples.back())) << '\n';
  return kSuccess;
}

}  // namespace nivarel::cli
