// Open of a large file in the main window: read off the event loop with a progress dialog,
// and Cancel leaves the editor, its undo and its file as they were.

#include "app/mainform.h"
#include "controls/sequenceeditor.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <iterator>
#include <fstream>
#include <thread>

class LargeOpenTest : public QObject {
    Q_OBJECT

private slots:
    void cancelDuringOpenLeavesEverything()
    {
        QTemporaryDir dir;
        const QString small = dir.filePath(QStringLiteral("small.fa"));
        const QString large = dir.filePath(QStringLiteral("large.fa"));
        std::ofstream(small.toStdString(), std::ios::binary) << ">small\nACGT\n";
        {
            std::ofstream out(large.toStdString(), std::ios::binary);
            out << ">large\n";
            const std::string line = std::string(60, 'G') + "\n";
            for (int i = 0; i < 8 * 17500; ++i) // about 8.5 MB: nine pieces
                out << line;
        }
        MainForm form(QStringList{QStringLiteral("helixor")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.openFile(small));
        QCOMPARE(form.mlSequence->plainText(), QStringLiteral(">small\r\nACGT"));
        form.mlSequence->setSelStart(form.mlSequence->textLength());
        QTest::keyClicks(form.mlSequence, QStringLiteral("TT"));
        QVERIFY(form.isWindowModified());
        QVERIFY(form.mlSequence->canUndo());
        const QString before = form.mlSequence->plainText();

        // The reader slowed: the dialog appears after half a second; Cancel is pressed.
        form.setReadProgressHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
        bool shown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QProgressDialog* d : form.findChildren<QProgressDialog*>()) {
                if (d->isVisible()) {
                    shown = true;
                    d->findChild<QPushButton*>()->click();
                }
            }
        });
        watch.start(50);
        QVERIFY(!form.openFile(large));
        watch.stop();
        QVERIFY(shown);
        QCOMPARE(form.mlSequence->plainText(), before);
        QVERIFY(form.mlSequence->canUndo());
        QVERIFY(form.isWindowModified());
        QCOMPARE(form.filePath(), small);

        // Not slowed: it opens, its lines as the file has them.
        form.setReadProgressHook({});
        form.setWindowModified(false); // no question about the changed text
        QVERIFY(form.openFile(large));
        QCOMPARE(form.filePath(), large);
        QCOMPARE(form.mlSequence->textLength(), 8 + 8 * 17500 * 62 - 2);
        QVERIFY(!form.mlSequence->canUndo());

        // Save of a changed text slowed and cancelled: the file as it was, the text still
        // changed; then saved in full.
        const std::string onDisk = [&] {
            std::ifstream in(large.toStdString(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        form.mlSequence->setSelStart(0);
        QTest::keyClicks(form.mlSequence, QStringLiteral("X"));
        QVERIFY(form.isWindowModified());
        form.setReadProgressHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        shown = false;
        watch.start(50);
        form.mSaveClick();
        watch.stop();
        QVERIFY(shown);
        QVERIFY(form.isWindowModified());
        {
            std::ifstream in(large.toStdString(), std::ios::binary);
            QVERIFY(std::string(std::istreambuf_iterator<char>(in), {}) == onDisk);
        }
        form.setReadProgressHook({});
        form.mSaveClick();
        QVERIFY(!form.isWindowModified());
        std::ifstream in(large.toStdString(), std::ios::binary);
        QVERIFY(std::string(std::istreambuf_iterator<char>(in), {}) == "X" + onDisk);
    }
};

QTEST_MAIN(LargeOpenTest)
#include "largeopen_test.moc"
