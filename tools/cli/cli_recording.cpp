#include <ostream>

#include "cli_command.h"
#include "formats/recording_files.h"
#include "store/patient_file.h"

namespace nivarel::cli {

std::unique_ptr<RecordingStore> LoadRecording(const std::string& path, std::ostream& err) {
  auto store = std::make_unique<RecordingStore>();
  if (const auto fault = OpenRecording(*store, path, FindPatientFile(ProgramPatientFilePlaces()))) {
    if (fault->text.empty()) {
      ReportMessage(err, fault->message);
    } else {
      err << fault->text << '\n';
    }
    return nullptr;
  }
  return store;
}

}  // namespace nivarel::cli
