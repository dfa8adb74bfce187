#pragma once

#include "app/documentfile.h"
#include "sequence/findnext.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace helixor {
class BodyStats;
}

class FindDialog;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class SequenceEditor;

// The program's main window: the sequence editor, the eight command buttons under it and the
// File, Edit, Tools and Help menus. Every command reads the editor, runs one function of the
// sequence library and writes the result back.
class MainForm : public QMainWindow {
    Q_OBJECT

public:
    // Reads the program's arguments from the application object.
    explicit MainForm(QWidget* parent = nullptr);
    // `arguments` as QCoreApplication::arguments() gives them, the program's path first.
    explicit MainForm(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainForm() override;

    // The controls, named as the rest of the program refers to them.
    QWidget* Panel = nullptr;
    QLabel* lSequence = nullptr;
    SequenceEditor* mlSequence = nullptr;
    QPushButton* btCleanup = nullptr;
    QPushButton* btComplement = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btTranslate = nullptr;
    QPushButton* btPrimerCheck = nullptr;
    QPushButton* btProteinCleanup = nullptr;
    QPushButton* btReverse = nullptr;
    QPushButton* btClear = nullptr;

    // Under the buttons: where the caret is in the sequence.
    QStatusBar* StatusBar = nullptr;
    QLabel* lBasePosition = nullptr;
    QLabel* lSelectedBases = nullptr;
    QLabel* lGC = nullptr;

    QMenu* mFile = nullptr;
    QAction* mNew = nullptr;
    QAction* mOpen = nullptr;
    QAction* mSave = nullptr;
    QAction* mSaveAs = nullptr;
    QAction* mExit = nullptr;
    QMenu* mEdit = nullptr;
    QAction* mUndo = nullptr;
    QAction* mCut = nullptr;
    QAction* mCopy = nullptr;
    QAction* mPaste = nullptr;
    QAction* mSelectAll = nullptr;
    QAction* mFind = nullptr;
    QMenu* mTools = nullptr;
    QAction* UpperCase1 = nullptr;
    QAction* LowerCase = nullptr;
    QAction* InvertCase = nullptr;
    QAction* ReplaceTwithU = nullptr;
    QAction* ReplaceUwithT = nullptr;
    QAction* ReverseComplement = nullptr;
    QMenu* mHelp = nullptr;
    QAction* mAbout = nullptr;

    // The standard edit actions. They sit in no menu or widget, so their shortcuts are never
    // matched themselves: the Edit entries take their shortcuts and enabled state from them.
    QList<QAction*> ActionList;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;

    ::FindDialog* FindDialog = nullptr;

    // The handlers.
    void FormCreate(const QStringList& arguments);
    void btCleanupClick();
    void btProteinCleanupClick();
    void btComplementClick();
    void btReverseClick();
    void ReplaceUwithTClick();
    void ReplaceTwithUClick();
    void UpperCase1Click();
    void mLowerCaseClick();
    void mInvertCaseClick();
    void btPrimerCheckClick();
    void btTranslateClick();
    void mFindClick();
    void FindDialogFind();
    void mNewClick();
    void mOpenClick();
    void mSaveClick();
    void mSaveAsClick();
    void mExitClick();
    void mReverseComplementClick();
    void mEditClick();
    void mUndoClick();
    void btCopyClick();
    void mSelectAllClick();
    void mAboutClick();

    // The search state of Find Next.
    const helixor::FindState& findState() const { return findState_; }

    // Opens a sequence file into the editor as Open does: a list of its records when it has
    // several, a message box when it cannot be read, a question first when the text of the
    // file open now has changed. False when nothing was opened.
    bool openFile(const QString& path);
    // The file the editor's text belongs to; empty when it belongs to none.
    QString filePath() const { return filePath_; }
    // The most bytes of text Open reads from a file (by default a share of the machine's
    // memory that the editor can hold); 0 for no limit.
    void setReadLimit(unsigned long long bytes) { readLimit_ = bytes; }
    // Called on the working thread after each piece a long open reads or a save writes: tests
    // slow the work with it to see the progress dialog and Cancel.
    void setReadProgressHook(std::function<void()> hook) { readProgressHook_ = std::move(hook); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createControls();
    void layoutControls();
    void updateMinimumSize();
    void updateEditActions();
    SequenceEditor* focusedEditor() const;
    bool isEditShortcut(const QKeyEvent* key) const;

    void createStatusBar();
    void updateStatusBar();
    void setFile(const QString& path, DocumentFile document);
    // Opens a file of one record straight into the editor, read off the event loop with a
    // progress dialog (mainform_stream.cpp). False when the file is to be read record by
    // record; otherwise `opened` says whether it was opened (not cancelled, no error).
    bool openStreamed(const QString& path, bool& opened);
    // Writes the editor's text a piece at a time off the event loop, with a progress dialog
    // (mainform_stream.cpp). False when cancelled; throws as saveTextFile does.
    bool saveStreamed(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                      const std::string& lead);
    void updateCaption();
    // Asks to save a changed file's text: true when the caller may go on.
    bool maybeSave();
    // Saves under a name: the document's own file, or one chosen in Save As. Asks first where
    // the write would lose something (a read-only file, one changed on disk, a file of several
    // records the text is one of). True when the text was saved.
    bool saveTo(const QString& path, bool ownFile);
    bool writeText(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                   const std::string& lead);
    bool putRecordBack(const QString& path);
    void reload();
    QString askSaveName();

    helixor::FindState findState_;
    std::unique_ptr<helixor::BodyStats> bodyStats_;
    QString filePath_;
    // Where the text came from and how it lies there. For a record taken from a file of
    // several, or from a FASTQ file, writing the text over that file would lose the rest of
    // it, so Save asks for a name.
    DocumentFile document_;
    unsigned long long readLimit_ = 0;
    std::function<void()> readProgressHook_;
    QString suggestedName_; // for Save As of such a record
    QString lastFolder_;
    QPointer<QWidget> lastFocus_; // the focus widget, apart from the menu bar
};
