#include "app/mainform.h"

#include "app/artwork.h"
#include "app/commandline.h"
#include "app/documentfile.h"
#include "app/documenttext.h"
#include "app/filequestions.h"
#include "app/formfont.h"
#include "app/infobox.h"
#include "app/recordpicker.h"
#include "controls/accesskeys.h"
#include "controls/editorfont.h"
#include "controls/finddialog.h"
#include "controls/framesize.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "platform/memory.h"
#include "seqio/fileidentity.h"
#include "seqio/sequencefile.h"
#include "seqio/textload.h"
#include "sequence/bodystats.h"
#include "sequence/commands.h"
#include "sequence/header.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"
#include "translate/translateform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include <filesystem>
#include <new>
#include <string>

namespace {

// The window's client area as designed; the controls keep their distances to its edges.
constexpr int designWidth = 589;
constexpr int designHeight = 447;

// The smallest size of the whole window, borders and title bar included.
constexpr int minimumFrameWidth = 590;
constexpr int minimumFrameHeight = 300;

// The status bar under the client area, a fixed strip so that the window's layout stays given
// in pixels.
constexpr int statusBarHeight = 22;

constexpr int buttonWidth = 104;
constexpr int buttonHeight = 25;

char16_t systemDecimalSeparator()
{
    // Read anew for every report, so that a change of the regional settings applies at once.
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? u'.' : static_cast<char16_t>(point.at(0).unicode());
}

const QStringList& fileFilters()
{
    static const QStringList filters{
        QStringLiteral("FASTA (*.fa *.fasta *.fna *.ffn *.faa *.frn)"),
        QStringLiteral("FASTQ (*.fq *.fastq)"),
        QStringLiteral("gzip-compressed (*.gz)"),
        QStringLiteral("All files (*)"),
    };
    return filters;
}

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The first local file among a drag's URLs; empty when there is none.
QString droppedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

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
    createStatusBar();
    mlSequence->setReservedShortcuts(SequenceEditor::shortcutsOf(this));

    // The status bar adds to the window, so the client area above it keeps its designed size.
    resize(designWidth, designHeight + menuBar()->sizeHint().height() + statusBarHeight);
    updateMinimumSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QMargins frame = windowFrameMargins(this);
        QRect outer(QPoint(0, 0), size().grownBy(frame));
        outer.moveCenter(screen->geometry().center());
        move(outer.topLeft());
    }

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now != menuBar() && now->window() == this)
            lastFocus_ = now;
    });
    setAcceptDrops(true);
    mlSequence->setFocus(Qt::OtherFocusReason);
    lastFocus_ = mlSequence;
    mEditClick();
    FormCreate(arguments);
}

MainForm::~MainForm() = default;

void MainForm::createControls()
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    setCentralWidget(Panel);
    Panel->installEventFilter(this);

    lSequence = new QLabel(QStringLiteral("Sequence:"), Panel);
    lSequence->setObjectName(QStringLiteral("lSequence"));
    QFont labelFont = font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    lSequence->setFont(labelFont);

    mlSequence = new SequenceEditor(Panel);
    mlSequence->setObjectName(QStringLiteral("mlSequence"));
    mlSequence->setFont(sequenceFont());
    mlSequence->setShortcutMode(SequenceEditor::ShortcutMode::MenuOwnsShortcuts);
    mlSequence->setEnterInsertsLineBreak(true);

    QFont buttonFont = font();
    buttonFont.setBold(true);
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
    connect(btClear, &QPushButton::clicked, this, &MainForm::mNewClick);

    QWidget* order[] = {mlSequence,    btCleanup,        btComplement, btCopy, btTranslate,
                        btPrimerCheck, btProteinCleanup, btReverse,    btClear};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    FindDialog = new ::FindDialog(this);
    FindDialog->setObjectName(QStringLiteral("FindDialog"));
    connect(FindDialog, &::FindDialog::find, this, &MainForm::FindDialogFind);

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
    ActionList = {EditCut1, EditCopy1, EditPaste1};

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

    mAbout = makeEntry("mAbout", QStringLiteral("About"), none, &MainForm::mAboutClick);
}

