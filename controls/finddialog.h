#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QLineEdit;
class QPushButton;

// The modeless find dialog: a "Find what:" field, Find Next (the default button) and Cancel.
// Each Find Next raises find(); the owner reads findText() and searches.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* owner);

    QString findText() const;
    void setFindText(const QString& text);

    // Shows the dialog, or only brings it to the front when it is open. A dialog that opens
    // raises showing() while its window is set up, before it becomes visible.
    void execute();
    // Moves an open dialog only when the point differs from the one last given; a closed
    // dialog opens at the last point given.
    void setPosition(QPoint screenPoint);
    bool isOpen() const;
    // Closes the dialog once the current event handler has returned.
    void requestClose();

    QLineEdit* findEdit() const { return edit_; }
    QPushButton* findNextButton() const { return findNext_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void find();
    void showing();

private:
    QLineEdit* edit_;
    QPushButton* findNext_;
    QPushButton* cancel_;
    QPoint position_;
    bool hasPosition_ = false;
};
