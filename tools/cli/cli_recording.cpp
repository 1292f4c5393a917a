#include <ostream>

#include "cli_command.h"
#include "formats/recording_files.h"
#include "store/patient_file.h"
#include "store/visible_text.h"

namespace nivarel::cli {

std::unique_ptr<RecordingStore> LoadRecording(const std::string& path, std::ostream& err) {
  auto store = std::make_unique<RecordingStore>();
  if (const auto fault = OpenRecording(*store, path, FindPatientFile(ProgramPatientFilePlaces()))) {
    if (fault->text.empty()) {
      ReportMessage(err, fault->message);
    } else {
      err << VisibleText(fault->text, LineBreaks::kKept) << '\n';
    }
    return nullptr;
  }
  return store;
}

}  // namespace nivarel::cli
