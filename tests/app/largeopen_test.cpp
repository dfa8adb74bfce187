// Open and Save of a large file in the main window: read and written off the event loop with a
// progress dialog; Cancel, or a file that changes while it is read, leaves the editor, its undo
// and its file as they were.

#include "app/mainform.h"
#include "controls/sequenceeditor.h"
#include "tests/support/modalwatcher.h"
#include "textmodel/textstore.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string contentOf(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// About 8.5 MB of one record in 60-column lines: nine pieces of the reader.
void writeLarge(const QString& path)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << ">large\n";
    const std::string line = std::string(60, 'G') + "\n";
    for (int i = 0; i < 8 * 17500; ++i)
        out << line;
}

constexpr int largeLength = 8 + 8 * 17500 * 62 - 2;

// Presses Cancel on the progress dialog as soon as it shows.
class CancelWhenShown {
public:
    explicit CancelWhenShown(const MainForm& form)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, &form] {
            for (QProgressDialog* d : form.findChildren<QProgressDialog*>()) {
                if (d->isVisible()) {
                    shown = true;
                    d->findChild<QPushButton*>()->click();
                }
            }
        });
        timer_.start(50);
    }
    bool shown = false;

private:
    QTimer timer_;
};

} // namespace

class LargeOpenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        small_ = dir_.filePath(QStringLiteral("small.fa"));
        large_ = dir_.filePath(QStringLiteral("large.fa"));
        std::ofstream(small_.toStdString(), std::ios::binary) << ">small\nACGT\n";
        writeLarge(large_);
        form_ = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // A changed text, with its undo, that nothing below may touch.
        QVERIFY(form_->openFile(small_));
        QCOMPARE(form_->mlSequence->plainText(), QStringLiteral(">small\r\nACGT"));
        form_->mlSequence->setSelStart(form_->mlSequence->textLength());
        QTest::keyClicks(form_->mlSequence, QStringLiteral("TT"));
        QVERIFY(form_->isWindowModified());
        QVERIFY(form_->mlSequence->canUndo());
    }

    void cleanup() { form_.reset(); }

    void cancelDuringOpenLeavesEverything()
    {
        const QString before = form_->mlSequence->plainText();
        // The reader slowed: the dialog appears after half a second; Cancel is pressed.
        form_->setReadProgressHook(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); });
        {
            CancelWhenShown cancel(*form_);
            QVERIFY(!form_->openFile(large_));
            QVERIFY(cancel.shown);
        }
        QCOMPARE(form_->mlSequence->plainText(), before);
        QVERIFY(form_->mlSequence->canUndo());
        QVERIFY(form_->isWindowModified());
        QCOMPARE(form_->filePath(), small_);

        // Not slowed: it opens, its lines as the file has them.
        form_->setReadProgressHook({});
        form_->setWindowModified(false); // no question about the changed text
        QVERIFY(form_->openFile(large_));
        QCOMPARE(form_->filePath(), large_);
        QCOMPARE(form_->mlSequence->textLength(), largeLength);
        QVERIFY(!form_->mlSequence->canUndo());
        QVERIFY(!form_->isWindowModified());
    }

    void cancelDuringSaveLeavesTheFile()
    {
        const std::string onDisk = openLargeAndTypeX();
        QVERIFY(!onDisk.empty());
        QVERIFY(form_->isWindowModified());
        form_->setReadProgressHook(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        {
            CancelWhenShown cancel(*form_);
            form_->mSaveClick();
            QVERIFY(cancel.shown);
        }
        QVERIFY(form_->isWindowModified());
        QVERIFY(contentOf(large_) == onDisk);
        QVERIFY(std::filesystem::directory_iterator(dir_.path().toStdString()) !=
                std::filesystem::directory_iterator()); // no temporary file left beside it
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                               std::filesystem::directory_iterator()),
                 2);

        // Saved in full, through the text store, its line breaks as the file had them.
        form_->setReadProgressHook({});
        form_->mSaveClick();
        QVERIFY(!form_->isWindowModified());
        QVERIFY(contentOf(large_) == "X" + onDisk);
    }

    // A caret moved just before a save stands far from the text store's gap: the gap stays
    // where it is while the writer reads the store on its thread, and follows only afterwards.
    void storeStaysStillWhileItIsSaved()
    {
        const std::string onDisk = openLargeAndTypeX();
        QVERIFY(!onDisk.empty());
        const std::ptrdiff_t far = largeLength - 5;
        form_->mlSequence->setSelStart(far);
        const std::int64_t distance = form_->mlSequence->textStore().gapDistance(far);
        QVERIFY(distance > 1'000'000);
        std::atomic<bool> moved{false};
        form_->setReadProgressHook([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (form_->mlSequence->textStore().gapDistance(far) != distance)
                moved = true;
        });
        form_->mSaveClick();
        form_->setReadProgressHook({});
        QVERIFY(!moved);
        QVERIFY(!form_->isWindowModified());
        QVERIFY(contentOf(large_) == "X" + onDisk);
        QTRY_COMPARE(form_->mlSequence->textStore().gapDistance(far), std::int64_t{0});
    }

    // A file another program writes to, or cuts short, while it is read: a message, and the
    // editor as it was.
    void fileChangedWhileReadIsNotOpened_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::newRow("grows") << true;
        QTest::newRow("truncated") << false;
    }
    void fileChangedWhileReadIsNotOpened()
    {
        QFETCH(bool, grows);
        const QString said = QStringLiteral("while it was being read; nothing was opened");
        const QString before = form_->mlSequence->plainText();
        std::atomic<bool> changed{false};
        const std::string name = large_.toStdString();
        form_->setReadProgressHook([&changed, grows, name] {
            if (changed.exchange(true))
                return;
            if (grows)
                std::ofstream(name, std::ios::binary | std::ios::app) << std::string(3 << 20, 'A');
            else
                std::filesystem::resize_file(name, 3 << 20);
        });
        testsupport::MessageBoxRecorder messages;
        QVERIFY(!form_->openFile(large_));
        QVERIFY(changed);
        QCOMPARE(messages.boxes.size(), std::size_t{1});
        QCOMPARE(messages.boxes[0].caption, QStringLiteral("Open Error"));
        QVERIFY2(messages.boxes[0].text.contains(said), qPrintable(messages.boxes[0].text));
        QCOMPARE(form_->mlSequence->plainText(), before);
        QVERIFY(form_->mlSequence->canUndo());
        QVERIFY(form_->isWindowModified());
        QCOMPARE(form_->filePath(), small_);
    }

    // The editor takes no key while the work runs, before the dialog has made the window
    // modal too: the text saved is the text there when Save was chosen.
    void keysDuringASaveDoNotReachTheText()
    {
        form_->setWindowModified(false);
        QVERIFY(form_->openFile(large_));
        form_->mlSequence->setSelStart(0);
        QTest::keyClicks(form_->mlSequence, QStringLiteral("X"));
        const QString saved = form_->mlSequence->plainText();
        form_->setReadProgressHook(
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        QTimer::singleShot(50, form_.get(),
                           [this] { QTest::keyClicks(form_->mlSequence, QStringLiteral("QQQ")); });
        form_->mSaveClick();
        form_->setReadProgressHook({});
        QVERIFY(!form_->isWindowModified());
        QCOMPARE(form_->mlSequence->plainText(), saved);
        QCOMPARE(contentOf(large_).substr(0, 8), std::string("X>large\n"));
    }

private:
    // Opens the large file and types an X at its start; what the file held, or nothing when
    // it did not open.
    std::string openLargeAndTypeX()
    {
        form_->setWindowModified(false);
        if (!form_->openFile(large_))
            return {};
        form_->mlSequence->setSelStart(0);
        QTest::keyClicks(form_->mlSequence, QStringLiteral("X"));
        return contentOf(large_);
    }

    QTemporaryDir dir_;
    QString small_;
    QString large_;
    std::unique_ptr<MainForm> form_;
};

QTEST_MAIN(LargeOpenTest)
#include "largeopen_test.moc"
