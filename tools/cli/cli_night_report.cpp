#include <memory>
#include <ostream>

#include "app/night_report.h"
#include "cli_command.h"
#include "cli_gui.h"
#include "store/file_io.h"

namespace nivarel::cli {

int RunNightReport(Arguments arguments, std::ostream&, std::ostream& err) {
  std::vector<std::string> args(arguments.begin(), arguments.end());
  const bool useEdits = !TakeNoEdits(args);
  if (args.size() != 2 || FileExtension(args[1]) != "pdf") {
    err << "usage: nivarel-cli night-report FILE OUT.pdf [--no-edits]\n";
    return kUsage;
  }
  const auto night = LoadNight(args[0], useEdits, err);
  if (!night) return kFailed;
  EnsureGuiApplication();
  if (const auto message = app::WriteNightReport(*night->store, night->edits, Settings(),
                                                 StringTable::BuiltIn(), args[1])) {
    ReportMessage(err, *message);
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
