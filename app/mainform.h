#pragma once

#include "annotation/commandtraits.h"
#include "app/documentfile.h"
#include "seqio/sequencefile.h"
#include "seqio/textload.h"
#include "sequence/findnext.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace helixor {
class BodyStats;
class TextEditor;
namespace document {
class Document;
}
} // namespace helixor

class DocumentEditor;
class FeaturesWindow;
class FindDialog;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class RestrictionWindow;
class SequenceEditor;

// The program's main window: the sequence editor, the eight command buttons under it and the
// File, Edit, Tools and Help menus. Every command reads the editor, runs one function of the
// sequence library and writes the result back.
class OrfMapWindow;
class PrimerAnalysisWindow;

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
    // Shown only for an annotated record: its topology ("circular") and the innermost feature
    // under the caret.
    QLabel* lTopology = nullptr;
    QLabel* lFeature = nullptr;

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
    QAction* mRestrictionSites = nullptr;
    QAction* mOrfMap = nullptr;
    QAction* mPrimerAnalysis = nullptr;
    // At the end of Tools while an annotated record is open.
    QAction* mFeatures = nullptr;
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
    // The analysis windows: one of each, opened beside the main window.
    void mOrfMapClick();
    void mPrimerAnalysisClick();
    void mFeaturesClick();

    // The search state of Find Next.
    const helixor::FindState& findState() const { return findState_; }

    // Opens a sequence file into the editor as Open does: a list of its records when it has
    // several, a message box when it cannot be read, a question first when the text of the
    // file open now has changed. False when nothing was opened.
    bool openFile(const QString& path);
    // The file the editor's text belongs to; empty when it belongs to none.
    QString filePath() const;
    // The open document: the file, and the record with its features while one is annotated.
    const helixor::document::Document& document() const { return *document_; }
    // The Features window, once it has been opened.
    FeaturesWindow* featuresWindow() const;
    // The most bytes of text Open reads from a file (by default a share of the machine's
    // memory that the editor can hold); 0 for no limit.
    void setReadLimit(unsigned long long bytes) { readLimit_ = bytes; }
    // Called on the worker thread after each piece of a long open, save or record scan; for
    // tests that need the work slowed (none by default).
    void setReadProgressHook(std::function<void()> hook) { readProgressHook_ = std::move(hook); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    OrfMapWindow* OrfMap = nullptr;
    PrimerAnalysisWindow* PrimerAnalysis = nullptr;

private:
    // The status bar under the client area, a fixed strip so that the window's layout stays
    // given in pixels.
    static constexpr int statusBarHeight = 22;

    void createActions();
    void createMenus();
    void createControls();
    void layoutControls();
    void updateMinimumSize();
    void updateEditActions();
    SequenceEditor* focusedEditor() const;
    bool isEditShortcut(const QKeyEvent* key) const;

    // The status bar (mainform_status.cpp).
    void createStatusBar();
    void updateStatusBar();
    void updateFeatureStatus();
    // The decimal point of the system's regional settings, read anew each time.
    static char16_t systemDecimalSeparator();

    // Files (mainform_files.cpp).
    // The document's file: its name, format and compression, and how the text lies on disk
    // (`disk`: its identity when read, encoding, line layout, lead bytes, place among records).
    void setFile(const QString& path, helixor::seqio::FileFormat format, bool compressed,
                 bool saveInPlace, DocumentFile disk = {});
    void updateCaption();
    // Asks to save a changed file's text: true when the caller may go on.
    bool maybeSave();
    // Saves under a name: the document's own file, or one chosen in Save As. Asks first where
    // the write would lose something (a read-only file, one changed on disk, a file of several
    // records the text is one of, the features of annotated text saved as FASTA). True when
    // the text was saved.
    bool saveTo(const QString& path, bool gzip, helixor::seqio::FileFormat format);
    bool writeText(const QString& path, bool gzip, helixor::seqio::FileFormat format,
                   bool sameFile);
    bool putRecordBack(const QString& path);
    // Long file work off the event loop, with a progress dialog.
    helixor::seqio::StreamControl streamControl() const;
    enum class StreamedOpen { Opened, Stopped, NotOneRecord };
    // Opens a file of one FASTA or plain record straight into the editor's text store.
    // Stopped: cancelled, or the message given; NotOneRecord: the record scan is to open it.
    StreamedOpen openStreamed(const QString& path);
    // Writes the text a piece at a time from the text store; false when cancelled (the file
    // as it was). Throws as writeText's writer does.
    bool saveStreamed(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                      const std::string& lead, const TextLayout& layout);
    void reload();
    // Asks for a name to save under and the format to write there; empty when cancelled.
    QString askSaveName(helixor::seqio::FileFormat& format);
    // For annotated text about to be saved as FASTA: says that the features are dropped and
    // asks first. True when the caller may go on.
    bool confirmFeaturesDropped();

    // The document and its features on screen (mainform_features.cpp).
    void createDocument();
    // Runs one of the commands of the sequence library on the editor, the features following
    // the command's row of the command table.
    void runCommand(helixor::annotation::SequenceCommand command,
                    void (*run)(helixor::TextEditor&));
    // After a record is opened or closed: the Features entry, the window and the status bar.
    void documentChanged();
    // The Circular boxes of the restriction and ORF windows set from an annotated record.
    void followRecordTopology();
    // After an edit: the bands and the list made anew once typing pauses.
    void scheduleFeatureRefresh();
    void refreshFeatures();
    void selectFeature(int feature);

    helixor::FindState findState_;
    std::unique_ptr<helixor::BodyStats> bodyStats_;
    std::unique_ptr<helixor::document::Document> document_;
    // Where the document's text came from and how it lies there, as it was when opened or
    // last saved, so that Save writes it back as the file had it and asks before it would
    // lose anything.
    DocumentFile disk_;
    unsigned long long readLimit_ = 0;
    std::function<void()> readProgressHook_;
    DocumentEditor* editor_ = nullptr; // mlSequence, which tells its Undo from other edits
    QPointer<FeaturesWindow> featuresWindow_;
    QAction* featuresSeparator_ = nullptr; // before Features... in Tools
    QTimer* featureTimer_ = nullptr;       // the bands and the list made anew once typing pauses
    QString suggestedName_;                // for Save As of a record that is not saved in place
    QString lastFolder_;
    QPointer<QWidget> lastFocus_;                   // the focus widget, apart from the menu bar
    QPointer<RestrictionWindow> restrictionWindow_; // Tools > Restriction Sites...
};
