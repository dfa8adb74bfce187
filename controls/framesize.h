#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// The window frame (borders and title bar) of a top-level widget: what the window system
// reports once the window is on screen, and until then that of a usual sizeable window.
QMargins windowFrameMargins(const QWidget* window);

// Makes `frame` the smallest size of the whole window, frame included. Qt's minimum size is
// that of the client area, so this is to be called again once the real frame is known (from
// the show event).
void setMinimumFrameSize(QWidget* window, QSize frame);
