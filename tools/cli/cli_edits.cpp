/*
 * Reads, changes and prints a night's edits from the command line, and holds the LoadNight and
 * TakeNoEdits helpers the other commands use. LoadNight opens a recording and applies its sidecar
 * when asked. RunEdits loads the sidecar itself and applies each "--period" or "--exclude"
 * argument in order to a copy of its edits. It saves the sidecar once, after every argument has
 * been applied, then prints the edits. Times on the command line are resolved against the
 * recording's clock and its length in seconds.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <ostream>
#include <vector>

#include "cli_command.h"
#include "store/edits_sidecar.h"
#include "store/patient_file.h"
#include "store/recording.h"
#include "store/visible_text.h"
#include "views/review_time.h"

namespace nivarel::cli {
namespace {

constexpr std::string_view kEditsUsage =
    "usage: nivarel-cli edits FILE [--period A-B] [--exclude A-B[:reason]]...\n"
    "       A, B: hh:mm[:ss] (clock time), +h:mm[:ss] or seconds from the start\n";

// A second of the night: seconds from its start, "+h:mm[:ss]" after it, or a clock time.
std::optional<int> ParseSecond(std::string_view text, const views::ReviewClock& clock, int night) {
  int seconds = 0;
  // from_chars takes no leading '+', so "+0:30" falls through to ParseGoToTime, while "90" is
  // second 90.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (!text.empty() && error == std::errc() && end == text.data() + text.size()) {
    // A plain number must lie within the night, from 0 to its length inclusive.
    return seconds >= 0 && seconds <= night ? std::optional(seconds) : std::nullopt;
  }
  return views::ParseGoToTime(text, clock, night);
}

struct SpanArgument {
  int start = 0;
  int end = 0;
  std::string reason;
};

// "A-B" or "A-B:reason"; the reason begins at the first colon that no digit follows.
std::optional<SpanArgument> ParseSpan(std::string_view text, const views::ReviewClock& clock,
                                      int night, bool withReason) {
  // The first dash splits the span, so the start cannot be negative or contain a dash.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view to = text.substr(dash + 1);
  SpanArgument span;
  for (std::size_t i = 0; withReason && i < to.size(); ++i) {
    // A colon followed by a digit belongs to a clock time. Example: "22:10-22:40:snoring" gives
    // the end "22:40" and the reason "snoring"; "100-200:" gives an empty reason.
    if (to[i] == ':' &&
        (i + 1 == to.size() || !std::isdigit(static_cast<unsigned char>(to[i + 1])))) {
      span.reason = std::string(to.substr(i + 1));
      to = to.substr(0, i);
      break;
    }
  }
  const auto start = ParseSecond(text.substr(0, dash), clock, night);
  const auto end = ParseSecond(to, clock, night);
  // Spans of zero length and backward spans are refused.
  if (!start || !end || *end <= *start) return std::nullopt;
  span.start = *start;
  span.end = *end;
  return span;
}

std::string Stamped(const EditStamp& stamp) {
  // Nothing is shown when the stamp has neither author nor time.
  return stamp.who.empty() && stamp.when.empty()
             ? ""
             : "  (" + VisibleText(stamp.who) + ", " + VisibleText(stamp.when) + ")";
}

std::string At(const views::ReviewClock& clock, int second) {
  return views::ClockText(clock, second) + " (+" + views::ElapsedText(second) + ", " +
         std::to_string(second) + " s)";
}

void PrintEdits(std::ostream& out, const NightEdits& edits, const views::ReviewClock& clock,
                int night) {
  if (edits.lightsOff) {
    out << "lights off: " << At(clock, edits.lightsOff->second) << Stamped(edits.lightsOff->stamp)
        << '\n';
  }
  if (edits.lightsOn) {
    out << "lights on: " << At(clock, edits.lightsOn->second) << Stamped(edits.lightsOn->stamp)
        << '\n';
  }
  for (const ExcludedStretch& s : edits.excluded) {
    // The end's clock text is capped at the night's length, while its seconds print as stored.
    out << "excluded: " << views::ClockText(clock, s.start) << "-"
        << views::ClockText(clock, std::min(s.end, night)) << " (" << s.start << "-" << s.end
        << " s, " << views::DurationText(s.end - s.start) << ")  " << VisibleText(s.reason)
        << Stamped(s.stamp) << '\n';
  }
  const ReportDetails& r = edits.report;
  if (!r.Empty()) {
    out << "date of birth: " << VisibleText(r.dateOfBirth)
        << "\nrecord number: " << VisibleText(r.recordNumber)
        << "\nreviewer: " << VisibleText(r.reviewer)
        << "\ninterpretation: " << VisibleText(r.interpretation) << '\n';
  }
  // Printed last, so this line appears only when the edits hold nothing.
  if (edits.Empty()) out << "no edits\n";
}

}  // namespace

std::optional<NightOnFile> LoadNight(const std::string& path, bool useEdits, std::ostream& err) {
  auto store = LoadRecording(path, err);
  if (!store) return std::nullopt;
  NightOnFile night{std::move(store), {}};
  if (!useEdits) return night;
  const auto identity = IdentifyFile(path);
  // A file that cannot be identified is read without edits and without a message.
  if (!identity) return night;
  const SidecarLoad loaded = LoadSidecar(path, *identity, UserDataFolder());
  // The load message, if any, is printed, and the recording is still returned.
  if (!loaded.message.empty()) err << VisibleText(loaded.message, LineBreaks::kKept) << '\n';
  night.edits = loaded.edits;
  return night;
}

bool TakeNoEdits(std::vector<std::string>& args) {
  // Only the first "--no-edits" is removed.
  const auto found = std::find(args.begin(), args.end(), "--no-edits");
  if (found == args.end()) return false;
  args.erase(found);
  return true;
}

int RunEdits(Arguments args, std::ostream& out, std::ostream& err) {
  // The file must come first; an option in its place prints the usage text.
  if (args.empty() || args[0].starts_with("--")) {
    err << kEditsUsage;
    return kUsage;
  }
  const std::string& path = args[0];
  const auto store = LoadRecording(path, err);
  if (!store) return kFailed;
  const auto identity = IdentifyFile(path);
  // Unlike LoadNight, this command needs the identity to find and save the sidecar, so a file it
  // cannot identify is an error.
  if (!identity) {
    ReportMessage(err, MessageId::kCantOpenFile);
    return kFailed;
  }
  const SidecarLoad loaded = LoadSidecar(path, *identity, UserDataFolder());
  if (!loaded.message.empty()) err << VisibleText(loaded.message, LineBreaks::kKept) << '\n';
  const std::span<const SampleRecord> samples = DisplayedRecording(*store).samples;
  const views::ReviewClock clock = views::ClockOf(samples);
  const int night = static_cast<int>(samples.size());
  NightEdits edits = loaded.edits;
  const EditStamp stamp = StampNow();
  bool changed = false;
  // Arguments after the file come in option-value pairs; a trailing option without a value prints
  // the usage text.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    const bool period = args[i] == "--period";
    if ((!period && args[i] != "--exclude") || i + 1 == args.size()) {
      err << kEditsUsage;
      return kUsage;
    }
    const auto span = ParseSpan(args[i + 1], clock, night, !period);
    if (!span) {
      err << "\"" << args[i + 1] << "\" is no span of this recording (" << night << " seconds from "
          << views::ClockText(clock, 0) << ")\n";
      // Any error returns before saving, because the sidecar is saved only after every argument
      // has been applied.
      return kUsage;
    }
    if (period) {
      // A new period replaces both ends, so no earlier lights-off or lights-on survives it.
      edits.lightsOff.reset();
      edits.lightsOn.reset();
      SetLightsOff(edits, span->start, stamp);
      SetLightsOn(edits, span->end, stamp);
    } else {
      // An exclusion without a reason is recorded as "other".
      ExcludeStretch(edits, span->start, span->end, span->reason.empty() ? "other" : span->reason,
                     stamp);
    }
    changed = true;
  }
  if (changed) {
    const SidecarSave saved = SaveSidecar(path, *identity, edits, UserDataFolder(), false);
    if (saved.outcome != SidecarSaveOutcome::kSaved) {
      err << saved.message << '\n';
      // For kWouldReplace, an extra line says that nothing was written.
      if (saved.outcome == SidecarSaveOutcome::kWouldReplace) {
        err << "Nothing was written; move that file away to write new edits.\n";
      }
      return kFailed;
    }
    out << "edits: " << saved.path.string() << '\n';
  } else if (loaded.state == SidecarState::kApplied) {
    out << "edits: " << loaded.path.string() << '\n';
  }
  PrintEdits(out, changed ? edits : loaded.edits, clock, night);
  return kSuccess;
}

}  // namespace nivarel::cli
