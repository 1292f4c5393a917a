#pragma once

#include <filesystem>
#include <string>

#include "store/recording.h"
#include "store/write_result.h"

namespace nivarel {

// Writes the recording as tab-separated text with CR LF lines: the patient block,
// the column headings, then one line per sample, oldest first. Streams the lines, so memory
// does not grow with the recording. A file that could not be created or written leaves an
// existing file as it was.
WriteResult ExportText(const Recording& recording, int unitSetup,
                       const std::filesystem::path& path);

}  // namespace nivarel
