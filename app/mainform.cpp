/*
 * Builds the main window and connects everything in it to the sequence library and the analysis
 * windows. The constructor runs in a fixed order: controls first, then actions, then menus built
 * from those actions, then the document and status bar. After that it sizes and centres the
 * window, and only then handles the command line. The eight buttons and the Tools entries each
 * hand a command and a function to runCommand. The Edit entries act on whichever editor
 * focusedEditor finds, and that lookup relies on lastFocus_, which the focusChanged connection
 * keeps up to date. mEditClick refreshes the enabled state of the Edit entries at three points: at
 * start-up, when the Edit menu opens, and when an Edit shortcut is pressed.
 */
#include "app/mainform.h"

#include "analysiswindows/orfmapwindow.h"
#include "analysiswindows/primeranalysiswindow.h"
#include "analysiswindows/restrictionwindow.h"
#include "app/artwork.h"
#include "app/commandline.h"
#include "app/documenteditor.h"
#include "app/formfont.h"
#include "app/infobox.h"
#include "controls/accesskeys.h"
#include "controls/editorfont.h"
#include "controls/finddialog.h"
#include "controls/framesize.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "platform/memory.h"
#include "sequence/bodystats.h"
#include "sequence/commands.h"
#include "sequence/header.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"
#include "textmodel/textstore.h"
#include "translate/translateform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>
#include <string>

namespace {

using Command = helixor::annotation::SequenceCommand;

// The window's client area as designed; the controls keep their distances to its edges.
constexpr int designWidth = 589;
// layoutControls subtracts design offsets from the panel's real size. For example, the editor's
// height is h - (447 - 341) = h - 106, which is exactly 341 at the design height.
constexpr int designHeight = 447;

// The smallest size of the whole window, borders and title bar included.
constexpr int minimumFrameWidth = 590;
// setMinimumFrameSize applies this to the whole frame, so the client area's own minimum depends on
// how large the window system makes the borders and title bar.
constexpr int minimumFrameHeight = 300;

// Buttons in a row start 114 pixels apart (16, 130, 244, 358, 472), which is this width plus a
// 10-pixel gap.
constexpr int buttonWidth = 104;
constexpr int buttonHeight = 25;

} // namespace

// Delegates to the other constructor, so start-up and tests follow the same path.
MainForm::MainForm(QWidget* parent) : MainForm(QCoreApplication::arguments(), parent) {}

MainForm::MainForm(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Helixor"));
    // The editor holds two bytes per byte of text, and opening holds the file's records and
    // the text being made at once: a file takes about six times its text at its peak.
    readLimit_ = helixor::platform::physicalMemoryBytes() / 6;
    setWindowIcon(windowIcon());
    setFont(formFont());

    createControls();
    createActions();
    createMenus();
    createDocument();
    createStatusBar();
    // Runs after createActions and createMenus, so the shortcuts collected from the window include
    // every action made there.
    mlSequence->setReservedShortcuts(SequenceEditor::shortcutsOf(this));

    // The status bar adds to the window, so the client area above it keeps its designed size.
    resize(designWidth, designHeight + menuBar()->sizeHint().height() + statusBarHeight);
    // Set once here with whatever frame is known so far, and again in showEvent once the window is
    // on screen.
    updateMinimumSize();
    // Adds the frame margins to the window's size and centres that outer rectangle on the primary
    // screen. move() then places the frame's top-left corner. Without a primary screen the window
    // stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QMargins frame = windowFrameMargins(this);
        QRect outer(QPoint(0, 0), size().grownBy(frame));
        outer.moveCenter(screen->geometry().center());
        move(outer.topLeft());
    }

    // Remembers the last widget in this window to hold the focus, but never the menu bar.
    // lastFocus_ is a QPointer, so it becomes null if that widget is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now != menuBar() && now->window() == this)
            lastFocus_ = now;
    });
    setAcceptDrops(true);
    // focusChanged may not fire before the window is shown, so the first focus is also recorded by
    // hand for focusedEditor.
    mlSequence->setFocus(Qt::OtherFocusReason);
    lastFocus_ = mlSequence;
    // Gives Undo, Cut, Copy and Paste a correct enabled state before any menu has been opened.
    mEditClick();
    // Runs last, so that a pasted clipboard or an opened file finds the editor, menus and document
    // already built.
    FormCreate(arguments);
}

MainForm::~MainForm() = default;

