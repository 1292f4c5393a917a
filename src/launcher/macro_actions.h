#pragma once

#include <functional>
#include <string>

#include "macro_url.h"

// An existing file is opened with the desktop's default action: programs are started,
// documents open in their associated program.
void openWithDefaultAction(const std::string& file);

// Carries out a "macro:" command; paths that name nothing are ignored.
void carryOutMacro(const launcher::MacroCommand& command, const std::string& launcherFolder,
                   const std::function<void()>& closeLauncher);
