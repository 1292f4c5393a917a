#include <memory>
#include <ostream>

#include "app/night_report.h"
#include "cli_command.h"
#include "cli_gui.h"
#include "store/file_io.h"
#include "store/patient_file.h"
#include "store/saved_data.h"

namespace nivarel::cli {

int RunNightReport(Arguments args, std::ostream&, std::ostream& err) {
  if (args.size() != 2 || FileExtension(args[1]) != "pdf") {
    err << "usage: nivarel-cli night-report FILE.dat OUT.pdf\n";
    return kUsage;
  }
  auto store = std::make_unique<RecordingStore>();
  if (const auto message = OpenSavedData(*store, args[0], PatientFile::BesideProgram())) {
    ReportMessage(err, *message);
    return kFailed;
  }
  EnsureGuiApplication();
  if (const auto message =
          app::WriteNightReport(*store, Settings(), StringTable::BuiltIn(), args[1])) {
    ReportMessage(err, *message);
    return kFailed;
  }
  return kSuccess;
}

}  // namespace nivarel::cli
