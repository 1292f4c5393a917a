#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nivarel::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string out;
  std::string err;
};

// Runs a program to its end with the given arguments in `workingDir` (the current directory
// when empty), capturing what it writes.
ProcessResult RunProcess(const std::vector<std::string>& command,
                         const std::filesystem::path& workingDir = {});

}  // namespace nivarel::testing
