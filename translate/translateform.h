#pragma once

#include <QDialog>

#include <string>

// The translation window: the sequence laid out in one of four views.
class TranslateForm : public QDialog {
    Q_OBJECT

public:
    explicit TranslateForm(QWidget* owner);

    std::u16string OrigDNA; // the body of the main editor's text, set before the window shows
    std::u16string DNA;     // OrigDNA cleaned, on the first rebuild that finds it empty
};
