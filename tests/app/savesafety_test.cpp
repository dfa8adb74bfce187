// Open and Save through the main window with the files a user owns: links, read-only files,
// files changed on disk, owners, hard links, a record put back into its file of several, special
// files, UTF-16 text and a ragged FASTA file that keeps its lines.

#include "app/mainform.h"
#include "app/recordpicker.h"
#include "controls/sequenceeditor.h"
#include "seqio/bytesource.h"
#include "seqio/sequencefile.h"
#include "tests/support/modalscript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds the path from UTF-16, so the name does not go through a narrow encoding on its way in.
fs::path toPath(const QString& path)
{
    return fs::path(path.toStdU16String());
}

// Truncates so the bytes replace the whole file; a failed QVERIFY returns only from this helper,
// and the caller goes on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An unopenable file gives an empty array, which then fails any comparison with real content.
QByteArray rawBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The content of a file, decompressed.
QByteArray contentOf(const QString& path)
{
    // Reads through ByteSource in 4096-byte blocks until a read returns 0, so a gzip file compares
    // by its uncompressed bytes.
    helixor::seqio::ByteSource source(path.toStdString());
    QByteArray all;
    char block[4096];
    while (const std::size_t n = source.read(block, sizeof block))
        all.append(block, static_cast<qsizetype>(n));
    return all;
}

// The struct starts zeroed, so a failed stat gives zero fields instead of garbage.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The byte-order mark is FF FE for little endian and FE FF for big. Each UTF-16 unit is split into
// two bytes: U+00E9 gives E9 00 little endian and 00 E9 big endian.
QByteArray utf16(const QString& text, bool little)
{
    QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

// Picks the record in the given row of the record picker.
std::function<void(QWidget*)> pickRecord(int row)
{
    // Presses Down `row` times from the list's current row, then Return on the list picks that
    // record, unlike Return in the search box.
    return [row](QWidget* modal) {
        auto* picker = qobject_cast<RecordPicker*>(modal);
        QVERIFY(picker != nullptr);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(picker->list(), Qt::Key_Down);
        QTest::keyClick(picker->list(), Qt::Key_Return);
    };
}

// Checks the box's object name before answering, so an unexpected question fails the test; `text`,
// when given, receives the box's text through answer.
std::function<void(QWidget*)> expectBox(const char* name, QMessageBox::StandardButton button,
                                        QString* text = nullptr)
{
    return [name, button, text](QWidget* modal) {
        QCOMPARE(modal->objectName(), QLatin1String(name));
        answer(button, text)(modal);
    };
}

} // namespace

