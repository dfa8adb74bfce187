// The main window with files: Open, Save, Save As, the question before a changed file's text is
// left, dropped files, a file on the command line, and the status bar.

#include "app/commandline.h"
#include "app/documenttext.h"
#include "app/mainform.h"
#include "app/recordpicker.h"
#include "controls/sequenceeditor.h"
#include "seqio/sequencefile.h"
#include "tests/support/modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Reads a whole file. A file that cannot be opened gives an empty array, so an absent file looks
// the same as an empty one and a comparison with expected bytes simply fails.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Builds the std::filesystem path from the UTF-16 form of the name so non-ASCII names survive,
// then hands the bytes to seqio's writeFileAtomically, compressed when gzip is set.
void writeFile(const QString& path, const std::string& bytes, bool gzip = false)
{
    helixor::seqio::writeFileAtomically(std::filesystem::path(path.toStdU16String()), bytes, gzip);
}

} // namespace

// Each slot gets a new MainForm from init and loses it in cleanup, but the temporary folder lives
// as long as the test object, so a file written by one slot is still there for the next unless
// that slot removes it.
class MainFilesTest : public QObject {
    Q_OBJECT

private:
    // Owned here so cleanup can destroy the window between slots; slots that need a second window,
    // such as the command-line one, build their own on the stack.
    std::unique_ptr<MainForm> form;
    QTemporaryDir folder;
    SequenceEditor* editor() const { return form->mlSequence; }
    QString text() const { return editor()->plainText(); }
    // Names a file inside the shared temporary folder; nothing is created until a slot writes it.
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // A dialog that just closed may have left no window active; shortcuts need one.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key, modifiers);
    }
    // The three status-bar labels in display order (base position, selection size, G/C share), so
    // one QCOMPARE checks them all.
    QStringList status() const
    {
        return {form->lBasePosition->text(), form->lSelectedBases->text(), form->lGC->text()};
    }

