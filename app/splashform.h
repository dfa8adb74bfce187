#pragma once

#include <QWidget>

class QLabel;

// The splash screen shown while the program starts: the program's picture, its name, the credit
// lines and "Loading..." on a silver panel, with no border.
class SplashForm : public QWidget {
    Q_OBJECT

public:
    explicit SplashForm(QWidget* parent = nullptr);

    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QWidget* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;

private:
    void createControls();
};