void MainForm::createControls()
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    setCentralWidget(Panel);
    // Lets eventFilter see the panel's Resize events, and every size change re-runs
    // layoutControls.
    Panel->installEventFilter(this);

    lSequence = new QLabel(QStringLiteral("Sequence:"), Panel);
    lSequence->setObjectName(QStringLiteral("lSequence"));
    QFont labelFont = font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    lSequence->setFont(labelFont);

    mlSequence = new DocumentEditor(Panel);
    mlSequence->setObjectName(QStringLiteral("mlSequence"));
    mlSequence->setFont(sequenceFont());
    mlSequence->setShortcutMode(SequenceEditor::ShortcutMode::MenuOwnsShortcuts);
    mlSequence->setEnterInsertsLineBreak(true);

    QFont buttonFont = font();
    buttonFont.setBold(true);
    // Captures buttonFont by reference; the lambda is used only inside this function, while that
    // font still exists.
    const auto makeButton = [&](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, Panel);
        button->setObjectName(QLatin1String(name));
        button->setFont(buttonFont);
        // As on Windows, Enter clicks the button that has the focus.
        button->setAutoDefault(true);
        return button;
    };
    btCleanup = makeButton("btCleanup", QStringLiteral("DNA Clean Up"));
    btComplement = makeButton("btComplement", QStringLiteral("Complement"));
    btCopy = makeButton("btCopy", QStringLiteral("Copy"));
    btTranslate = makeButton("btTranslate", QStringLiteral("Translate"));
    btPrimerCheck = makeButton("btPrimerCheck", QStringLiteral("Primer Check"));
    btProteinCleanup = makeButton("btProteinCleanup", QStringLiteral("Protein Clean Up"));
    btReverse = makeButton("btReverse", QStringLiteral("Reverse"));
    btClear = makeButton("btClear", QStringLiteral("Clear"));

    connect(btCleanup, &QPushButton::clicked, this, &MainForm::btCleanupClick);
    connect(btComplement, &QPushButton::clicked, this, &MainForm::btComplementClick);
    connect(btCopy, &QPushButton::clicked, this, &MainForm::btCopyClick);
    connect(btTranslate, &QPushButton::clicked, this, &MainForm::btTranslateClick);
    connect(btPrimerCheck, &QPushButton::clicked, this, &MainForm::btPrimerCheckClick);
    connect(btProteinCleanup, &QPushButton::clicked, this, &MainForm::btProteinCleanupClick);
    connect(btReverse, &QPushButton::clicked, this, &MainForm::btReverseClick);
    // Clear runs the same handler as File > New.
    connect(btClear, &QPushButton::clicked, this, &MainForm::mNewClick);

    QWidget* order[] = {mlSequence,    btCleanup,        btComplement, btCopy, btTranslate,
                        btPrimerCheck, btProteinCleanup, btReverse,    btClear};
    // Links each control to the next: the editor first, then the buttons in their on-screen rows.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The ::FindDialog qualifier names the class, because the member FindDialog hides that name
    // inside MainForm.
    FindDialog = new ::FindDialog(this);
    FindDialog->setObjectName(QStringLiteral("FindDialog"));
    connect(FindDialog, &::FindDialog::find, this, &MainForm::FindDialogFind);

    // Places the controls at the design size before the window exists. Any later resize of the
    // central widget arrives through eventFilter.
    Panel->resize(designWidth, designHeight);
    layoutControls();
}

