#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/messages.h"
#include "store/night_edits.h"
#include "store/recording_store.h"

namespace nivarel::cli {

// Exit status of every command.
enum ExitCode : int { kSuccess = 0, kFailed = 1, kUsage = 2 };

using Arguments = std::span<const std::string>;

struct Command {
  std::string_view name;
  std::string_view usage;  // the arguments after the command name
  int (*run)(Arguments args, std::ostream& out, std::ostream& err);
};

// Writes a message the viewer would show in a box: its exact text (with the reason a file could
// not be written, if it says so), one a line.
void ReportMessage(std::ostream& err, const Message& message);

// Opens FILE for a command that reads a recording: our .dat file or any other program's night
// the readers know, as the viewer opens it. Null after reporting why it could not be opened.
std::unique_ptr<RecordingStore> LoadRecording(const std::string& path, std::ostream& err);

// A recording with its edits sidecar applied (unless `useEdits` is false); a sidecar that is not
// applied is reported on `err`, and the recording is read without it.
struct NightOnFile {
  std::unique_ptr<RecordingStore> store;
  NightEdits edits;
};
std::optional<NightOnFile> LoadNight(const std::string& path, bool useEdits, std::ostream& err);
// Removes "--no-edits" from the arguments; whether it was there.
bool TakeNoEdits(std::vector<std::string>& args);

// Each command group registers itself here.
int RunInfo(Arguments args, std::ostream& out, std::ostream& err);
int RunAnalyse(Arguments args, std::ostream& out, std::ostream& err);
int RunEvents(Arguments args, std::ostream& out, std::ostream& err);
int RunReport(Arguments args, std::ostream& out, std::ostream& err);
int RunExport(Arguments args, std::ostream& out, std::ostream& err);
int RunEdits(Arguments args, std::ostream& out, std::ostream& err);
int RunRender(Arguments args, std::ostream& out, std::ostream& err);
int RunNightReport(Arguments args, std::ostream& out, std::ostream& err);
int RunNights(Arguments args, std::ostream& out, std::ostream& err);
int RunSummary(Arguments args, std::ostream& out, std::ostream& err);
int RunDownload(Arguments args, std::ostream& out, std::ostream& err);
int RunSetClock(Arguments args, std::ostream& out, std::ostream& err);
int RunDelete(Arguments args, std::ostream& out, std::ostream& err);

}  // namespace nivarel::cli