void MainForm::createMenus()
{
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

    mHelp = makeMenu("mHelp", QStringLiteral("Help"));
    mHelp->addAction(mAbout);

    // Access keys are given per menu when it is built and again each time it opens.
    applyAccessKeys(menuBar());
    for (QMenu* menu : {mFile, mEdit, mTools, mHelp}) {
        applyAccessKeys(menu);
        connect(menu, &QMenu::aboutToShow, menu, [menu] { applyAccessKeys(menu); });
    }
}

void MainForm::createStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(statusBarHeight);
    const auto makeField = [this](const char* name) {
        auto* label = new QLabel(StatusBar);
        label->setObjectName(QLatin1String(name));
        label->setContentsMargins(4, 0, 16, 0);
        StatusBar->addWidget(label);
        return label;
    };
    lBasePosition = makeField("lBasePosition");
    lSelectedBases = makeField("lSelectedBases");
    lGC = makeField("lGC");

    // The counts follow the editor's edits; a caret move or a selection only reads them.
    bodyStats_ = std::make_unique<helixor::BodyStats>(
        [editor = mlSequence](std::ptrdiff_t start, std::ptrdiff_t length) {
            return editor->textRange(start, length).toStdU16String();
        });
    connect(mlSequence, &SequenceEditor::contentsChanged, this,
            [this](std::ptrdiff_t position, std::ptrdiff_t removed, std::ptrdiff_t inserted) {
                bodyStats_->contentsChanged(position, removed, inserted);
            });
    connect(mlSequence, &SequenceEditor::selectionChanged, this, &MainForm::updateStatusBar);
    connect(mlSequence, &SequenceEditor::textChanged, this, [this] {
        if (!filePath_.isEmpty())
            setWindowModified(true);
        updateStatusBar();
    });
    bodyStats_->contentsChanged(0, 0, mlSequence->textLength());
    updateStatusBar();
}

void MainForm::updateStatusBar()
{
    const helixor::BodyFigures figures =
        bodyStats_->figures(mlSequence->selStart(), mlSequence->selLength());
    const helixor::StatusTexts texts = helixor::statusTexts(figures, systemDecimalSeparator());
    lBasePosition->setText(QString::fromStdU16String(texts.position));
    lSelectedBases->setText(QString::fromStdU16String(texts.selection));
    lGC->setText(QString::fromStdU16String(texts.gc));
}