class SaveSafetyTest : public QObject {
    Q_OBJECT

private:
    // A fresh form is made in init and destroyed in cleanup, while the one temporary folder lasts
    // for the whole run, so data rows reuse file names.
    std::unique_ptr<MainForm> form;
    QTemporaryDir folder;
    SequenceEditor* editor() const { return form->mlSequence; }
    QString text() const { return editor()->plainText(); }
    QString path(const QString& name) const { return folder.filePath(name); }
    // The form is activated and waited for so the key reaches its shortcuts; the default modifier
    // makes press(Qt::Key_S) a Ctrl+S.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key, modifiers);
    }
    // Replaces the letter at `offset` of the editor's text by `letter`, as typing over a
    // selection does.
    void typeOver(qsizetype offset, QChar letter)
    {
        // Selecting one letter and typing replaces it, so the edit goes through the same path as
        // the user's keys.
        editor()->setSelStart(offset);
        editor()->setSelLength(1);
        QTest::keyClicks(editor(), QString(letter));
    }
    // The first letter of the sequence: just after the header line.
    qsizetype firstBase() const
    {
        const QString t = text();
        // The editor shows line breaks as CR LF, so ">t\r\nACGT" gives index 2 + 2 = 4, the 'A';
        // text without '>' gives 0, and a header with no line break gives -1 + 2 = 1.
        return t.startsWith(QLatin1Char('>')) ? t.indexOf(QStringLiteral("\r\n")) + 2 : 0;
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        // Only the program name is passed, so no file is open at the start of a test.
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    // Save writes the file the link names; the link stays a link.
    void saveThroughALink()
    {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("real")));
        writeRaw(path(QStringLiteral("real/target.fa")), ">t\nACGT\n");
        // The target is relative, so it is resolved against the link's own folder.
        QVERIFY(QFile::link(QStringLiteral("real/target.fa"), path(QStringLiteral("link.fa"))));
        QVERIFY(form->openFile(path(QStringLiteral("link.fa"))));
        typeOver(firstBase(), QLatin1Char('G'));
        // A script with no steps: a seen() of 0 proves that Save showed no dialog at all.
        ModalScript none({});
        press(Qt::Key_S);
        QCOMPARE(none.seen(), 0);
        QVERIFY(!form->isWindowModified());
        QVERIFY(QFileInfo(path(QStringLiteral("link.fa"))).isSymLink());
        QCOMPARE(rawBytes(path(QStringLiteral("real/target.fa"))), QByteArray(">t\nGCGT\n"));
    }

    void readOnlyFileAsksFirst()
    {
        const QString file = path(QStringLiteral("ro.fa"));
        writeRaw(file, ">ro\nACGT\n");
        // Read-only for owner, group and others alike.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        QVERIFY(form->openFile(file));
        typeOver(firstBase(), QLatin1Char('T'));
        QString question;
        {
            // Answering No leaves the file's bytes as they were and the window still modified.
            ModalScript script({expectBox("ReadOnlyQuestion", QMessageBox::No, &question)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(question, QStringLiteral("ro.fa is read-only. Save anyway?"));
        QCOMPARE(rawBytes(file), QByteArray(">ro\nACGT\n"));
        QVERIFY(form->isWindowModified());
        {
            ModalScript script({expectBox("ReadOnlyQuestion", QMessageBox::Yes)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(rawBytes(file), QByteArray(">ro\nTCGT\n"));
        // The forced save keeps the file's 0444 permission bits.
        QCOMPARE(statOf(file).st_mode & 07777, 0444u);
        QVERIFY(!form->isWindowModified());
    }

    // Nothing is asked for a file that has not changed; one another program wrote is
    // overwritten or reloaded only as the user says.
    void fileChangedOnDisk()
    {
        const QString file = path(QStringLiteral("shared.fa"));
        writeRaw(file, ">s\nACGT\n");
        QVERIFY(form->openFile(file));
        typeOver(firstBase(), QLatin1Char('C'));
        {
            ModalScript none({});
            press(Qt::Key_S);
            typeOver(firstBase(), QLatin1Char('G'));
            press(Qt::Key_S); // saved by us last: still not changed on disk
            QCOMPARE(none.seen(), 0);
        }
        QCOMPARE(rawBytes(file), QByteArray(">s\nGCGT\n"));

        // Stands in for another program by rewriting the file after our last save.
        writeRaw(file, ">s\nTTTTTT\n");
        typeOver(firstBase(), QLatin1Char('A'));
        {
            // Cancel writes nothing and keeps the unsaved edit.
            ModalScript script({expectBox("ChangedOnDiskQuestion", QMessageBox::Cancel)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(rawBytes(file), QByteArray(">s\nTTTTTT\n"));
        QVERIFY(form->isWindowModified());
        {
            // Reset reloads from disk: the edit is dropped and the editor shows the disk's text,
            // with CR LF breaks and no final break.
            ModalScript script({expectBox("ChangedOnDiskQuestion", QMessageBox::Reset)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(text(), QStringLiteral(">s\r\nTTTTTT"));
        QVERIFY(!form->isWindowModified());

        // Save overwrites the disk's "CC" with the editor's reloaded TTTTTT, whose first letter is
        // now G.
        writeRaw(file, ">s\nCC\n");
        typeOver(firstBase(), QLatin1Char('G'));
        {
            ModalScript script({expectBox("ChangedOnDiskQuestion", QMessageBox::Save)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 1);
        }
        QCOMPARE(rawBytes(file), QByteArray(">s\nGTTTTT\n"));
    }

    void ownerAndHardLinksKept()
    {
        const QString file = path(QStringLiteral("linked.fa"));
        writeRaw(file, ">h\nACGT\n");
        // A second hard link that shares the inode, so an edit is seen through both names only if
        // the same file is rewritten.
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(path(QStringLiteral("second.fa"))).constData()),
                 0);
        // Giving the file another owner needs the superuser, so that part runs only as root.
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 4321, 4322), 0);
        const ino_t inode = statOf(file).st_ino;
        QVERIFY(form->openFile(file));
        typeOver(firstBase(), QLatin1Char('T'));
        press(Qt::Key_S);
        QVERIFY(!form->isWindowModified());
        // The same inode and a link count of 2 show that Save rewrote the existing file and did
        // not put a new one in its place.
        QCOMPARE(statOf(file).st_ino, inode);
        QCOMPARE(statOf(file).st_nlink, nlink_t{2});
        QCOMPARE(rawBytes(path(QStringLiteral("second.fa"))), QByteArray(">h\nTCGT\n"));
        if (!root)
            QSKIP("keeping another user's ownership needs the superuser");
        // A file of its own, no other link: still its owner's after the save.
        const QString theirs = path(QStringLiteral("theirs.fa"));
        writeRaw(theirs, ">o\nAC\n");
        QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 4321, 4322), 0);
        QVERIFY(form->openFile(theirs));
        typeOver(firstBase(), QLatin1Char('G'));
        press(Qt::Key_S);
        QCOMPARE(rawBytes(theirs), QByteArray(">o\nGC\n"));
        QCOMPARE(statOf(theirs).st_uid, uid_t{4321});
        QCOMPARE(statOf(theirs).st_gid, gid_t{4322});
    }

    // A record of several saved under its file's own name goes back into its place.
    void recordPutBack_data()
    {
        // `row` picks one of the three records; the gzip row repeats the middle case on a
        // compressed file.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("first") << 0 << false;
        QTest::newRow("middle") << 1 << false;
        QTest::newRow("last") << 2 << false;
        QTest::newRow("middle of a gzip file") << 1 << true;
    }
    void recordPutBack()
    {
        QFETCH(int, row);
        QFETCH(bool, gzip);
        // Two spaces in a header, blank lines inside a record and no final line break test that
        // put-back keeps the neighbours byte for byte.
        const QByteArray records[] = {">one  first\nAAAA\nAA\n\n", ">two\nCCC\n\nC\n",
                                      ">three\nGGGG\nGG"};
        const QByteArray whole = records[0] + records[1] + records[2];
        const QString file = path(gzip ? QStringLiteral("several.fa.gz")
                                       : QStringLiteral("several.fa"));
        helixor::seqio::writeFileAtomically(toPath(file), whole.toStdString(), gzip);
        {
            // The picker appears while openFile runs, and the script picks the row.
            ModalScript script({pickRecord(row)});
            QVERIFY(form->openFile(file));
        }
        typeOver(firstBase(), QLatin1Char('t'));
        QString question;
        {
            // Save first shows a file chooser, answered with the file's own name, then asks about
            // putting the record back; Apply writes it into place.
            ModalScript script({choose(file), expectBox("PutBackQuestion", QMessageBox::Apply,
                                                        &question)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 2);
        }
        QVERIFY2(question.contains(QStringLiteral("holds 3 records")), qPrintable(question));
        QByteArray expected = whole;
        qsizetype at = 0;
        for (int i = 0; i < row; ++i)
            at += records[i].size();
        // For row 1, `at` is the 21 bytes of records[0], and ">two" ends at 4, so byte 21 + 5 =
        // 26, the first 'C', becomes 't'.
        expected[at + records[row].indexOf('\n') + 1] = 't';
        QCOMPARE(contentOf(file), expected);
        // The file stays compressed exactly when it was compressed before.
        QCOMPARE(helixor::seqio::ByteSource(file.toStdString()).compressed(), gzip);
        QVERIFY(!form->isWindowModified());

        // The other answer asks for another name and leaves the file of several as it is.
        typeOver(firstBase() + 1, QLatin1Char('g'));
        const QString single =
            path(QStringLiteral("single %1.fa").arg(QLatin1String(QTest::currentDataTag())));
        {
            // Retry asks for another name, and a second chooser gives the new file's path.
            ModalScript script({choose(file), expectBox("PutBackQuestion", QMessageBox::Retry),
                                choose(single)});
            press(Qt::Key_S);
            QCOMPARE(script.seen(), 3);
        }
        QCOMPARE(contentOf(file), expected);
        // The new file starts with the picked record's header line, and the window now works on
        // the new path.
        QVERIFY(rawBytes(single).startsWith(records[row].left(records[row].indexOf('\n'))));
        QCOMPARE(form->filePath(), single);
    }

    // Named pipes and devices are answered at once, and the window goes on as it was.
    void specialFilesAreRefused()
    {
        const QString fifo = path(QStringLiteral("pipe.fa"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Should Open ever wait for a writer, this one ends the wait after a while, and the
        // pipe is then read as an empty file, which the test tells apart.
        std::atomic<bool> done{false};
        // Polls `done` every 50 ms up to 100 times, about 5 s in all; opening and closing the
        // write end then releases a reader blocked in open.
        std::thread unblock([&] {
            for (int i = 0; i < 100 && !done; ++i)
                ::usleep(50000);
            if (!done) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        });
        // Text put in beforehand, so the test can show that a refused open leaves it alone.
        editor()->setPlainText(QStringLiteral("ACGT"));
        const struct {
            QString file;
            QString saying;
        } cases[] = {{fifo, QStringLiteral("pipe.fa is a named pipe (FIFO), not a file")},
                     {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero is a device")}};
        for (const auto& c : cases) {
            QString message;
            ModalScript script({acknowledge(&message)});
            // Each refusal returns false after exactly one message box.
            QVERIFY(!form->openFile(c.file));
            QCOMPARE(script.seen(), 1);
            QVERIFY2(message.contains(c.saying), qPrintable(message));
        }
        // Set before join, so the thread stops within one 50 ms wait.
        done = true;
        unblock.join();
        // The editor still takes input: typing at offset 4 appends to "ACGT".
        editor()->setSelStart(4);
        QTest::keyClicks(editor(), QStringLiteral("T"));
        QCOMPARE(text(), QStringLiteral("ACGTT"));
        // The plain title shows that no refused file name was taken up.
        QCOMPARE(form->windowTitle(), QStringLiteral("Helixor"));
    }

    void textPastTheLimitLeavesTheEditor()
    {
        const QString file = path(QStringLiteral("big.fa"));
        // The 5000 bases put the file well over the 1000 set as the read limit below.
        writeRaw(file, ">big\n" + QByteArray(5000, 'A') + "\n");
        form->setReadLimit(1000);
        editor()->setPlainText(QStringLiteral("ACGT"));
        QString message;
        ModalScript script({acknowledge(&message)});
        QVERIFY(!form->openFile(file));
        QVERIFY2(message.contains(QStringLiteral("big.fa is too large to open")), qPrintable(message));
        // The editor keeps the text it had before the refused open.
        QCOMPARE(text(), QStringLiteral("ACGT"));
    }

    void utf16WithAByteOrderMark_data()
    {
        QTest::addColumn<bool>("little");
        QTest::newRow("little endian") << true;
        QTest::newRow("big endian") << false;
    }
    void utf16WithAByteOrderMark()
    {
        QFETCH(bool, little);
        const QString file = path(QStringLiteral("notepad.fa"));
        // The editor shows the text without its final line break, yet Save writes back the
        // byte-order mark, the byte order and the trailing CR LF.
        writeRaw(file, utf16(QStringLiteral(">w \u00e9t\u00e9\r\nACGT\r\nAC\r\n"), little));
        QVERIFY(form->openFile(file));
        QCOMPARE(text(), QStringLiteral(">w \u00e9t\u00e9\r\nACGT\r\nAC"));
        typeOver(firstBase(), QLatin1Char('G'));
        press(Qt::Key_S);
        QCOMPARE(rawBytes(file), utf16(QStringLiteral(">w \u00e9t\u00e9\r\nGCGT\r\nAC\r\n"), little));
    }

    // A record's own lines are kept, so Save after a one-letter edit changes that letter only.
    void fileKeepsItsLayout_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("ragged with blank lines")
            << QByteArray(">rag  two blanks\nACGTAC\nAC\n\nACGTACGT\nA\n\n");
        QTest::newRow("CR LF") << QByteArray(">crlf\r\nACG\r\nA\r\n");
        QTest::newRow("no line break at the end") << QByteArray(">end\nACGTA\nAC");
        QTest::newRow("plain, blank lines first") << QByteArray("\n\nACGT\nAC\n");
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF>bom\nAC\nGT\n");
    }
    void fileKeepsItsLayout()
    {
        QFETCH(QByteArray, content);
        const QString file = path(QStringLiteral("layout.fa"));
        writeRaw(file, content);
        QVERIFY(form->openFile(file));
        const QString opened = text();
        typeOver(firstBase(), QLatin1Char('t'));
        press(Qt::Key_S);
        QVERIFY(!form->isWindowModified());
        QByteArray expected = content;
        // The expected byte is the first letter after the header line, past any blank lines. With
        // no header, only leading line breaks are skipped: "\n\nACGT" gives 2. With the UTF-8
        // mark, '>' is at 3 and its '\n' at 7, giving 8.
        const qsizetype header = content.indexOf('>');
        qsizetype at = header >= 0 ? content.indexOf('\n', header) + 1 : 0;
        while (content[at] == '\n' || content[at] == '\r')
            ++at;
        expected[at] = 't';
        QCOMPARE(rawBytes(file), expected);
        // Opened again: the same lines.
        QVERIFY(form->openFile(file));
        // The same length as at the first opening shows that the saved layout reads back the same
        // way.
        QCOMPARE(text().size(), opened.size());
    }

    void captionShowsALineBreakEscaped()
    {
        // A line break in the file name checks how the title shows it.
        const QString file = path(QStringLiteral("two\nlines.fa"));
        writeRaw(file, ">x\nAC\n");
        QVERIFY(form->openFile(file));
        // The break is shown as a backslash and 'n'; "[*]" is Qt's placeholder for the modified
        // mark.
        QCOMPARE(form->windowTitle(), QStringLiteral("two\\nlines.fa[*] \u2013 Helixor"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Keeps the event loop running when the form is destroyed between tests; a hand-written main
    // is used for this instead of QTEST_MAIN.
    QApplication::setQuitOnLastWindowClosed(false);
    SaveSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "savesafety_test.moc"