private slots:
    // The arguments hold only a program name, so the window starts empty, with no file and no
    // clipboard paste; waiting for activation lets the first shortcut arrive.
    void init()
    {
        QVERIFY(folder.isValid());
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // main turns off quitting on the last window, so destroying the window here does not end the
    // application.
    void cleanup() { form.reset(); }

    // The client area keeps its designed size above the status bar.
    void statusBarUnderTheClientArea()
    {
        // QRect::bottom is top plus height minus one, so a status bar whose top is one more than
        // that sits directly under the client area, with no gap and no overlap.
        QCOMPARE(form->centralWidget()->size(), QSize(589, 447));
        QVERIFY(form->StatusBar->isVisible());
        QCOMPARE(form->StatusBar->geometry().top(), form->centralWidget()->geometry().bottom() + 1);
    }

    void openTheSecondRecordOfAGzipFile()
    {
        const QString file = path("two.fa.gz");
        // The first record has 4 + 2 = 6 bases and the second 6 + 6 + 2 = 14, the figures the
        // picker's third column is expected to show.
        writeFile(file, ">first one\nACGT\nAC\n>second the other\nGGCCAA\nTTGGCC\nAC\n", true);
        // Before anything is open the title is the bare program name.
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));

        QStringList listed;
        // The first scripted modal is answered with the gzip file's name; the second must be the
        // record picker, whose id, description and length columns are read row by row into listed
        // before a choice is made.
        ModalScript script({choose(file), [&](QWidget* modal) {
                                auto* picker = qobject_cast<RecordPicker*>(modal);
                                QVERIFY(picker != nullptr);
                                QAbstractItemModel* model = picker->list()->model();
                                for (int row = 0; row < model->rowCount(); ++row)
                                    for (int column = 0; column < 3; ++column)
                                        listed << model->index(row, column).data().toString();
                                // The picker starts on the first record; Down then Return chooses
                                // the second.
                                QCOMPARE(picker->list()->currentIndex().row(), 0);
                                QTest::keyClick(picker->list(), Qt::Key_Down);
                                QTest::keyClick(picker->list(), Qt::Key_Return);
                            }});
        press(Qt::Key_O);
        QCOMPARE(script.seen(), 2);
        QCOMPARE(listed, (QStringList{QStringLiteral("first"), QStringLiteral("one"),
                                      QStringLiteral("6"), QStringLiteral("second"),
                                      QStringLiteral("the other"), QStringLiteral("14")}));
        // Only the chosen record reaches the editor, with CR LF breaks, the file's own line
        // lengths and no break after the last line.
        QCOMPARE(text(), QStringLiteral(">second the other\r\nGGCCAA\r\nTTGGCC\r\nAC"));
        // [*] is Qt's place-holder for the modified mark; it stays in the title even while, as
        // just after opening, the window is unmodified.
        QCOMPARE(form->windowTitle(), QStringLiteral("two.fa.gz[*] \u2013 Helixor"));
        QVERIFY(!form->isWindowModified());

        // A record of several would overwrite the others on Save: Save asks for a new name.
        const QString single = path("second.fa");
        // Plain Save must show a save dialog here because the file held more than one record; the
        // new file holds only the chosen record, with LF breaks and a final newline, and becomes
        // the window's file.
        ModalScript saveAs({choose(single)});
        press(Qt::Key_S);
        QCOMPARE(saveAs.seen(), 1);
        QCOMPARE(fileBytes(single), QByteArray(">second the other\nGGCCAA\nTTGGCC\nAC\n"));
        QCOMPARE(form->filePath(), single);
    }

    // Save writes the text over its file, and opening it again gives the same text.
    void saveAndReopen_data()
    {
        // The .gz suffix decides both how the input is written and what compression the saved file
        // must keep.
        QTest::addColumn<QString>("name");
        QTest::newRow("FASTA") << QStringLiteral("one.fa");
        QTest::newRow("gzip") << QStringLiteral("one.fasta.gz");
    }
    void saveAndReopen()
    {
        QFETCH(QString, name);
        const QString file = folder.filePath(name);
        writeFile(file, ">s1 desc\nAAAA\nCCCC\nGG\n", name.endsWith(QStringLiteral(".gz")));
        QVERIFY(form->openFile(file));
        QCOMPARE(text(), QStringLiteral(">s1 desc\r\nAAAA\r\nCCCC\r\nGG"));

        // With the caret at the end of the text, the typed TT lengthens the last line from GG to
        // GGTT.
        editor()->setSelStart(text().size());
        QTest::keyClicks(editor(), QStringLiteral("TT"));
        QVERIFY(form->isWindowModified());
        const QString edited = text();
        press(Qt::Key_S);
        QVERIFY(!form->isWindowModified());

        // Read back through seqio only to check that Save kept the compression; the text is
        // checked by opening the file again.
        const helixor::seqio::SequenceFileContents back =
            helixor::seqio::readSequenceFile(std::filesystem::path(file.toStdU16String()));
        QCOMPARE(back.compressed, name.endsWith(QStringLiteral(".gz")));
        // New clears the editor without a question, since the window is unmodified after the Save.
        form->mNewClick();
        QCOMPARE(text(), QString());
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));
        QVERIFY(form->openFile(file));
        QCOMPARE(text(), edited);
    }

    // A text typed without a file asks for a name; the name then stays for the next Save.
    void saveAsksForANameOnce()
    {
        QTest::keyClicks(editor(), QStringLiteral("acgt"));
        const QString file = path("typed"); // the dialog adds .fa
        ModalScript script({choose(file)});
        press(Qt::Key_S);
        QCOMPARE(script.seen(), 1);
        // The file gets a newline after the last line although the editor text has none.
        QCOMPARE(fileBytes(path("typed.fa")), QByteArray("acgt\n"));
        QCOMPARE(form->windowTitle(), QStringLiteral("typed.fa[*] \u2013 Helixor"));

        // The window now has a file, so this Save writes to it at once.
        QTest::keyClicks(editor(), QStringLiteral("n"));
        press(Qt::Key_S); // no dialog this time
        QCOMPARE(fileBytes(path("typed.fa")), QByteArray("acgtn\n"));
    }

    void failingSaveKeepsTheOldFile()
    {
        const QString file = path("kept.fa");
        writeFile(file, ">kept\nACGT\n");
        QVERIFY(form->openFile(file));

        // Where no file can be made (the folder is a file; this fails for root too), the
        // message says why and the text stays as it is, still to be saved.
        QTest::keyClicks(editor(), QStringLiteral("G"));
        QString message;
        {
            // kept.fa is a plain file, so nothing can be made below it; Save As gets that name
            // from the first scripted modal and the error message that follows is captured. The
            // inner block ends the script before the checks.
            ModalScript script({choose(path("kept.fa/inside.fa")), acknowledge(&message)});
            press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(script.seen(), 2);
        }
        QVERIFY2(message.contains(QStringLiteral("inside.fa")), qPrintable(message));
        QVERIFY(form->isWindowModified());
        // A failed Save As leaves the window's file where it was.
        QCOMPARE(form->filePath(), file);

#ifdef Q_OS_UNIX
        // A write that fails half-way (a file-size limit stands in for a full disk) leaves the
        // old file whole.
        editor()->setText(u">kept\r\n" + std::u16string(200000, u'A'));
        // The current limits are kept so they can be put back after the failing Save.
        struct rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // A soft limit of 65536 bytes is far below the more than 200000 bytes of text, so the
        // write stops part-way.
        small.rlim_cur = 65536;
        // Listed before the limit is set, so any file the failed Save leaves behind shows up in
        // the later comparison.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        {
            ModalScript script({acknowledge(&message)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        // Puts the old limit back so later writes in this run are not cut short.
        setrlimit(RLIMIT_FSIZE, &saved);
        // The file still has its opening bytes; the G typed earlier was never saved.
        QCOMPARE(fileBytes(file), QByteArray(">kept\nACGT\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before); // no temporary file left
        QVERIFY(form->isWindowModified());
#endif
    }

    void openErrorsLeaveTheEditor_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("saying");
        // The explicit size keeps the bytes after the embedded zero byte, which a plain C string
        // would cut off.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\x00\x00\xff\xfe",
                                              11)
                                << QStringLiteral("missing.fa is not a text file");
        // The size 12 counts the ten printable characters and the two escaped bytes.
        QTest::newRow("bzip2") << QByteArray("BZh91AY&SY\x01\x02", 12) << QStringLiteral("bzip2");
        // Empty content means no file is written, so the open meets an absent file and the message
        // only has to name it.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("missing.fa");
    }
    void openErrorsLeaveTheEditor()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, saying);
        const QString file = path("missing.fa");
        // Only rows with content create the file.
        if (!content.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        // Text set straight into the editor, with no file behind it, must survive each failed open
        // untouched.
        editor()->setPlainText(QStringLiteral("ACGT"));
        QString message;
        ModalScript script({acknowledge(&message)});
        // openFile reports the failure by returning false, after exactly one message box.
        QVERIFY(!form->openFile(file));
        QCOMPARE(script.seen(), 1);
        QVERIFY2(message.contains(saying), qPrintable(message));
        QCOMPARE(text(), QStringLiteral("ACGT"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));
        // The folder is shared across rows, so the file is removed before the next row, above all
        // the one with no content.
        QFile::remove(file);
    }

    // Exit asks only when the text of a file has changed; Cancel keeps the window.
    void exitAsksOnlyForAChangedFile()
    {
        const QString file = path("exit.fa");
        writeFile(file, ">e\nAC\n");
        QVERIFY(form->openFile(file));
        {
            // The Cancel answer only catches a question that should not come: with the file
            // unchanged, Exit hides the window without asking.
            ModalScript none({answer(QMessageBox::Cancel)});
            form->mExit->trigger();
            QVERIFY(!form->isVisible());
            QCOMPARE(none.seen(), 0);
        }

        // Shown again, the window still holds the file; the G goes in front of the header.
        form->show();
        QTest::keyClicks(editor(), QStringLiteral("G"));
        QString question;
        {
            // The question's text is captured so it can be checked for the file name.
            ModalScript script({answer(QMessageBox::Cancel, &question)});
            form->mExit->trigger();
            QCOMPARE(script.seen(), 1);
        }
        QVERIFY(question.contains(QStringLiteral("exit.fa")));
        QVERIFY(form->isVisible());
        {
            ModalScript script({answer(QMessageBox::Discard)});
            form->close(); // the close box asks the same
            QCOMPARE(script.seen(), 1);
        }
        QVERIFY(!form->isVisible());
        // Discard closed the window without writing; the file keeps its old bytes.
        QCOMPARE(fileBytes(file), QByteArray(">e\nAC\n"));

        // Save in the question writes the file and closes.
        form->show();
        // The window was only hidden, so it still holds the discarded G with the caret after it; T
        // lands after G and the text becomes GT>e.
        QTest::keyClicks(editor(), QStringLiteral("T"));
        {
            ModalScript script({answer(QMessageBox::Save)});
            form->mExit->trigger();
        }
        QVERIFY(!form->isVisible());
        // The editor's CR LF breaks are written as LF.
        QCOMPARE(fileBytes(file), QByteArray("GT>e\nAC\n"));
    }

    // Opening another file over a changed one asks first; Cancel keeps everything.
    void openAsksBeforeLeavingAChangedFile()
    {
        writeFile(path("a.fa"), ">a\nAA\n");
        writeFile(path("b.fa"), ">b\nCC\n");
        QVERIFY(form->openFile(path("a.fa")));
        QTest::keyClicks(editor(), QStringLiteral("G"));
        {
            ModalScript script({answer(QMessageBox::Cancel)});
            // Cancel makes openFile return false and leaves text and file as they were.
            QVERIFY(!form->openFile(path("b.fa")));
        }
        QCOMPARE(text(), QStringLiteral("G>a\r\nAA"));
        QCOMPARE(form->filePath(), path("a.fa"));
        {
            ModalScript script({answer(QMessageBox::Discard)});
            // Discard lets b.fa replace the changed text of a.fa, which is not written.
            QVERIFY(form->openFile(path("b.fa")));
        }
        QCOMPARE(text(), QStringLiteral(">b\r\nCC"));
        QVERIFY(!form->isWindowModified());

        // Clear (and New) leave a changed file's text only after the same question.
        QTest::keyClicks(editor(), QStringLiteral("T"));
        {
            ModalScript script({answer(QMessageBox::Cancel)});
            // The Clear button asks the same question as Open.
            QTest::mouseClick(form->btClear, Qt::LeftButton);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(text(), QStringLiteral("T>b\r\nCC"));
        {
            ModalScript script({answer(QMessageBox::Discard)});
            QTest::mouseClick(form->btClear, Qt::LeftButton);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(text(), QString());
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));
        // b.fa is untouched although its changed text was cleared.
        QCOMPARE(fileBytes(path("b.fa")), QByteArray(">b\nCC\n"));
    }

    void droppedFile()
    {
        const QString file = path("dropped.fastq");
        // One FASTQ read: header, bases, plus line and qualities.
        writeFile(file, "@r1 read\nACGTT\n+\nIIIII\n");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        // Into the editor, from where the drag goes up to the window.
        QWidget* target = editor()->viewport();
        const QPoint at(40, 40);
        // The drag-enter must be accepted before a drop is offered; sendEvent delivers each event
        // at once, so the accepted flag can be read right after.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        // QTRY_COMPARE polls, since the file may load after the drop event returns; only the
        // header, with > in place of @, and the bases appear.
        QTRY_COMPARE(text(), QStringLiteral(">r1 read\r\nACGTT"));
        QCOMPARE(form->windowTitle(), QStringLiteral("dropped.fastq[*] \u2013 Helixor"));

        // A web address is not taken.
        QMimeData web;
        // This drag-enter, with a remote address, goes to the window itself and must be refused.
        web.setUrls({QUrl(QStringLiteral("https://example.org/x.fa"))});
        QDragEnterEvent remote(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &remote);
        QVERIFY(!remote.isAccepted());
    }

    void fileOnTheCommandLine()
    {
        const QString file = path("start.fa");
        writeFile(file, ">start\nGATTACA\n");
        // A second window with the file as its only argument; QTRY waits for the text to appear
        // once it is shown.
        MainForm started(QStringList{QStringLiteral("helixor"), file});
        started.show();
        QTRY_COMPARE(started.mlSequence->plainText(), QStringLiteral(">start\r\nGATTACA"));
        QCOMPARE(started.filePath(), file);
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("file");
        const QString p = QStringLiteral("helixor");
        // Actions are held as int so a QTest data column can carry them.
        const int run = int(CommandLine::Action::Run);
        QTest::newRow("nothing") << QStringList{p} << run << false << QString();
        QTest::newRow("file") << QStringList{p, QStringLiteral("a.fa")} << run << false
                              << QStringLiteral("a.fa");
        // -cb takes precedence over a file name: the clipboard is to be pasted and no file is
        // kept.
        QTest::newRow("-cb wins") << QStringList{p, QStringLiteral("-cb"), QStringLiteral("a.fa")}
                                  << run << true << QString();
        // Qt's own options are passed over, -platform together with its value xcb, so a.fa is
        // still taken as the file.
        QTest::newRow("Qt's options passed over")
            << QStringList{p, QStringLiteral("-platform"), QStringLiteral("xcb"),
                           QStringLiteral("-reverse"), QStringLiteral("a.fa")}
            << run << false << QStringLiteral("a.fa");
        // -CB does not match -cb: it is unknown, asks for usage, and no file is kept.
        QTest::newRow("unknown option")
            << QStringList{p, QStringLiteral("-CB"), QStringLiteral("a.fa")}
            << int(CommandLine::Action::Usage) << false << QString();
        // A name starting with a dash is read as an option unless it follows --.
        QTest::newRow("a file name like an option")
            << QStringList{p, QStringLiteral("-x.fa")} << int(CommandLine::Action::Usage) << false
            << QString();
        QTest::newRow("after --") << QStringList{p, QStringLiteral("--"), QStringLiteral("-x.fa")}
                                  << run << false << QStringLiteral("-x.fa");
        // --help wins even after a file name, which is still recorded.
        QTest::newRow("--help") << QStringList{p, QStringLiteral("a.fa"), QStringLiteral("--help")}
                                << int(CommandLine::Action::Help) << false
                                << QStringLiteral("a.fa");
        QTest::newRow("--version") << QStringList{p, QStringLiteral("--version")}
                                   << int(CommandLine::Action::Version) << false << QString();
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(bool, paste);
        QFETCH(QString, file);
        // The parser is called directly; no window is built.
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.pasteClipboard, paste);
        QCOMPARE(line.file, file);
    }

    // --help and --version answer on standard output and end at once, without a display.
    void helpAndVersion()
    {
        // The program is expected next to the test executable.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/helixor");
        QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // With DISPLAY removed and QT_QPA_PLATFORM set to none, the run shows that answering
            // these options needs no display.
            environment.remove(QStringLiteral("DISPLAY"));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
            process.setProcessEnvironment(environment);
            process.start(program, {option});
            // The process has up to 20 seconds to end by itself, and must end normally with exit
            // code 0.
            QVERIFY(process.waitForFinished(20000));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 0);
            const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
            QVERIFY2(out.startsWith(option == QLatin1String("--help")
                                        ? QStringLiteral("Usage: helixor")
                                        : QStringLiteral("helixor ")),
                     qPrintable(out));
        }
    }

    // The program runs with the heap asking for huge pages: it starts itself again once with
    // the C library's setting, as the same process; a choice of the user's own stands.
    void runsWithTheHugePageHeap_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("restarted");
        // With no setting of its own the program must start again with glibc.malloc.hugetlb=1 and
        // mark that with HELIXOR_HUGE_PAGE_HEAP=1; with the user's glibc.malloc.hugetlb=0 it keeps
        // that value and does not start again.
        QTest::newRow("none") << QString() << QStringLiteral("glibc.malloc.hugetlb=1") << true;
        QTest::newRow("the user's choice") << QStringLiteral("glibc.malloc.hugetlb=0")
                                           << QStringLiteral("glibc.malloc.hugetlb=0") << false;
    }
    void runsWithTheHugePageHeap()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("only the GNU C library has the setting; the sanitizer brings its own allocator");
