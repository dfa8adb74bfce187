#pragma once

#include <QFont>

// The font of sequence text wherever it is edited or shown: Courier New at 13 pixels, any
// fixed-pitch face where that is missing.
QFont sequenceFont();