void MainForm::createActions()
{
    // The standard edit actions work on whichever editor has the focus.
    EditCut1 = new QAction(QStringLiteral("Cu&t"), this);
    EditCut1->setObjectName(QStringLiteral("EditCut1"));
    EditCut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(EditCut1, &QAction::triggered, this, [this] {
        if (SequenceEditor* editor = focusedEditor())
            editor->cut();
    });
    EditCopy1 = new QAction(QStringLiteral("&Copy"), this);
    EditCopy1->setObjectName(QStringLiteral("EditCopy1"));
    EditCopy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(EditCopy1, &QAction::triggered, this, [this] {
        if (SequenceEditor* editor = focusedEditor())
            editor->copyToClipboard();
    });
    EditPaste1 = new QAction(QStringLiteral("&Paste"), this);
    EditPaste1->setObjectName(QStringLiteral("EditPaste1"));
    EditPaste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(EditPaste1, &QAction::triggered, this, [this] {
        if (SequenceEditor* editor = focusedEditor())
            editor->pasteFromClipboard();
    });
    // These three are only triggered through the Cut and Paste entries and the focused-editor
    // lambdas above.
    ActionList = {EditCut1, EditCopy1, EditPaste1};

    // A null handler means the caller connects the action itself, as Cut, Paste and Restriction
    // Sites do below.
    const auto makeEntry = [this](const char* name, const QString& caption,
                                  const QKeySequence& shortcut, void (MainForm::*handler)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        if (handler != nullptr)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const QKeySequence none;
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const auto ctrlAlt = [](Qt::Key key) { return QKeySequence(Qt::CTRL | Qt::ALT | key); };

    mNew = makeEntry("mNew", QStringLiteral("New"), ctrl(Qt::Key_N), &MainForm::mNewClick);
    mOpen = makeEntry("mOpen", QStringLiteral("Open..."), ctrl(Qt::Key_O), &MainForm::mOpenClick);
    mSave = makeEntry("mSave", QStringLiteral("Save"), ctrl(Qt::Key_S), &MainForm::mSaveClick);
    mSaveAs = makeEntry("mSaveAs", QStringLiteral("Save As..."),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &MainForm::mSaveAsClick);
    mExit = makeEntry("mExit", QStringLiteral("E&xit"), none, &MainForm::mExitClick);

    mUndo = makeEntry("mUndo", QStringLiteral("&Undo"), ctrl(Qt::Key_Z), &MainForm::mUndoClick);
    // Cut copies EditCut1's shortcut and forwards its trigger to EditCut1. It therefore acts on
    // the focused editor, while Copy calls btCopyClick, which always works on mlSequence.
    mCut = makeEntry("mCut", QStringLiteral("&Cut"), EditCut1->shortcut(), nullptr);
    mCut->setToolTip(QStringLiteral("Cut"));
    connect(mCut, &QAction::triggered, EditCut1, &QAction::trigger);
    mCopy = makeEntry("mCopy", QStringLiteral("&Copy"), ctrl(Qt::Key_C), &MainForm::btCopyClick);
    mCopy->setToolTip(QStringLiteral("Copy"));
    mPaste = makeEntry("mPaste", QStringLiteral("&Paste"), EditPaste1->shortcut(), nullptr);
    mPaste->setToolTip(QStringLiteral("Paste"));
    connect(mPaste, &QAction::triggered, EditPaste1, &QAction::trigger);
    mSelectAll = makeEntry("mSelectAll", QStringLiteral("Select &All"), ctrl(Qt::Key_A),
                           &MainForm::mSelectAllClick);
    mSelectAll->setToolTip(QStringLiteral("Select all"));
    mFind = makeEntry("mFind", QStringLiteral("&Find..."), ctrl(Qt::Key_F), &MainForm::mFindClick);
    mFind->setToolTip(QStringLiteral("Find"));

    // The Cut and Paste entries follow their actions' enabled state, and only that.
    const auto follow = [](QAction* entry, QAction* action) {
        connect(action, &QAction::enabledChanged, entry, &QAction::setEnabled);
        entry->setEnabled(action->isEnabled());
    };
    follow(mCut, EditCut1);
    follow(mPaste, EditPaste1);

    UpperCase1 = makeEntry("UpperCase1", QStringLiteral("Upper Case"), ctrl(Qt::Key_U),
                           &MainForm::UpperCase1Click);
    LowerCase = makeEntry("LowerCase", QStringLiteral("Lower Case"), ctrl(Qt::Key_L),
                          &MainForm::mLowerCaseClick);
    InvertCase = makeEntry("InvertCase", QStringLiteral("Invert Case"), ctrl(Qt::Key_I),
                           &MainForm::mInvertCaseClick);
    ReplaceTwithU = makeEntry("ReplaceTwithU", QStringLiteral("Replace T with U"),
                              ctrlAlt(Qt::Key_U), &MainForm::ReplaceTwithUClick);
    ReplaceUwithT = makeEntry("ReplaceUwithT", QStringLiteral("Replace U with T"),
                              ctrlAlt(Qt::Key_T), &MainForm::ReplaceUwithTClick);
    ReverseComplement = makeEntry("ReverseComplement", QStringLiteral("Reverse Complement"),
                                  ctrl(Qt::Key_R), &MainForm::mReverseComplementClick);

    mRestrictionSites =
        makeEntry("mRestrictionSites", QStringLiteral("Restriction Sites..."), none, nullptr);
    // The window is kept in a QPointer, so if it has been destroyed, the next request makes a new
    // one.
    connect(mRestrictionSites, &QAction::triggered, this, [this] {
        // One window, not modal, made when it is first asked for.
        if (restrictionWindow_ == nullptr)
            restrictionWindow_ = new RestrictionWindow(mlSequence, this);
        followRecordTopology();
        restrictionWindow_->show();
        restrictionWindow_->raise();
        restrictionWindow_->activateWindow();
    });
    mOrfMap = makeEntry("mOrfMap", QStringLiteral("ORF Map..."), none, &MainForm::mOrfMapClick);
    mPrimerAnalysis = makeEntry("mPrimerAnalysis", QStringLiteral("Primer Analysis..."), none,
                                &MainForm::mPrimerAnalysisClick);

    mAbout = makeEntry("mAbout", QStringLiteral("About"), none, &MainForm::mAboutClick);
}

void MainForm::createMenus()
{
    // The menu and its menu-bar action get the same object name, so either can be found by it.
    const auto makeMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };

    mFile = makeMenu("mFile", QStringLiteral("&File"));
    mFile->addAction(mNew);
    mFile->addAction(mOpen);
    mFile->addAction(mSave);
    mFile->addAction(mSaveAs);
    mFile->addAction(mExit);

    mEdit = makeMenu("mEdit", QStringLiteral("&Edit"));
    mEdit->addAction(mUndo);
    mEdit->addSeparator();
    mEdit->addAction(mCut);
    mEdit->addAction(mCopy);
    mEdit->addAction(mPaste);
    mEdit->addSeparator();
    mEdit->addAction(mSelectAll);
    mEdit->addSeparator();
    mEdit->addAction(mFind);
    connect(mEdit, &QMenu::aboutToShow, this, &MainForm::mEditClick);

    mTools = makeMenu("mTools", QStringLiteral("Tools"));
    mTools->addAction(UpperCase1);
    mTools->addAction(LowerCase);
    mTools->addAction(InvertCase);
    mTools->addAction(ReplaceTwithU);
    mTools->addAction(ReplaceUwithT);
    mTools->addAction(ReverseComplement);
    mTools->addSeparator();
    mTools->addAction(mRestrictionSites);
    mTools->addAction(mOrfMap);
    mTools->addAction(mPrimerAnalysis);

    mHelp = makeMenu("mHelp", QStringLiteral("Help"));
    mHelp->addAction(mAbout);

    // Access keys are given per menu when it is built and again each time it opens.
    applyAccessKeys(menuBar());
    for (QMenu* menu : {mFile, mEdit, mTools, mHelp}) {
        applyAccessKeys(menu);
        connect(menu, &QMenu::aboutToShow, menu, [menu] { applyAccessKeys(menu); });
    }
}