#endif
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QFETCH(bool, restarted);
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/helixor");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Both variables are removed first, so nothing inherited from the test's own environment
        // decides the outcome.
        environment.remove(QStringLiteral("HELIXOR_HUGE_PAGE_HEAP"));
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (!given.isEmpty())
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), given);
        process.setProcessEnvironment(environment);
        process.start(program, {});
        QVERIFY(process.waitForStarted(20000));
        // On Linux this file holds the environment the running program was started with,
        // NUL-separated; a restart as the same process changes it while the process id stays.
        const QString environFile = QStringLiteral("/proc/%1/environ").arg(process.processId());
        QString seen;
        // Read once the program has started again, or after a second when it is not to.
        for (int i = 0; i < (restarted ? 200 : 20) &&
                        !seen.contains(QLatin1String("HELIXOR_HUGE_PAGE_HEAP=1"));
             ++i) {
            // Each pass waits 50 ms, so the loop allows 200 × 50 ms = 10 s when a restart is
            // expected and 20 × 50 ms = 1 s when not, ending early once the marker appears.
            QTest::qWait(50);
            QFile file(environFile);
            if (file.open(QIODevice::ReadOnly))
                seen = QString::fromLocal8Bit(file.readAll()).replace(QChar(0), QChar(u'\n'));
        }
        // The program does not end by itself, so it is killed once its environment has been read.
        process.kill();
        process.waitForFinished(20000);
        const QStringList lines = seen.split(QChar(u'\n'));
        QVERIFY2(!seen.isEmpty(), qPrintable(environFile));
        // The marker must be there exactly when a restart is expected.
        QCOMPARE(lines.contains(QStringLiteral("HELIXOR_HUGE_PAGE_HEAP=1")), restarted);
        QVERIFY2(lines.contains(QStringLiteral("GLIBC_TUNABLES=") + expected), qPrintable(seen));
    }

    // The three figures follow caret moves, selections, typing and commands.
    void statusBarFollowsTheCaret()
    {
        // With an empty editor the position is Base 1, nothing is selected and G/C shows a dash.
        QCOMPARE(status(), (QStringList{QStringLiteral("Base 1"), QStringLiteral("Selected 0"),
                                        QStringLiteral("G/C \u2013")}));
        editor()->setPlainText(QStringLiteral(">h\r\nAAGC\r\nGT"));
        // The header is left out of the figures: in the body AAGCGT three of six bases are G or C,
        // 50 %.
        QCOMPARE(status(), (QStringList{QStringLiteral("Base 1"), QStringLiteral("Selected 0"),
                                        QStringLiteral("G/C 50 %")}));
        // Offset 12 is the end of the text (4 for the header line and its break, 4 bases, 2 for
        // the break, 2 bases), after the sixth base, so the figure names the next base: 7.
        editor()->setSelStart(12);
        QCOMPARE(status().at(0), QStringLiteral("Base 7"));
        QTest::keyClick(editor(), Qt::Key_Left);
        QTest::keyClick(editor(), Qt::Key_Left);
        // Two steps left put the caret at offset 10, before the G of the last line: base 5.
        QCOMPARE(status().at(0), QStringLiteral("Base 5"));
        QTest::keyClick(editor(), Qt::Key_Left); // over the line break: no base
        QCOMPARE(status().at(0), QStringLiteral("Base 5"));
        // Three Shift+Left from offset 8 select offsets 5 to 7; the caret at 5 stands before the
        // second base, and two of the three selected bases give G/C 66,667 % with a comma.
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        // Selected: A, G, C (the caret went back over C, G and A).
        QCOMPARE(status(), (QStringList{QStringLiteral("Base 2"), QStringLiteral("Selected 3"),
                                        QStringLiteral("G/C 66,667 %")}));
        // Typing replaces the selection: the body becomes A c G T, the lower-case c counts, 2 of 4
        // give 50 %, and the caret after it stands before base 3.
        QTest::keyClicks(editor(), QStringLiteral("c"));
        QCOMPARE(status(), (QStringList{QStringLiteral("Base 3"), QStringLiteral("Selected 0"),
                                        QStringLiteral("G/C 50 %")}));
        QCOMPARE(text(), QStringLiteral(">h\r\nAc\r\nGT"));
        // The reverse complement of the body AcGT is ACgT: each letter keeps its case and both
        // lines keep two letters.
        press(Qt::Key_R); // Reverse Complement: caret to the start, G/C of the new body
        QCOMPARE(text(), QStringLiteral(">h\r\nAC\r\ngT"));
        QCOMPARE(status(), (QStringList{QStringLiteral("Base 1"), QStringLiteral("Selected 0"),
                                        QStringLiteral("G/C 50 %")}));
    }

    void documentText()
    {
        // A UTF-8 id and seven bases cut at three per line give ACG, TAC and G under the header,
        // joined by CR LF with no break at the end.
        helixor::seqio::FileRecord record;
        record.hasHeader = true;
        record.id = "id\xc3\xa9";
        record.sequence = "ACGTACG";
        record.lineLength = 3;
        QCOMPARE(QString::fromStdU16String(editorTextOf(record)),
                 QStringLiteral(">id\u00e9\r\nACG\r\nTAC\r\nG"));
        // Without a header and with line length 0 the bases stay on one line.
        record.hasHeader = false;
        record.lineLength = 0;
        QCOMPARE(QString::fromStdU16String(editorTextOf(record)), QStringLiteral("ACGTACG"));

        // CR LF, a lone CR and a lone LF each become one LF, the text is written as UTF-8 (the
        // surrogate pair gives four bytes), and a newline is added after the last line.
        QCOMPARE(fileBytesOf(u">h\r\nA\rC\nG\u00e9\U0001F600"),
                 std::string(">h\nA\nC\nG\xc3\xa9\xf0\x9f\x98\x80\n"));
        // A text already ending in a break gets no second one; an empty text stays empty.
        QCOMPARE(fileBytesOf(u"AC\r\n"), std::string("AC\n"));
        QCOMPARE(fileBytesOf(u""), std::string());
        // A lone high surrogate cannot be encoded, so fileBytesOf throws UnwritableText.
        QVERIFY_THROWS_EXCEPTION(UnwritableText,
                                 fileBytesOf(std::u16string(u"AC") + char16_t(0xD800) + u"G"));
    }
};

int main(int argc, char** argv)
{
    // The G/C figure uses the decimal separator of the regional settings: make it a comma.
    qputenv("LC_ALL", "de_DE.UTF-8");
    // LC_ALL is set before QApplication is built, so the locale is read with the comma already in
    // place.
    QApplication app(argc, argv);
    // The tests close the main window and show it again; the program would end there.
    QApplication::setQuitOnLastWindowClosed(false);
    MainFilesTest test;
    // qExec runs the private slots in order, each between init and cleanup, with every _data slot
    // supplying the rows of its test.
    return QTest::qExec(&test, argc, argv);
}

#include "mainfiles_test.moc"
