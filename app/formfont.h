#pragma once

#include <QFont>

// The windows' face: MS Sans Serif where it exists; elsewhere one of Arial's metrics, which keeps
// captions and labels within the sizes they were given (a wider fallback face would not).
QFont formFont(int pixelSize = 11);
