// Long opens and saves run off the event loop: the progress dialog appears only for work
// longer than half a second, and Cancel leaves the text store and the file as they were.

#include "app/backgroundwork.h"
#include "seqio/sequencefile.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using helixor::TextStore;
using helixor::seqio::LoadOutcome;
using helixor::seqio::StreamControl;

namespace {

// Builds a name in the system temp folder with this process's id in it, so separate runs of the
// test never share a file.
fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() /
           ("helixor_background_" + std::to_string(::getpid()) + "_" + name);
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes a header line ">big" and then `lines` lines of 60 identical letters, cycling A, C, G, T.
// The file is 5 + 61 × lines bytes, so fasta(100) is 6105 bytes and fasta(10000) is 610005 bytes;
// 610005 bytes is about 149 pieces of 4096.
std::string fasta(int lines)
{
    std::string file = ">big\n";
    for (int i = 0; i < lines; ++i)
        file += std::string(60, "ACGT"[i % 4]) + "\n";
    return file;
}

// The reader slowed by its progress reports, as a slow disk or network folder would be.
StreamControl slowed(std::chrono::milliseconds perPiece)
{
    StreamControl control;
    control.pieceBytes = 4096;
    // Both counts are ignored. Only the sleep matters, and it stretches every report of the
    // reader.
    control.progress = [perPiece](std::uint64_t, std::uint64_t) {
        std::this_thread::sleep_for(perPiece);
    };
    return control;
}

// findChildren searches all descendants, so a dialog parented anywhere under the window is found.
// Hidden dialogs are passed over, and the function gives null when none is showing.
QProgressDialog* visibleProgress(QWidget& window)
{
    for (QProgressDialog* d : window.findChildren<QProgressDialog*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsNoDialog()
    {
        QWidget window;
        window.show();
        const fs::path path = tempPath("quick.fa");
        std::ofstream(path, std::ios::binary) << fasta(100);
        TextStore store;
        bool seen = false;
        QTimer watch;
        // Polled every 10 ms. Once a visible dialog is seen, `seen` stays true even after the
        // dialog hides again.
        connect(&watch, &QTimer::timeout, [&] { seen = seen || visibleProgress(window); });
        watch.start(10);
        // Starts as Cancelled, so a Loaded result can only come from the load itself.
        LoadOutcome outcome = LoadOutcome::Cancelled;
        QVERIFY(runWithProgress(&window, QStringLiteral("Opening"), [&](const StreamControl& c) {
            outcome = helixor::seqio::loadTextFile(path, store, c).outcome;
        }));
        QCOMPARE(outcome, LoadOutcome::Loaded);
        QVERIFY(!seen);
        // fasta(100) is the header plus 100 lines, and the store is expected to count 101.
        QCOMPARE(store.lineCount(), 101);
        fs::remove(path);
    }

    // A slow source: the dialog appears after half a second and shows progress; the window
    // repaints meanwhile; Cancel leaves the store as it was.
    void cancelDuringASlowOpen()
    {
        QWidget window;
        window.show();
        // Waits until the window is on screen, so the timer's ticks run with a real, painted
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const fs::path path = tempPath("slow.fa");
        std::ofstream(path, std::ios::binary) << fasta(10000);
        TextStore store;
        store.assign(u"kept");
        // `ticks` counts 50 ms timeouts. `shownAt` is the tick on which the dialog was first
        // visible, and `valueSeen` is the highest progress value read. Cancel is clicked once more
        // than 3 ticks have passed since the dialog appeared: shown at tick 11, it is clicked at
        // tick 15, about 200 ms later, which gives the progress value time to rise.
        int ticks = 0;
        int shownAt = -1;
        int valueSeen = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            ++ticks;
            QProgressDialog* d = visibleProgress(window);
            if (!d)
                return;
            if (shownAt < 0)
                shownAt = ticks;
            valueSeen = std::max(valueSeen, d->value());
            if (ticks - shownAt > 3)
                d->findChild<QPushButton*>()->click();
        });
        watch.start(50);
        const auto start = std::chrono::steady_clock::now();
        // Starts as Loaded, so Cancelled proves that the load itself reported the cancel.
        LoadOutcome outcome = LoadOutcome::Loaded;
        const bool finished = runWithProgress(
            &window, QStringLiteral("Opening"),
            [&](const StreamControl& c) {
                outcome = helixor::seqio::loadTextFile(path, store, c).outcome;
            },
            slowed(std::chrono::milliseconds(20)));
        QCOMPARE(outcome, LoadOutcome::Cancelled);
        const auto took = std::chrono::steady_clock::now() - start;
        QVERIFY(!finished);
        QVERIFY(shownAt >= 0);
        QVERIFY(ticks > shownAt); // the event loop went on
        QVERIFY(valueSeen > 0);
        // Cancel is only clicked after the dialog shows, so the work cannot end sooner than its
        // half-second delay.
        QVERIFY(took >= std::chrono::milliseconds(500));
        QVERIFY(store.equals(u"kept"));
        fs::remove(path);
    }

    // The single-shot timer rearms itself every 50 ms until a progress dialog is visible, then
    // clicks that dialog's button. The store's 200000 letters, slowed per piece, keep the save
    // running long enough for this.
    void cancelDuringASaveLeavesTheFile()
    {
        QWidget window;
        window.show();
        const fs::path path = tempPath("saved.fa");
        std::ofstream(path, std::ios::binary) << "old\n";
        TextStore store;
        store.assign(std::u16string(200000, u'A'));
        QTimer cancelSoon;
        cancelSoon.setSingleShot(true);
        connect(&cancelSoon, &QTimer::timeout, [&] {
            if (QProgressDialog* d = visibleProgress(window))
                d->findChild<QPushButton*>()->click();
            else
                cancelSoon.start(50);
        });
        cancelSoon.start(50);
        QVERIFY(!runWithProgress(
            &window, QStringLiteral("Saving"),
            [&](const StreamControl& c) { helixor::seqio::saveTextFile(store, path, false, c); },
            slowed(std::chrono::milliseconds(20))));
        // The cancelled save must leave the file's four old bytes untouched.
        QCOMPARE(readRaw(path), std::string("old\n"));
        fs::remove(path);
    }

    // A file that grows while it is read: the error reaches the caller, the store unchanged.
    void aFileChangedWhileReadGivesItsMessage()
    {
        QWidget window;
        const fs::path path = tempPath("growing.fa");
        std::ofstream(path, std::ios::binary) << fasta(2000);
        TextStore store;
        store.assign(u"kept");
        StreamControl control;
        control.pieceBytes = 4096;
        bool grown = false;
        // std::exchange returns the old value and sets `grown` to true, so only the first report
        // appends 10 more lines to the file under the reader.
        control.progress = [&](std::uint64_t, std::uint64_t) {
            if (!std::exchange(grown, true))
                std::ofstream(path, std::ios::app) << fasta(10);
        };
        QString message;
        // The reader's error is expected to pass out of runWithProgress as a SequenceFileError. If
        // nothing is thrown, `message` stays empty and QVERIFY2 fails with that empty text.
        try {
            runWithProgress(
                &window, QStringLiteral("Opening"),
                [&](const StreamControl& c) { helixor::seqio::loadTextFile(path, store, c); },
                control);
        } catch (const helixor::seqio::SequenceFileError& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(QStringLiteral("while it was being read")), qPrintable(message));
        QVERIFY(store.equals(u"kept"));
        fs::remove(path);
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "backgroundwork_test.moc"
