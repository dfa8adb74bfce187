/*
 * A modeless Find dialog with a single line edit and Find Next and Cancel buttons. execute raises
 * an open dialog, or else shows it at the last point passed to setPosition, emitting showing just
 * before it appears. Find Next is connected to find and Cancel to reject.
 */
#include "controls/finddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* owner) : QDialog(owner)
{
    setModal(false);
    setWindowTitle(tr("Find"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(tr("Find what:"), this);
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(255);
    label->setBuddy(edit_);
    findNext_ = new QPushButton(tr("Find Next"), this);
    // As default button, Find Next is pressed by Enter in the line edit; Cancel is kept from
    // becoming default when it has focus.
    findNext_->setDefault(true);
    findNext_->setAutoDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAutoDefault(false);

    auto* left = new QHBoxLayout;
    left->addWidget(label);
    left->addWidget(edit_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    auto* main = new QHBoxLayout(this);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addStretch(1);
    main->addLayout(leftColumn, 1);
    main->addLayout(buttons);
    setMinimumWidth(360);

    connect(findNext_, &QPushButton::clicked, this, &FindDialog::find);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findText() const
{
    return edit_->text();
}

void FindDialog::setFindText(const QString& text)
{
    edit_->setText(text);
}

void FindDialog::execute()
{
    if (isOpen()) {
        raise();
        activateWindow();
        return;
    }
    // Until a position has been set, the window system places the dialog.
    if (hasPosition_)
        move(position_);
    emit showing();
    show();
    raise();
    activateWindow();
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

void FindDialog::setPosition(QPoint screenPoint)
{
    // A hidden dialog only records the point, and execute moves it there on opening.
    const bool differs = !hasPosition_ || screenPoint != position_;
    position_ = screenPoint;
    hasPosition_ = true;
    if (isOpen() && differs)
        move(screenPoint);
}

bool FindDialog::isOpen() const
{
    return isVisible();
}

void FindDialog::requestClose()
{
    // Queued, so the close runs after the current event handler returns.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}