// Keeps each control's distance to the right and bottom edges as designed. With a panel 500 high,
// the editor is 394 high and the two button rows sit at y = 435 and y = 467. At the design height
// of 447 they sit at 382 and 414.
void MainForm::layoutControls()
{
    // The editor is anchored to all four sides, the buttons to the left and bottom edges.
    const int w = Panel->width();
    const int h = Panel->height();
    // The label is fixed to the top-left and never moves.
    lSequence->setGeometry(16, 12, 75, 16);
    mlSequence->setGeometry(16, 32, w - (designWidth - 565), h - (designHeight - 341));
    const int row1 = h - (designHeight - 382);
    const int row2 = h - (designHeight - 414);
    const struct {
        QPushButton* button;
        int x;
        int y;
    } places[] = {
        {btCleanup, 16, row1},    {btComplement, 130, row1},  {btCopy, 244, row1},
        {btTranslate, 358, row1}, {btPrimerCheck, 472, row1}, {btProteinCleanup, 16, row2},
        {btReverse, 130, row2},   {btClear, 244, row2},
    };
    for (const auto& place : places)
        place.button->setGeometry(place.x, place.y, buttonWidth, buttonHeight);
}

void MainForm::updateMinimumSize()
{
    // The limit covers the whole window, frame included, so it can only be right once the frame is
    // known.
    setMinimumFrameSize(this, QSize(minimumFrameWidth, minimumFrameHeight));
}

void MainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The window system knows the frame once the window is on screen.
    updateMinimumSize();
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the panel's resizes re-lay the controls; every event then goes on to the base class
    // unchanged.
    if (watched == Panel && event->type() == QEvent::Resize)
        layoutControls();
    return QMainWindow::eventFilter(watched, event);
}

