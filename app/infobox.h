#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the program's picture, its name and version and the credit lines. It has no
// title-bar buttons and closes only through its OK button (Enter or Space on it, or a click).
class InfoBox : public QDialog {
    Q_OBJECT

public:
    explicit InfoBox(QWidget* owner);

    QWidget* Panel = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QPushButton* SB_OK = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
};
