#include "controls/editorfont.h"

#include <QString>

QFont sequenceFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // Every unit of a plain run is one advance wide; pairs must not pull together.
    f.setKerning(false);
    return f;
}