bool MainForm::event(QEvent* event)
{
    // A key reaches the focus widget as ShortcutOverride before the shortcuts are matched, and
    // comes up to the window when no widget claims it. Bringing the Edit entries up to date
    // here makes an Edit shortcut then run only if its entry is enabled.
    if (event->type() == QEvent::ShortcutOverride && isEditShortcut(static_cast<QKeyEvent*>(event)))
        mEditClick();
    return QMainWindow::event(event);
}

bool MainForm::isEditShortcut(const QKeyEvent* key) const
{
    // The keypad modifier is dropped, so a key pressed on the numeric keypad matches the same
    // shortcut as the main keyboard.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QList<QAction*> entries = mEdit->actions();
    for (const QAction* entry : entries) {
        // Every Edit entry with a shortcut counts, Undo and Find as well as Cut, Copy and Paste.
        // Any of them makes event() refresh the whole Edit state.
        if (!entry->isSeparator() && !entry->shortcut().isEmpty() && entry->shortcut() == pressed)
            return true;
    }
    return false;
}

SequenceEditor* MainForm::focusedEditor() const
{
    // A menu opened from the keyboard takes the focus into the menu bar for a while; the
    // control that had it before is the one its entries work on.
    QWidget* focused = focusWidget();
    if (focused == menuBar())
        focused = lastFocus_;
    // Null when the focus is a button, is outside this window, or is the menu bar with no earlier
    // focus recorded. In those cases all three edit actions are disabled.
    return qobject_cast<SequenceEditor*>(focused);
}

void MainForm::updateEditActions()
{
    SequenceEditor* editor = focusedEditor();
    // Cut and Paste need an editor that can be written to. Copy also works in a read-only editor.
    // The short-circuit keeps editor from being read when it is null.
    const bool writable = editor != nullptr && !editor->isReadOnly();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    EditCut1->setEnabled(writable && editor->hasSelection());
    EditCopy1->setEnabled(editor != nullptr && editor->hasSelection());
    EditPaste1->setEnabled(writable && clip != nullptr && clip->hasText());
}

void MainForm::FormCreate(const QStringList& arguments)
{
    // A command line that does not ask to run opens nothing. A paste request wins over a named
    // file.
    const CommandLine line = parseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run)
        return;
    if (line.pasteClipboard) {
        mlSequence->pasteFromClipboard();
    } else if (!line.file.isEmpty()) {
        // Opened once the event loop runs, so that its list of records or its message box
        // comes up over the main window, not before it.
        QMetaObject::invokeMethod(
            this, [this, file = line.file] { openFile(file); }, Qt::QueuedConnection);
    }
}

// Each handler pairs a command with its library function, and runCommand uses that pair to pick
// the command's row in the table that governs the features.
void MainForm::btCleanupClick()
{
    runCommand(Command::CleanDna, &helixor::dnaCleanUp);
}

void MainForm::btProteinCleanupClick()
{
    runCommand(Command::CleanProtein, &helixor::proteinCleanUp);
}

void MainForm::btComplementClick()
{
    runCommand(Command::Complement, &helixor::complementCommand);
}

void MainForm::btReverseClick()
{
    runCommand(Command::Reverse, &helixor::reverseCommand);
}

void MainForm::ReplaceUwithTClick()
{
    runCommand(Command::UToT, &helixor::replaceUWithTCommand);
}

void MainForm::ReplaceTwithUClick()
{
    runCommand(Command::TToU, &helixor::replaceTWithUCommand);
}

void MainForm::UpperCase1Click()
{
    runCommand(Command::Upper, &helixor::upperCaseCommand);
}

void MainForm::mLowerCaseClick()
{
    runCommand(Command::Lower, &helixor::lowerCaseCommand);
}

void MainForm::mInvertCaseClick()
{
    runCommand(Command::InvertCase, &helixor::invertCaseCommand);
}

void MainForm::mOrfMapClick()
{
    // Made the first time it is asked for, with the editor as its source; each later request
    // refreshes it before showing it again.
    if (OrfMap == nullptr)
        OrfMap = new OrfMapWindow(mlSequence, this);
    else
        OrfMap->refresh();
    followRecordTopology();
    OrfMap->show();
    OrfMap->raise();
    OrfMap->activateWindow();
}

