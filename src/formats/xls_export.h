#pragma once

#include <filesystem>

#include "store/progress.h"
#include "store/recording.h"
#include "store/write_result.h"

namespace nivarel {

// Writes the recording as an Excel 97-2003 workbook (BIFF8 in a compound file) with
// the cells of the workbook layout, every value a text cell. Streams row by row, so memory does
// not grow with the recording. A file that could not be written leaves an existing file as it
// was. `progress` hears the sample rows written of the rows to write.
WriteResult ExportXls(const Recording& recording, int unitSetup, const std::filesystem::path& path,
                      const ProgressReport& progress = {});

}  // namespace nivarel
