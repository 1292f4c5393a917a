#include <memory>
#include <ostream>

#include "app/night_report.h"
#include "cli_command.h"
#include "cli_gui.h"
#include "store/file_io.h"

namespace nivarel::cli {

int RunNightReport(Arguments args, std::ostream&, std::ostream& err) {
  if (args.size() != 2 || FileExtension(args[1]) != "pdf") {
    err << "usage: nivarel-cli night-report FILE OUT.pdf\n";
    return kUsage;
  }
  auto store = LoadRecording(args[0], err);
  if (!store) return kFailed;
  EnsureGuiApplication();
  if (const auto message =
          app::WriteNightReport(*store, Settings(), StringTable::BuiltIn(), args[1])) {
    ReportMessage(err, *message);
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
