#pragma once

#include <filesystem>

#include "store/progress.h"
#include "store/recording.h"
#include "store/write_result.h"

namespace nivarel {

// Writes the recording as an Office Open XML workbook with the cells of the workbook
// layout, every value a text cell, through libxlsxwriter in constant-memory mode. A file that
// could not be written leaves an existing file as it was. `progress` hears the sample
// rows written of the rows to write.
WriteResult ExportXlsx(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                       const ProgressReport& progress = {});

}  // namespace nivarel
