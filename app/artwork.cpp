#include "app/artwork.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <array>

// The resources live in a static library: nothing would pull their object file into the program
// unless something refers to it, which Q_INIT_RESOURCE does. It has to be called outside any
// namespace.
static void initHelixorResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(helixor);
        return true;
    }();
    (void)registered;
}

namespace {

// Renders an SVG of the program's resources at `size` device-independent pixels, sharp on a
// high-density screen. Should the drawing be unreadable, a plain tile of `fallback` stands in,
// so that a window never goes without its picture.
QPixmap renderSvg(const QString& path, QSize size, qreal ratio, const QColor& fallback)
{
    initHelixorResources();
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    } else {
        image.fill(fallback);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

qreal screenRatio()
{
    return qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
}

// Icons are rendered once per size, so that no icon engine plugin is needed to draw them.
QIcon renderIcon(const QString& path, const QColor& fallback)
{
    static constexpr std::array sizes{16, 20, 22, 24, 32, 40, 48, 64, 128, 256};
    QIcon icon;
    for (const int side : sizes) {
        icon.addPixmap(renderSvg(path, QSize(side, side), 1.0, fallback));
    }
    return icon;
}

} // namespace

QPixmap programPicture()
{
    return renderSvg(QStringLiteral(":/helixor/picture.svg"), QSize(200, 299), screenRatio(),
                     QColor(18, 58, 107));
}

QIcon windowIcon()
{
    return renderIcon(QStringLiteral(":/helixor/windowicon.svg"), QColor(28, 93, 153));
}

QIcon programIcon()
{
    return renderIcon(QStringLiteral(":/helixor/helixor.svg"), QColor(18, 58, 107));
}
