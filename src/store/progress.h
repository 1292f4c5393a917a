#pragma once

#include <functional>

namespace nivarel {

// How far a long piece of work has come: `done` of `total` steps. Called on the thread that does
// the work; an empty function hears nothing.
using ProgressReport = std::function<void(int done, int total)>;

}  // namespace nivarel
