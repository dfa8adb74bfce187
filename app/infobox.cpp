/*
 * Builds the fixed-size About dialog. The constructor sets up the window, and createControls
 * places the picture, the labels and OK at fixed pixel positions on a panel that covers the
 * dialog. Escape is swallowed, so only OK, or Enter on the default button, closes the box. Each
 * time the box is shown, it is centred on its owner's window.
 */
#include "app/infobox.h"

#include "app/artwork.h"
#include "app/credits.h"
#include "app/formfont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#ifndef HELIXOR_VERSION
// Used when the build defines no version.
#define HELIXOR_VERSION "1.0.0"
#endif

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QPoint place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    label->adjustSize();
    return label;
}

} // namespace

InfoBox::InfoBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Dlg_Infobox"));
    setWindowTitle(QStringLiteral("About Helixor"));
    setFont(formFont(11));
    // The size is fixed before createControls so that the panel's rect() covers the whole 336 by
    // 240.
    setFixedSize(336, 240);
    createControls();
    SB_OK->setFocus(Qt::OtherFocusReason);
}

void InfoBox::createControls()
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(rect());

    ProgramIcon = new QLabel(Panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 24, 129, 183);
    // The 200 by 299 picture is scaled to fit the 129 by 183 label.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(programPicture());
    ProgramIcon->setToolTip(QStringLiteral("The Helixor developers"));

    Label2 = new QLabel(QStringLiteral("Helixor"), Panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(156, 24, 150, 37);
    Label2->setWordWrap(true);
    QFont title = formFont(32);
    title.setBold(true);
    Label2->setFont(title);

    // makeLabel places each label by its top-left corner and sizes it to its text.
    Label4 = makeLabel(Panel, "Label4", QStringLiteral("Version " HELIXOR_VERSION), {167, 72});
    Label3 = new QLabel(QStringLiteral("Development"), Panel);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(formFont(19));
    Label3->move(172, 104);
    Label3->adjustSize();
    Label5 = makeLabel(Panel, "Label5", creditLine1(), {183, 136});
    Label6 = makeLabel(Panel, "Label6", creditLine2(), {185, 152});

    SB_OK = new QPushButton(QStringLiteral("OK"), Panel);
    SB_OK->setObjectName(QStringLiteral("SB_OK"));
    SB_OK->setGeometry(190, 189, 75, 25);
    SB_OK->setDefault(true);
    connect(SB_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void InfoBox::keyPressEvent(QKeyEvent* event)
{
    // The box has no Cancel: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        // Accepted so the event goes no further; QDialog's own handler would reject the box.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InfoBox::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        QRect box = frameGeometry();
        // Centres the box's frame, title bar included, on the owner's top-level window rather than
        // on the widget itself.
        box.moveCenter(owner->window()->frameGeometry().center());
        move(box.topLeft());
    }
    QDialog::showEvent(event);
}