void MainForm::layoutControls()
{
    // The editor is anchored to all four sides, the buttons to the left and bottom edges.
    const int w = Panel->width();
    const int h = Panel->height();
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
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QList<QAction*> entries = mEdit->actions();
    for (const QAction* entry : entries) {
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
    return qobject_cast<SequenceEditor*>(focused);
}

void MainForm::updateEditActions()
{
    SequenceEditor* editor = focusedEditor();
    const bool writable = editor != nullptr && !editor->isReadOnly();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    EditCut1->setEnabled(writable && editor->hasSelection());
    EditCopy1->setEnabled(editor != nullptr && editor->hasSelection());
    EditPaste1->setEnabled(writable && clip != nullptr && clip->hasText());
}

void MainForm::FormCreate(const QStringList& arguments)
{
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

void MainForm::btCleanupClick()
{
    helixor::dnaCleanUp(*mlSequence);
}

void MainForm::btProteinCleanupClick()
{
    helixor::proteinCleanUp(*mlSequence);
}

void MainForm::btComplementClick()
{
    helixor::complementCommand(*mlSequence);
}

void MainForm::btReverseClick()
{
    helixor::reverseCommand(*mlSequence);
}

void MainForm::ReplaceUwithTClick()
{
    helixor::replaceUWithTCommand(*mlSequence);
}

void MainForm::ReplaceTwithUClick()
{
    helixor::replaceTWithUCommand(*mlSequence);
}

void MainForm::UpperCase1Click()
{
    helixor::upperCaseCommand(*mlSequence);
}

void MainForm::mLowerCaseClick()
{
    helixor::lowerCaseCommand(*mlSequence);
}

void MainForm::mInvertCaseClick()
{
    helixor::invertCaseCommand(*mlSequence);
}

void MainForm::btPrimerCheckClick()
{
    const std::u16string text = mlSequence->text();
    const helixor::HeaderSplit split = helixor::splitHeaderView(text);
    if (split.body.empty())
        return;
    const helixor::PrimerStats stats = helixor::primerStats(split.body);
    if (stats.length == 0)
        return;
    showMessage(QStringLiteral("Primer Check"),
                QString::fromStdU16String(helixor::primerReport(stats, systemDecimalSeparator())));
}

void MainForm::btTranslateClick()
{
    std::u16string header;
    std::u16string body = helixor::SplitHeader(mlSequence->text(), header);
    TranslateForm form(this);
    form.OrigDNA = std::move(body);
    form.exec();
}

void MainForm::mFindClick()
{
    findState_.reset();
    FindDialog->execute();
}

void MainForm::FindDialogFind()
{
    const helixor::FindHit hit =
        helixor::FindNext(findState_, mlSequence->text(), mlSequence->selStart(),
                          FindDialog->findText().toStdU16String());
    if (!hit.found) {
        showMessage(QStringLiteral("Find Error"), QStringLiteral("Searchstring not found."));
        return;
    }
    mlSequence->takeFocus();
    mlSequence->setSelStart(hit.start);
    mlSequence->setSelLength(hit.length);
}

void MainForm::mReverseComplementClick()
{
    helixor::runWholeTextCommand(*mlSequence, &helixor::reverseComplement, true);
}

void MainForm::mNewClick()
{
    // A text that belongs to no file is emptied without a question; a file's text is left
    // only once its changes are saved or given up.
    if (!filePath_.isEmpty()) {
        if (!maybeSave())
            return;
        setFile(QString(), DocumentFile());
    }
    mlSequence->setText(std::u16string_view());
    mlSequence->setFocus(Qt::OtherFocusReason);
}

void MainForm::mOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("Open"), lastFolder_);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(fileFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openFile(dialog.selectedFiles().constFirst());
}

bool MainForm::openFile(const QString& path)
{
    const QString name = displayName(path);
    lastFolder_ = QFileInfo(path).absolutePath();
    std::u16string text;
    DocumentFile document;
    document.path = toPath(path);
    QString suggested;
    if (bool opened = false; openStreamed(path, opened))
        return opened;
    try {
        helixor::seqio::ReadOptions options;
        options.regularFileOnly = true;
        options.contentLimit = readLimit_;
        helixor::seqio::SequenceFileContents contents =
            helixor::seqio::readSequenceFile(document.path, options);
        document.identity = contents.identity;
        document.compressed = contents.compressed;
        document.encoding = contents.encoding;
        document.records = contents.records.size();
        document.fastq = contents.format == helixor::seqio::FileFormat::Fastq;
        std::size_t chosen = 0;
        if (contents.records.size() > 1) {
            RecordPicker picker(name, contents.records, this);
            if (picker.exec() != QDialog::Accepted)
                return false;
            chosen = picker.selectedRecord();
        }
        document.number = chosen + 1;
        if (!contents.records.empty()) {
            const helixor::seqio::FileRecord& record = contents.records[chosen];
            const helixor::seqio::ByteExtent extent = contents.extents[chosen];
            document.extent = extent;
            if (!document.savedWhole()) {
                const QString id = QString::fromStdString(record.id);
                // Only a plain name from inside the file; the user still confirms it.
                const bool plainName = !id.isEmpty() && !id.contains(QLatin1Char('/')) &&
                                       !id.contains(QLatin1Char('\\')) &&
                                       !id.startsWith(QLatin1Char('.'));
                suggested = QDir(lastFolder_)
                                .filePath((plainName ? id : QFileInfo(path).baseName()) +
                                          QStringLiteral(".fa"));
            }
            if (document.fastq) {
                text = editorTextOf(record);
            } else if (document.identity) {
                // The record's own bytes, read again, so that its lines stay as the file has
                // them; for the only record, with what comes before it.
                const bool whole = document.records == 1;
                const helixor::seqio::ByteExtent range =
                    whole ? helixor::seqio::ByteExtent{0, extent.offset + extent.length} : extent;
                contents = {};
                const std::string bytes = helixor::seqio::readContentRange(
                    document.path, range, *document.identity, options);
                const std::string_view own =
                    std::string_view(bytes).substr(static_cast<std::size_t>(range.length - extent.length));
                if (whole)
                    document.lead = bytes.substr(0, bytes.size() - own.size());
                const SplitRecord split = splitRecord(own);
                document.layout = split.layout;
                text = editorTextOfBytes(split.body);
            }
        }
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Open Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Open Error"),
                    name + QStringLiteral(" is too large to open: not enough memory."));
        return false;
    }
    if (!maybeSave())
        return false;
    // Detached first, so that setting the text does not mark the old file as changed.
    setFile(QString(), DocumentFile());
    mlSequence->setText(text);
    setFile(path, std::move(document));
    suggestedName_ = suggested;
    mlSequence->setFocus(Qt::OtherFocusReason);
    return true;
}

