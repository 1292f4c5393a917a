#include <ostream>

#include "cli_command.h"
#include "store/recording.h"
#include "store/sample_time_text.h"
#include "store/text_encoding.h"
#include "store/visible_text.h"

namespace nivarel::cli {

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
      << "title: " << VisibleText(TextAsUtf8(recording.title)) << '\n'
      << "start: " << (samples.empty() ? "" : SampleIsoDateTimeText(samples.front())) << '\n'
      << "end: " << (samples.empty() ? "" : SampleIsoDateTimeText(samples.back())) << '\n';
  // Another program's night read from a choice of signals says which.
  if (!store->signalsRead.empty()) out << "signals: " << store->signalsRead << '\n';
  return kSuccess;
}

}  // namespace nivarel::cli
