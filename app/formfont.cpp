/*
 * Builds a QFont from a list of families tried in order, with a sans-serif style hint for when
 * none of them is installed, sized in pixels rather than points.
 */
#include "app/formfont.h"

#include <QStringList>

QFont formFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}