void MainForm::mSaveClick()
{
    if (filePath_.isEmpty() || !document_.savedWhole())
        mSaveAsClick();
    else
        saveTo(filePath_, true);
}

void MainForm::mSaveAsClick()
{
    const QString path = askSaveName();
    if (!path.isEmpty())
        saveTo(path, false);
}

QString MainForm::askSaveName()
{
    QFileDialog dialog(this, QStringLiteral("Save As"), lastFolder_);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(fileFilters());
    dialog.setDefaultSuffix(QStringLiteral("fa"));
    // Whether a name already taken may be written over is asked once the name is known to be
    // the text's own file or another one (saveTo).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!filePath_.isEmpty())
        dialog.selectFile(document_.savedWhole() ? filePath_ : suggestedName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool MainForm::saveTo(const QString& path, bool ownFile)
{
    const std::filesystem::path target = toPath(path);
    const QString name = displayName(path);
    const helixor::seqio::FileKind kind = helixor::seqio::kindOf(target);
    if (kind != helixor::seqio::FileKind::Regular && kind != helixor::seqio::FileKind::Missing) {
        // A named pipe or a device would block the window or take the text nowhere.
        showMessage(QStringLiteral("Save Error"),
                    printableName(name) + QStringLiteral(" is ") +
                        QString::fromStdString(helixor::seqio::describeKind(kind)) +
                        QStringLiteral(", not a file. Save the text under another name."));
        return false;
    }
    const bool same = isDocumentFile(document_, target);
    if (!same && kind == helixor::seqio::FileKind::Regular && !askReplace(this, name))
        return false;
    if (same && !document_.savedWhole()) {
        if (document_.fastq || !document_.extent) {
            showMessage(QStringLiteral("Save"),
                        printableName(name) +
                            QStringLiteral(" holds FASTQ reads with their quality lines, which "
                                           "this text does not have: saving it there would lose "
                                           "them. Choose another name."));
            mSaveAsClick();
            return !isWindowModified();
        }
        switch (askPutBack(this, name, document_.number, document_.records)) {
        case PutBackAnswer::PutBack:
            return putRecordBack(path);
        case PutBackAnswer::OtherName:
            mSaveAsClick();
            return !isWindowModified();
        case PutBackAnswer::Cancel:
            return false;
        }
        return false;
    }
    if (same && document_.identity) {
        const std::optional<helixor::seqio::FileIdentity> now = helixor::seqio::identityOf(target);
        if (now && *now != *document_.identity) {
            switch (askChangedOnDisk(this, name)) {
            case ChangedOnDiskAnswer::Overwrite:
                break;
            case ChangedOnDiskAnswer::Reload:
                reload();
                return false;
            case ChangedOnDiskAnswer::Cancel:
                return false;
            }
        }
    }
    if (helixor::seqio::isReadOnly(target) && !askSaveReadOnly(this, name))
        return false;
    const bool gzip = ownFile ? document_.compressed
                              : path.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive);
    return writeText(path, gzip,
                     same ? document_.encoding : helixor::seqio::TextEncoding::Utf8,
                     same ? document_.lead : std::string());
}

bool MainForm::writeText(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                         const std::string& lead)
{
    try {
        if (!saveStreamed(path, gzip, encoding, lead))
            return false; // cancelled: the file as it was
    } catch (const helixor::seqio::UnwritableText& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const UnwritableText& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Save Error"), QStringLiteral("Not enough memory to save ") +
                                                      displayName(path) + QLatin1Char('.'));
        return false;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    DocumentFile saved;
    saved.path = toPath(path);
    saved.identity = helixor::seqio::identityOf(saved.path);
    saved.compressed = gzip;
    saved.encoding = encoding;
    saved.layout = document_.layout;
    saved.lead = lead;
    setFile(path, std::move(saved));
    return true;
}

// The edited record written into its place in the file of several it came from.
bool MainForm::putRecordBack(const QString& path)
{
    const std::filesystem::path target = toPath(path);
    const QString name = displayName(path);
    const std::optional<helixor::seqio::FileIdentity> now = helixor::seqio::identityOf(target);
    if (!now || !document_.identity || *now != *document_.identity) {
        showMessage(QStringLiteral("Save"),
                    printableName(name) +
                        QStringLiteral(" has changed on disk since the record was opened, so its "
                                       "place there is no longer known. Save the text under "
                                       "another name, or open the file again."));
        mSaveAsClick();
        return !isWindowModified();
    }
    if (helixor::seqio::isReadOnly(target) && !askSaveReadOnly(this, name))
        return false;
    try {
        const std::string bytes = fileBytesOf(mlSequence->text(), document_.layout);
        helixor::seqio::replaceContentRange(target, *document_.extent, bytes, *document_.identity);
        document_.extent->length = bytes.size();
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const UnwritableText& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Save Error"), QStringLiteral("Not enough memory to save ") +
                                                      name + QLatin1Char('.'));
        return false;
    }
    document_.identity = helixor::seqio::identityOf(target);
    setWindowModified(false);
    return true;
}

