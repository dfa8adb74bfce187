/*
 * Builds the borderless splash window at a fixed size. A BevelPanel fills the window and paints
 * the silver background and its bevels. The picture, labels and a BevelLine sit on it at fixed
 * pixel positions. The constructor sets the palette and font before createControls, so the
 * children inherit them, and then centres the window on the primary screen.
 */
#include "app/splashform.h"

#include "app/artwork.h"
#include "app/credits.h"
#include "app/formfont.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace {

// Colours shared by both bevel painters and by the window palette.
const QColor silver(192, 192, 192);
const QColor highlight(255, 255, 255);
const QColor shadow(128, 128, 128);

// A panel with a raised outer and a lowered inner bevel, one pixel each, on silver.
class BevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect outer = rect();
        painter.fillRect(outer, silver);
        drawBevel(painter, outer, highlight, shadow);
        // The same bevel one pixel further in, with its colours swapped.
        drawBevel(painter, outer.adjusted(1, 1, -1, -1), shadow, highlight);
    }

private:
    static void drawBevel(QPainter& painter, const QRect& r, const QColor& topLeft,
                          const QColor& bottomRight)
    {
        painter.setPen(topLeft);
        // QRect's right and bottom are width - 1 and height - 1, so these lines lie on the
        // outermost pixels of r.
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
};

// A raised horizontal line: the light edge on top, the shadow below it when there is room.
class BevelLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Bevel1 is one pixel high, so only this light row is painted for it.
        painter.fillRect(0, 0, width(), 1, highlight);
        if (height() > 1) {
            painter.fillRect(0, 1, width(), 1, shadow);
        }
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // Word wrap is off, so a line wider than its label is clipped rather than broken.
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(false);
    return label;
}

} // namespace

SplashForm::SplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Helixor"));
    // Closing the splash screen early (a window manager may allow it) must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(201, 384);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, silver);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setFont(formFont());

    createControls();

    // Without a primary screen the window keeps its default position; otherwise it is centred on
    // the screen's full geometry.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void SplashForm::createControls()
{
    Panel = new BevelPanel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    // rect() is read after setFixedSize, so the panel covers the whole 201 by 384 window;
    // createControls run earlier would size it wrongly.
    Panel->setGeometry(rect());

    Image1 = new QLabel(Panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 200, 299);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(programPicture());

    Label3 = makeLabel(Panel, "Label3", QStringLiteral("Helixor"), QRect(0, 301, 200, 19));
    QFont title(QStringLiteral("Arial"));
    // If Arial is missing, the style hint lets Qt substitute a sans serif family.
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(16);
    title.setItalic(true);
    title.setUnderline(true);
    Label3->setFont(title);

    Label5 = makeLabel(Panel, "Label5", creditLine1(), QRect(0, 326, 200, 13));
    Label6 = makeLabel(Panel, "Label6", creditLine2(), QRect(0, 341, 200, 13));

    Bevel1 = new BevelLine(Panel);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(0, 357, 200, 1);

    // The rows go title at 301, credits at 326 and 341, line at 357 and this label at 363, ending
    // at 376 inside the 384-pixel height.
    Label1 = makeLabel(Panel, "Label1", QStringLiteral("Loading..."), QRect(0, 363, 200, 13));
}
