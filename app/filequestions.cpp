/*
 * Each ask function makes a message box without an icon through question(), relabels standard
 * buttons where the wording needs it, runs the box modally with exec(), and maps the button
 * clicked to a bool or an answer enum. A unique_ptr in the asking function owns the box and
 * deletes it on return. printableName escapes the file name before it goes into any of the texts.
 */
#include "app/filequestions.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <memory>

namespace {

QMessageBox* question(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Helixor"), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(QLatin1String(name));
    // Off so that closing the box does not delete it while the unique_ptr still holds it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return box;
}

} // namespace

QString printableName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        // The three common controls get named escapes; other C0 controls, DEL and the line and
        // paragraph separators get a hex escape, so U+2028 shows as "\x{2028}" and U+0001 as
        // "\x{1}".
        if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            shown += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
        else
            shown += c;
    }
    return shown;
}

bool askReplace(QWidget* parent, const QString& name)
{
    std::unique_ptr<QMessageBox> box(question(
        parent, "ReplaceQuestion",
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(printableName(name))));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // No is both the default and the Escape button, so neither Enter nor Escape replaces the file.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

bool askSaveReadOnly(QWidget* parent, const QString& name)
{
    std::unique_ptr<QMessageBox> box(question(
        parent, "ReadOnlyQuestion", QStringLiteral("%1 is read-only. Save anyway?").arg(printableName(name))));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // As with replacing, only an explicit Yes saves over a read-only file.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box->exec() == QMessageBox::Yes;
}

ChangedOnDiskAnswer askChangedOnDisk(QWidget* parent, const QString& name)
{
    std::unique_ptr<QMessageBox> box(question(
        parent, "ChangedOnDiskQuestion",
        QStringLiteral("%1 has changed on disk since it was opened or last saved: another "
                       "program has written it.\n\nOverwrite it with this text, or reload it "
                       "from disk and lose the changes made here?")
            .arg(printableName(name))));
    // Save and Reset serve only as carriers for Overwrite and Reload; the switch below must map
    // them the same way.
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Reset | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(QStringLiteral("Overwrite"));
    box->button(QMessageBox::Reset)->setText(QStringLiteral("Reload"));
    // Cancel is the default, so Enter neither overwrites nor loses the changes.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
    case QMessageBox::Save:
        return ChangedOnDiskAnswer::Overwrite;
    case QMessageBox::Reset:
        return ChangedOnDiskAnswer::Reload;
    // Cancel, Escape and anything else count as Cancel.
    default:
        return ChangedOnDiskAnswer::Cancel;
    }
}

PutBackAnswer askPutBack(QWidget* parent, const QString& name, std::size_t number,
                         std::size_t records)
{
    std::unique_ptr<QMessageBox> box(question(
        parent, "PutBackQuestion",
        QStringLiteral("%1 holds %2 records, and this text is record %3 of them. Saving the "
                       "text alone under this name would lose the others.\n\nPut the edited "
                       "record back in its place, keeping every other record as it is, or "
                       "choose another name?")
            .arg(printableName(name))
            .arg(records)
            .arg(number)));
    box->setStandardButtons(QMessageBox::Apply | QMessageBox::Retry | QMessageBox::Cancel);
    box->button(QMessageBox::Apply)->setText(QStringLiteral("Put Back"));
    box->button(QMessageBox::Retry)->setText(QStringLiteral("Choose Another Name"));
    // Unlike the other questions, the default here is Put Back, the choice that keeps the other
    // records.
    box->setDefaultButton(QMessageBox::Apply);
    // Escape cancels rather than choosing another name.
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
    case QMessageBox::Apply:
        return PutBackAnswer::PutBack;
    case QMessageBox::Retry:
        return PutBackAnswer::OtherName;
    default:
        return PutBackAnswer::Cancel;
    }
}
