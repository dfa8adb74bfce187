#pragma once

#include "sequence/findnext.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class FindDialog;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QShowEvent;
class QResizeEvent;
class SequenceEditor;

// The translation window: the sequence laid out in one of four views ("Single Strand",
// "Double Strand", "Translation", "AA sequence only"), in one or all three reading frames, with
// a DNA and a protein search. Opened modally by the main window, which hands over OrigDNA.
class TranslateForm : public QDialog {
    Q_OBJECT

public:
    explicit TranslateForm(QWidget* owner);
    ~TranslateForm() override;

    std::u16string OrigDNA; // the body of the main editor's text, set before the window shows
    std::u16string DNA;     // OrigDNA cleaned, on the first rebuild that finds it empty, in
                            // OrigDNA's own buffer (OrigDNA is empty afterwards)

    // The controls, by the names the rest of the program and the tests use.
    QGroupBox* rgDisplay = nullptr;
    QButtonGroup* rgDisplayItems = nullptr; // ids 0..3
    QGroupBox* rgReadFrame = nullptr;
    QButtonGroup* rgReadFrameItems = nullptr; // ids 0 (All), 1..3
    QPushButton* btFindDNA = nullptr;
    QPushButton* btFindProtein = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btClose = nullptr;
    QCheckBox* cbReadOnly = nullptr;
    SequenceEditor* mlTranslate = nullptr;
    FindDialog* FindDialogDNA = nullptr;
    FindDialog* FindDialogProtein = nullptr;

    // The selected item of each radio group.
    int displayIndex() const;
    int readFrameIndex() const;

    // Where both find dialogs open: the memo's top-right corner, in screen coordinates.
    QPoint findDialogPoint() const;

    // Rebuilds the memo from DNA for the current choices; runs on show and whenever the
    // selection of either radio group changes.
    void FormShow();
    void cbReadOnlyClick();
    void btFindDNAClick();
    void btFindProteinClick();
    // Show handler of both find dialogs: the caption follows the last button pressed.
    void FindDialogDNAShow(FindDialog* dialog);
    // Find handler of both find dialogs, with the search text of `dialog`.
    void FindDialogDNAFind(FindDialog* dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    QGroupBox* createRadioGroup(const QString& name, const QString& caption,
                                const QStringList& items, QButtonGroup*& buttons);
    void openFindDialog(FindDialog* dialog, FindDialog* other, bool findDNA);

    helixor::FindState Search; // LastCursorPos and AktCursorPos of the searches
    bool FindDNA = false;      // true after Find DNA, false after Find Protein
    std::shared_ptr<const std::u16string> laidOutDNA_; // DNA itself, as the laid-out views read it
};