// The file read again from disk in place of the text, as the user asked.
void MainForm::reload()
{
    const QString path = filePath_;
    const bool modified = isWindowModified();
    setWindowModified(false);
    if (!openFile(path))
        setWindowModified(modified);
}

void MainForm::setFile(const QString& path, DocumentFile document)
{
    filePath_ = path;
    document_ = std::move(document);
    suggestedName_.clear();
    setWindowModified(false);
    updateCaption();
}

void MainForm::updateCaption()
{
    if (filePath_.isEmpty()) {
        setWindowTitle(QStringLiteral("Helixor"));
        return;
    }
    // "[*]" is where Qt puts the platform's mark for unsaved changes; a name holding those
    // three characters itself has them doubled, which Qt shows once.
    QString name = printableName(displayName(filePath_));
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] \u2013 Helixor"));
}

bool MainForm::maybeSave()
{
    if (filePath_.isEmpty() || !isWindowModified())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Helixor"),
                    QStringLiteral("The text of %1 has changed.\n\nSave the changes?")
                        .arg(printableName(displayName(filePath_))),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("SaveQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        mSaveClick();
        return !isWindowModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened after the drop has ended, so the source program is not kept waiting while the
    // file is read or its list of records is open.
    QMetaObject::invokeMethod(
        this, [this, file] { openFile(file); }, Qt::QueuedConnection);
}

void MainForm::mExitClick()
{
    close();
}

void MainForm::mEditClick()
{
    mUndo->setEnabled(mlSequence->canUndo());
    updateEditActions();
}

void MainForm::mUndoClick()
{
    mlSequence->undo();
}

void MainForm::btCopyClick()
{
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
    const std::ptrdiff_t length = mlSequence->textLength();
    if (length > 0) {
        mlSequence->setSelStart(0);
        mlSequence->setSelLength(length);
    }
}

void MainForm::mAboutClick()
{
    InfoBox box(this);
    box.exec();
}
