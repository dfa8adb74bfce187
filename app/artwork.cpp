#include "app/artwork.h"

#include <QColor>

// Placeholders until the program's artwork is drawn.
QPixmap programPicture()
{
    QPixmap picture(200, 299);
    picture.fill(QColor(200, 200, 200));
    return picture;
}

QIcon windowIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(40, 120, 200));
    return QIcon(pixmap);
}

QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(200, 80, 40));
    return QIcon(pixmap);
}
