#pragma once

namespace nivarel::cli {

// Pages are drawn with Qt Gui, which needs an application object but no display: the offscreen
// platform serves unless one was chosen.
void EnsureGuiApplication();

}  // namespace nivarel::cli
