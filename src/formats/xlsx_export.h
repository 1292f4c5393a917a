#pragma once

#include <filesystem>

#include "store/progress.h"
#include "store/recording.h"
#include "store/write_result.h"

namespace nivarel {

// Writes the recording as an Office Open XML workbook with the cells of the workbook layout: one
// sheet, "Sheet1", its cells streamed row by row into a deflated zip entry, so memory does not grow
// with the recording, and every byte through the checked writes of OutputFile. A file that could
// not be written leaves an existing file as it was. `progress` hears the sample rows written of the
// rows to write.
WriteResult ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                       const ProgressReport& progress = {});

}  // namespace nivarel
