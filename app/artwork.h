#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures.
QPixmap programPicture(); // 200 x 299, shown on the splash screen and in the About box
QIcon windowIcon();       // the main and translation windows
QIcon programIcon();      // the desktop entry and the taskbar