void MainForm::mPrimerAnalysisClick()
{
    // Made and refreshed as the ORF map is, but it does not follow the record's topology.
    if (PrimerAnalysis == nullptr)
        PrimerAnalysis = new PrimerAnalysisWindow(mlSequence, this);
    else
        PrimerAnalysis->refresh();
    PrimerAnalysis->show();
    PrimerAnalysis->raise();
    PrimerAnalysis->activateWindow();
}

void MainForm::btPrimerCheckClick()
{
    // The body counted a piece at a time from the editor's text store: a chromosome is not
    // copied for its counts.
    const helixor::TextStore& store = mlSequence->textStore();
    // A header that covers the whole text leaves no body to check, so no message appears.
    const auto header = static_cast<std::int64_t>(helixor::headerLength(*mlSequence));
    if (header >= store.size())
        return;
    helixor::PrimerStats stats;
    // Pieces of 4,194,304 units. For a store of 10,000,000 with a 100-unit header, the pieces
    // start at 100, 4,194,404 and 8,388,708, and the last one is 1,611,292 long.
    constexpr std::int64_t piece = std::int64_t{1} << 22;
    for (std::int64_t at = header; at < store.size(); at += piece)
        helixor::addPrimerStats(stats, store.substr(at, std::min(piece, store.size() - at)));
    // When the counts report a zero length, no report is shown.
    if (stats.length == 0)
        return;
    showMessage(QStringLiteral("Primer Check"),
                QString::fromStdU16String(helixor::primerReport(stats, systemDecimalSeparator())));
}

void MainForm::btTranslateClick()
{
    // The body as SplitHeader gives it, read from the editor without a copy of the whole text.
    TranslateForm form(this);
    // The body is filled in before the modal form opens, and the form lives only until exec
    // returns.
    form.OrigDNA = helixor::editorBody(*mlSequence);
    form.exec();
}

void MainForm::mFindClick()
{
    // The search state is cleared each time the dialog is opened, so a new search starts fresh.
    // Each Find in the dialog then carries on from the state the previous one left.
    findState_.reset();
    FindDialog->execute();
}

void MainForm::FindDialogFind()
{
    // The text searched where the editor holds it: a chromosome is not copied for a search.
    const std::u16string pattern = FindDialog->findText().toStdU16String();
    // Searches the text where the editor holds it when it can give the whole text as one view.
    // Otherwise it searches the text returned by text().
    const std::optional<std::u16string_view> whole = mlSequence->wholeText();
    const helixor::FindHit hit =
        whole ? helixor::FindNext(findState_, *whole, mlSequence->selStart(), pattern)
              : helixor::FindNext(findState_, mlSequence->text(), mlSequence->selStart(), pattern);
    if (!hit.found) {
        showMessage(QStringLiteral("Find Error"), QStringLiteral("Searchstring not found."));
        return;
    }
    // The editor takes the focus first, so that the selection made next is shown in it.
    mlSequence->takeFocus();
    mlSequence->setSelStart(hit.start);
    mlSequence->setSelLength(hit.length);
}

void MainForm::mReverseComplementClick()
{
    runCommand(Command::ReverseComplement, [](helixor::TextEditor& editor) {
        helixor::runWholeTextCommand(editor, &helixor::reverseComplement, true);
    });
}

void MainForm::mExitClick()
{
    close();
}

void MainForm::mEditClick()
{
    // Also runs when the Edit menu is about to open and when an Edit shortcut is pressed.
    mUndo->setEnabled(mlSequence->canUndo());
    updateEditActions();
}

void MainForm::mUndoClick()
{
    mlSequence->undo();
}

void MainForm::btCopyClick()
{
    // The selection is saved first and restored at the end, so the user's selection is left as it
    // was. With nothing selected, the whole text is copied. With empty text, nothing reaches the
    // clipboard.
    const std::ptrdiff_t start = mlSequence->selStart();
    const std::ptrdiff_t length = mlSequence->selLength();
    if (mlSequence->textLength() > 0) {
        if (length == 0) {
            mlSequence->setSelStart(0);
            mlSequence->setSelLength(mlSequence->textLength());
        }
        mlSequence->copyToClipboard();
    }
    mlSequence->setSelStart(start);
    mlSequence->setSelLength(length);
}

void MainForm::mSelectAllClick()
{
    // With empty text the selection is left unchanged.
    const std::ptrdiff_t length = mlSequence->textLength();
    if (length > 0) {
        mlSequence->setSelStart(0);
        mlSequence->setSelLength(length);
    }
}

void MainForm::mAboutClick()
{
    // Modal, and destroyed when it closes.
    InfoBox box(this);
    box.exec();
}
