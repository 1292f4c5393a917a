#pragma once

#include <QIcon>
#include <QImage>

#include "app/commands.h"

namespace nivarel::app {

// The viewer's pictures, drawn at run time so that they scale with the screen.
QImage SplashPicture();           // 600 x 315
QImage AboutPicture();            // the About box's picture
QImage BackgroundTile();          // 100 x 100, the main window's background tile
QIcon ToolbarIcon(CommandId id);  // 17 x 17 toolbar buttons
QIcon ProgramIcon();

}  // namespace nivarel::app
