#pragma once

#include <filesystem>
#include <string>

#include "store/recording.h"

namespace nivarel {

// Writes the recording as tab-separated text with CR LF lines: the patient block,
// the column headings, then one line per sample, oldest first. Streams the lines, so memory
// does not grow with the recording. False when the file could not be created or written; an
// existing file is then left as it was.
bool ExportText(const Recording& recording, int unitSetup, const std::filesystem::path& path);

}  // namespace nivarel
