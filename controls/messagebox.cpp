/*
 * Shows a modal, icon-less message box with an OK button and waits until it is closed.
 */
#include "controls/messagebox.h"

#include <QMessageBox>

void showMessage(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
