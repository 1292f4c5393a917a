/*
 * Command-line commands that read one recording and report on it. analyse prints statistics,
 * events and edits as one JSON line; events prints desaturations or pulse rises as CSV; report
 * writes an event report text file; export saves the recording in another format. Each command
 * copies its arguments and, where it takes that option, strips "--no-edits" with TakeNoEdits. It
 * then checks what is left, loads the recording through LoadNight or LoadRecording and returns an
 * ExitCode. The JSON writers build the text by hand, nesting the channel, summary, clinical and
 * edits objects in a fixed order.
 */
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <ostream>

#include "analysis/analysed_seconds.h"
#include "analysis/desaturations.h"
#include "analysis/pulse_rises.h"
#include "analysis/statistics.h"
#include "cli_command.h"
#include "cli_text.h"
#include "clinical_json.h"
#include "formats/event_report.h"
#include "formats/file_formats.h"
#include "store/file_io.h"
#include "store/recording.h"

namespace nivarel::cli {
namespace {

// std::to_chars without a format writes the shortest text that reads back as the same float, so
// the index keeps full precision without trailing digits.
std::string JsonNumber(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Writes one channel object. `m` holds pointers to members of AnalysisResults, so the same code
// writes both the SpO2 channel and the pulse channel.
void WriteChannel(std::ostream& out, const AnalysisResults& r, const ChannelMembers& m) {
  out << "{\"count\":" << r.*m.count << ",\"index\":" << JsonNumber(r.*m.index)
      << ",\"totalDur\":" << r.*m.totalDur << ",\"avgDur\":" << r.*m.avgDur
      << ",\"avgMax\":" << r.*m.avgMax << ",\"avgMin\":" << r.*m.avgMin
      << ",\"maxDrop\":" << r.*m.maxDrop << ",\"maxDur\":" << r.*m.maxDur << ",\"events\":[";
  const std::vector<EventNode>& events = r.*m.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const EventNode& e = events[i];
    // A comma goes before every event except the first, which keeps the array valid JSON.
    out << (i ? "," : "") << "{\"start\":" << e.nStart << ",\"length\":" << e.nLength
        << ",\"max\":" << e.nMax << ",\"min\":" << e.nMin << ",\"triggerDrop\":" << e.nTriggerDrop
        << '}';
  }
  out << "]}";
}

// What the edits leave to analyse: the recording, its analysis period, the excluded stretches
// with their reasons and the seconds left.
void WriteEditsJson(std::ostream& out, int samples, const NightEdits& edits,
                    const ClinicalFigures& clinical) {
  const AnalysisEdits analysis = AnalysisEditsOf(edits);
  // The period end is only capped at the recording length, while the start below is clamped to
  // 0..samples.
  const int periodEnd = std::min(analysis.period.end, samples);
  const AnalysedSeconds analysed = ResolveAnalysedSeconds(analysis, samples);
  out << "{\"recordingSeconds\":" << samples
      << ",\"periodStart\":" << std::clamp(analysis.period.begin, 0, samples)
      << ",\"periodEnd\":" << periodEnd
      << ",\"outsidePeriodSeconds\":" << clinical.outsidePeriodSeconds
      << ",\"excludedSeconds\":" << clinical.excludedSeconds
      << ",\"analysedSeconds\":" << analysed.Count() << ",\"excluded\":[";
  for (std::size_t i = 0; i < edits.excluded.size(); ++i) {
    const ExcludedStretch& s = edits.excluded[i];
    out << (i ? "," : "") << "{\"start\":" << s.start << ",\"end\":" << s.end
        << ",\"seconds\":" << s.end - s.start << ",\"reason\":" << JsonString(s.reason) << '}';
  }
  out << "]}";
}

void WriteAnalysisJson(std::ostream& out, int samples, const AnalysisThresholds& t,
                       const AnalysisResults& r, const OvernightSummary& summary,
                       const NightEdits& edits) {
  const RecordingStats& s = r.g_Stats;
  // Key order: samples, thresholds, stats, spo2, pr, summary, clinical, edits.
  out << "{\"samples\":" << samples << ",\"thresholds\":{\"satHigh\":" << t.satHigh
      << ",\"satLow\":" << t.satLow << ",\"prHigh\":" << t.prHigh << ",\"prLow\":" << t.prLow
      << ",\"desatEvent\":" << t.desatEvent << ",\"pulseEvent\":" << t.pulseEvent
      << "},\"stats\":{\"spo2Max\":" << s.nSpo2Max << ",\"spo2Min\":" << s.nSpo2Min
      << ",\"spo2Avg\":" << s.nSpo2Avg << ",\"spo2Above\":" << s.nSpo2AboveCount
      << ",\"spo2Below\":" << s.nSpo2BelowCount << ",\"prMax\":" << s.nPrMax
      << ",\"prMin\":" << s.nPrMin << ",\"prAvg\":" << s.nPrAvg
      << ",\"prAbove\":" << s.nPrAboveCount << ",\"prBelow\":" << s.nPrBelowCount << "},\"spo2\":";
  WriteChannel(out, r, kSpo2Members);
  out << ",\"pr\":";
  WriteChannel(out, r, kPrMembers);
  out << ",\"summary\":";
  WriteSummaryJson(out, summary);
  out << ",\"clinical\":";
  WriteClinicalJson(out, summary.clinical);
  out << ",\"edits\":";
  WriteEditsJson(out, samples, edits, summary.clinical);
  // The whole object is written as one line ending in a newline.
  out << "}\n";
}

// "OUT.dat|OUT.txt|…", one alternative for every format a recording can be saved as.
std::string ExportTargets() {
  std::string targets;
  for (const FileFormat* format : SaveFormats()) {
    // With save formats whose extensions are "dat" and "txt", this gives "OUT.dat|OUT.txt"; with
    // no format at all, it gives an empty string.
    targets += (targets.empty() ? "OUT." : "|OUT.") + std::string(format->extension);
  }
  return targets;
}

}  // namespace

int RunAnalyse(Arguments arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  // "--no-edits" is taken out first, so it may stand anywhere, and the file must be the only
  // argument left.
  const bool useEdits = !TakeNoEdits(args);
  if (args.size() != 1) {
    err << "usage: nivarel-cli analyse FILE [--no-edits]\n";
    return kUsage;
  }
  const auto night = LoadNight(args[0], useEdits, err);
  if (!night) return kFailed;
  const RecordingStore& store = *night->store;
  // Both the statistics and the thresholds printed with them are read from these same default
  // settings.
  const Settings settings;
  AnalysisResults results;
  ComputeStatistics(store, settings, results);
  WriteAnalysisJson(
      out, store.g_nSampleCount, ReadAnalysisThresholds(settings), results,
      SummariseOvernight(DisplayedRecording(store).samples, night->edits, store.motion),
      night->edits);
  return kSuccess;
}

int RunEvents(Arguments arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  const bool useEdits = !TakeNoEdits(args);
  // "--pulse" is recognised only as the second argument, right after the file.
  const bool pulse = args.size() == 2 && args[1] == "--pulse";
  if (args.size() != 1 && !pulse) {
    err << "usage: nivarel-cli events FILE [--pulse] [--no-edits]\n";
    return kUsage;
  }
  const auto night = LoadNight(args[0], useEdits, err);
  if (!night) return kFailed;
  const std::span<const SampleRecord> samples = DisplayedRecording(*night->store).samples;
  const AnalysisEdits edits = AnalysisEditsOf(night->edits);
  if (pulse) {
    out << "startSecond,durationSeconds,baseline,peak,rise\n";
    for (const PulseRise& r : FindPulseRises(samples, edits)) {
      out << r.startSecond << ',' << r.durationSeconds << ',' << r.baseline << ',' << r.peak << ','
          << r.rise << '\n';
    }
    return kSuccess;
  }
  out << "startSecond,durationSeconds,baseline,nadir,depth\n";
  // Desaturations are the default, and both searches take the same analysis edits.
  for (const Desaturation& d : FindDesaturations(samples, edits)) {
    out << d.startSecond << ',' << d.durationSeconds << ',' << d.baseline << ',' << d.nadir << ','
        << d.depth << '\n';
  }
  return kSuccess;
}

int RunReport(Arguments args, std::ostream&, std::ostream& err) {
  // This command takes neither "--no-edits" nor edits: exactly a recording and a target ending in
  // ".txt".
  if (args.size() != 2 || FileExtension(args[1]) != "txt") {
    err << "usage: nivarel-cli report FILE OUT.txt\n";
    return kUsage;
  }
  const auto store = LoadRecording(args[0], err);
  if (!store) return kFailed;
  AnalysisResults results;
  // The results start default-constructed and go to WriteEventReport with default settings.
  const EventReportWrite report =
      WriteEventReport(DisplayedRecording(*store), results, Settings(), args[1]);
  // Any outcome other than written is reported as a file that could not be created, with its
  // reason.
  if (report.outcome != EventReportOutcome::kWritten) {
    ReportMessage(err, Message(MessageId::kCantCreateFile, report.reason));
    return kFailed;
  }
  return kSuccess;
}

int RunExport(Arguments arguments, std::ostream&, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  const bool useEdits = !TakeNoEdits(args);
  // The format is chosen from the second argument; a missing or unknown one prints the usage line
  // listing every target.
  const FileFormat* format = args.size() == 2 ? FileFormatOf(args[1]) : nullptr;
  if (!format) {
    err << "usage: nivarel-cli export FILE " << ExportTargets() << " [--no-edits]\n";
    return kUsage;
  }
  // Only an EDF+ file holds the edits, as annotations.
  const auto night = LoadNight(args[0], useEdits && format->extension == "edf", err);
  if (!night) return kFailed;
  // For formats other than EDF+, LoadNight skips the sidecar, so the edits passed here are
  // default-constructed.
  if (auto failure = WriteInFormat(*format, DisplayedRecording(*night->store, night->edits),
                                   Settings(), args[1])) {
    ReportMessage(err, *failure);
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
