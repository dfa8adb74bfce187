// Huge and odd text through the real windows, offscreen: a FASTA text of HELIXOR_STRESS_UNITS
// code units (default 10 million; 1 million under the address sanitizer) pasted through the
// clipboard, then every command of the main window, Find, Primer Check and every view of the
// translation window with both of its searches; then texts of every odd kind. After each
// command the editor must hold exactly what the command gives on an in-memory editor, and at
// the end the peak memory must stay within 24 bytes per code unit of the editor texts (main
// editor and translation memo together).
//
//   HELIXOR_STRESS_UNITS=100000000 QT_QPA_PLATFORM=offscreen build-release/bin/stress_test

#include "app/mainform.h"
#include "controls/finddialog.h"
#include "controls/sequenceeditor.h"
#include "sequence/sequence.h"
#include "tests/sequence/memoryeditor.h"
#include "tests/support/modalwatcher.h"
#include "translate/layout.h"
#include "translate/translateform.h"
#include "translate/viewsearch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Defined when GCC reports an address-sanitized build; the branch below does the same for Clang
// through `__has_feature`, so one macro chooses both the default size and whether the memory limit
// is enforced.
#define HELIXOR_STRESS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HELIXOR_STRESS_ASAN 1
#endif
#endif

namespace {

using testsupport::messageOf;
using testsupport::ModalWatcher;

using helixor::testing::MemoryEditor;

#if defined(HELIXOR_STRESS_ASAN)
// Used when HELIXOR_STRESS_UNITS is unset, unparsable or not positive.
constexpr std::int64_t defaultUnits = 1'000'000; // the sanitizers make it ten times slower
#else
constexpr std::int64_t defaultUnits = 10'000'000;
#endif

// `ok` is false when the variable is missing or does not parse as an int, so a value beyond the
// int range also falls back to the default. "0" or "-5" parse but fail `v > 0`, so the default is
// used as well.
std::int64_t stressUnits()
{
    bool ok = false;
    const qint64 v = qEnvironmentVariableIntValue("HELIXOR_STRESS_UNITS", &ok);
    return ok && v > 0 ? v : defaultUnits;
}

// Peak resident memory of the process in bytes, or -1 where it cannot be read.
std::int64_t peakMemory()
{
#if defined(__linux__)
    // `ru_maxrss` is the highest resident size so far and never decreases, so a reading taken at
    // the end covers every test function run before it.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        return static_cast<std::int64_t>(usage.ru_maxrss) * 1024; // kilobytes on Linux
#endif
    // Reached on other platforms and when getrusage fails; cleanupTestCase then skips the memory
    // check.
    return -1;
}

// Wraps the units one for one, with no decoding step, so lone surrogates and NULs reach the
// clipboard as they are.
QString u16(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// A linear congruential step that updates `state` in place. Dropping the low 8 bits discards the
// bits that repeat with the shortest periods in such a generator. A fixed seed gives the same text
// on every run.
std::uint32_t nextRandom(std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A FASTA text of exactly `units` units: a header line, then lines of 60 bases, CR LF between.
std::u16string fastaText(std::int64_t units)
{
    // The header is 54 units with its CR LF, which is why the fill starts at index 54. A `units`
    // below 54 leaves the loop empty and cuts the header short. For example, 10 gives the first 10
    // header units.
    const auto n = static_cast<std::size_t>(units);
    std::u16string text = u">stress sequence with mixed case and ambiguity codes\r\n";
    text.resize(std::max(n, text.size()));
    // 25 units before the terminator, matching `% 25`. Upper-case ACGT appears three times, so it
    // is drawn most often.
    constexpr char16_t bases[] = u"ACGTACGTACGTacgtNRYKMSWuU";
    std::uint32_t state = 12345;
    std::size_t column = 0;
    for (std::size_t i = 54; i < text.size(); ++i) {
        // A CR LF is written only when both units fit. For example, with units = 54 + 61, the 61st
        // unit of the last line finds no room for the pair and becomes a base, so that line has 61
        // bases.
        if (column == 60 && i + 2 <= text.size()) {
            text[i] = u'\r';
            // `++i` puts the LF in the next slot, and the loop's own increment then moves past it.
            // `continue` skips the column count, so the next line starts at 0.
            text[++i] = u'\n';
            column = 0;
            continue;
        }
        text[i] = bases[nextRandom(state) % 25];
        ++column;
    }
    text.resize(n);
    return text;
}

// Where two texts first differ, for the failure message; -1 when they are equal.
std::int64_t firstDifference(const SequenceEditor* editor, std::u16string_view want)
{
    // Compares in 1,048,576-unit chunks so a huge editor text is never copied whole into one
    // QString. The loop runs to the longer of the two lengths, so extra units on either side are
    // caught.
    const std::int64_t n = editor->textLength();
    const auto wantSize = static_cast<std::int64_t>(want.size());
    constexpr std::int64_t chunk = 1 << 20;
    for (std::int64_t at = 0; at < std::max(n, wantSize); at += chunk) {
        const QString got = editor->textRange(at, chunk);
        // `min(at, wantSize)` keeps `substr` in range when the editor is longer than `want`; the
        // view is then empty. For example, with editor "ACGTA" and want "ACGT", common is 4, no
        // unit differs, the sizes differ, and the result is 4.
        const std::u16string_view part = want.substr(
            static_cast<std::size_t>(std::min(at, wantSize)), static_cast<std::size_t>(chunk));
        const auto common =
            std::min<std::size_t>(static_cast<std::size_t>(got.size()), part.size());
        // `utf16()` is reinterpreted as `char16_t` so `std::mismatch` can compare it directly with
        // the u16string_view.
        const auto* g = reinterpret_cast<const char16_t*>(got.utf16());
        const auto mismatch = std::mismatch(g, g + common, part.begin());
        if (mismatch.first != g + common)
            return at + (mismatch.first - g);
        if (static_cast<std::size_t>(got.size()) != part.size())
            return at + static_cast<std::int64_t>(common);
    }
    return -1;
}

// The do/while(false) makes the macro a single statement. On a mismatch, QVERIFY2 returns from the
// calling void test function after printing both lengths and the first differing offset.
#define VERIFY_TEXT(editor, want)                                                                  \
    do {                                                                                           \
        const std::int64_t diff = firstDifference((editor), (want));                               \
        QVERIFY2(diff < 0, qPrintable(QStringLiteral("editor text (%1 units) differs from the "    \
                                                     "expected (%2 units) at offset %3")           \
                                          .arg((editor)->textLength())                             \
                                          .arg(static_cast<qint64>((want).size()))                 \
                                          .arg(diff)));                                            \
    } while (false)

// Prints its label and the elapsed milliseconds when destroyed. The braces around each `Timing` in
// the callers therefore bound exactly what is timed.
class Timing {
public:
    explicit Timing(QString what) : what_(std::move(what)) { timer_.start(); }
    ~Timing() { qInfo("  %-28s %8lld ms", qPrintable(what_), timer_.elapsed()); }

private:
    QString what_;
    QElapsedTimer timer_;
};

} // namespace

// Drives one MainForm through offscreen key presses, clicks and modal dialogs, and replays each
// command on `mirror`. Every helper relies on `form` and `editor` set in initTestCase, and on
// `mirror` holding the expected text.
class StressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainForm> form;
    // Owned by `form`; it stays valid until `form.reset()` in cleanupTestCase.
    SequenceEditor* editor = nullptr;
    std::int64_t units = 0;
    // Peak memory after the empty window is shown, so the window's own memory is left out of the
    // per-unit figure.
    std::int64_t baseline = -1;
    // Updated only inside translate(), at each view of the translation window.
    std::int64_t largestTogether = 0; // main editor + translation memo units at once

    // Every shortcut is sent to the main form rather than to whichever widget is focused.
    void key(int k, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(form.get(), static_cast<Qt::Key>(k), modifiers);
    }

    void pasteThroughClipboard(const std::u16string& text)
    {
        // The mirror is emptied alongside the editor so the two agree before the paste.
        mirrorSetText(u"");
        form->btClear->click();
        QCOMPARE(editor->textLength(), 0);
        QGuiApplication::clipboard()->setText(u16(text));
        // Paste acts on the focused editor of the active window (a closed translation window
        // may have left neither).
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        {
            Timing t(QStringLiteral("paste (Ctrl+V)"));
            // Only the key press is timed, not the clipboard set-up or the text comparison.
            key(Qt::Key_V, Qt::ControlModifier);
        }
        QGuiApplication::clipboard()->clear(); // the clipboard's copy is not needed any more
        VERIFY_TEXT(editor, text);
        mirror.content = text;
        // One level of undo: the paste goes, and the second undo brings it back.
        key(Qt::Key_Z, Qt::ControlModifier);
        // A length of 0 shows the first undo restored the state left by the Clear click, not some
        // earlier text.
        QCOMPARE(editor->textLength(), 0);
        key(Qt::Key_Z, Qt::ControlModifier);
        VERIFY_TEXT(editor, text);
    }

    MemoryEditor mirror; // what the editor must hold: the same commands on an in-memory editor

    // Replaces the content only; the mirror's selection is set separately by command().
    void mirrorSetText(std::u16string_view text) { mirror.content.assign(text); }

    // Runs one command on the window and on the mirror and compares.
    void command(const char* name, const std::function<void()>& onWindow,
                 void (*onMirror)(helixor::TextEditor&), std::ptrdiff_t selStart = 0,
                 std::ptrdiff_t selLength = 0)
    {
        // Editor and mirror get the same selection before each command, so both act on the same
        // range.
        editor->setSelStart(selStart);
        editor->setSelLength(selLength);
        mirror.setSelStart(selStart);
        mirror.setSelLength(selLength);
        // Only the lengths are compared here; if they differ, the two would work on different
        // ranges.
        QCOMPARE(editor->selLength(), mirror.selLength());
        {
            Timing t(QString::fromLatin1(name));
            onWindow();
        }
        // Applied after the timed block, so the mirror's work is not counted in the window's time.
        onMirror(mirror);
        VERIFY_TEXT(editor, mirror.content);
    }

    void everyCommand()
    {
        // Taken once at entry. For 10,000,000 units, the Lower Case selection starts at 3,333,333
        // and is 3,333,333 long.
        const auto n = static_cast<std::ptrdiff_t>(mirror.content.size());
        // Returns a callable bound to one button, so each command receives a real mouse click.
        const auto click = [](QPushButton* b) {
            return [b] { QTest::mouseClick(b, Qt::LeftButton); };
        };
        // The order matters: each command acts on the text the previous one left, in the window
        // and in the mirror alike.
        command("Complement", click(form->btComplement), helixor::complementCommand);
        command("Reverse", click(form->btReverse), helixor::reverseCommand);
        command(
            "Replace T with U (Ctrl+Alt+U)",
            [this] { key(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier); },
            helixor::replaceTWithUCommand);
        command(
            "Replace U with T (Ctrl+Alt+T)",
            [this] { key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier); },
            helixor::replaceUWithTCommand);
        command(
            "Upper Case (Ctrl+U)", [this] { key(Qt::Key_U, Qt::ControlModifier); },
            helixor::upperCaseCommand);
        command(
            "Lower Case, selection", [this] { key(Qt::Key_L, Qt::ControlModifier); },
            helixor::lowerCaseCommand, n / 3, n / 3);
        command(
            "Invert Case (Ctrl+I)", [this] { key(Qt::Key_I, Qt::ControlModifier); },
            helixor::invertCaseCommand);
        command(
            "Invert Case, selection", [this] { form->InvertCase->trigger(); },
            helixor::invertCaseCommand, 0, n / 2);
        // Copy, Find, Primer Check and Translate run on the case-changed text, before the
        // clean-ups reshape it.
        copyAll();
        find();
        primerCheck();
        translate();
        command("DNA Clean Up", click(form->btCleanup), helixor::dnaCleanUp);
        command("Complement, one line", click(form->btComplement), helixor::complementCommand);
        command("Reverse, one line", click(form->btReverse), helixor::reverseCommand);
        command("Protein Clean Up", click(form->btProteinCleanup), helixor::proteinCleanUp);
        // The cleaned text once more in the translation window; a huge one has been through
        // every view already, in the same shape.
        if (mirror.content.size() <= 1'000'000)
            translate();
    }

    void copyAll()
    {
        // With an empty selection at 0, Copy must put the whole text on the clipboard and leave
        // the selection empty. Clearing the clipboard first keeps an older copy from passing the
        // check.
        editor->setSelStart(0);
        QGuiApplication::clipboard()->clear();
        {
            Timing t(QStringLiteral("Copy"));
            QTest::mouseClick(form->btCopy, Qt::LeftButton);
        }
        if (mirror.content.empty()) {
            QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
            return;
        }
        // Clearing afterwards releases the clipboard's copy before the next measured commands.
        QVERIFY(QGuiApplication::clipboard()->text() == u16(mirror.content));
        QCOMPARE(editor->selLength(), 0);
        QGuiApplication::clipboard()->clear();
    }

    void find()
    {
        const std::u16string& text = mirror.content;
        // A pattern from near the end, one from the start (found through the wrap), one that
        // cannot be there.
        const std::size_t take = std::min<std::size_t>(12, text.size());
        // For 10,000,000 units, take is 12 and the pattern starts at 10,000,000 − 12 − 200,000 =
        // 9,799,988, after the caret at 5,000,000, so it is found going forward. For a text under
        // 50 units, `size/50` is 0. An empty text gives empty patterns.
        const std::u16string nearEnd = text.substr(text.size() - take - text.size() / 50, take);
        const std::u16string atStart = text.substr(0, std::min<std::size_t>(5, text.size()));
        form->mFind->trigger();
        QVERIFY(form->FindDialog->isOpen());
        helixor::FindState state;
        state.reset();
        editor->setSelStart(static_cast<std::ptrdiff_t>(text.size() / 2));
        // `atStart` lies before the caret and is searched twice: the first search wraps, and the
        // second starts from the selection the first left. `caret` is read again before each
        // pattern.
        for (const std::u16string& pattern :
             {nearEnd, atStart, atStart, std::u16string(u"\u0001\u0002#")}) {
            form->FindDialog->setFindText(u16(pattern));
            const std::ptrdiff_t caret = editor->selStart();
            // `state` is advanced alongside the dialog's own state, and the two are compared after
            // each press.
            const helixor::FindHit want = helixor::FindNext(state, text, caret, pattern);
            testsupport::MessageSeen message;
            {
                Timing t(QStringLiteral("Find Next"));
                message = messageOf([&] { form->FindDialog->findNextButton()->click(); });
            }
            if (want.found) {
                QVERIFY(message.text.isNull());
                QCOMPARE(editor->selStart(), want.start);
                QCOMPARE(editor->selLength(), want.length);
            } else {
                QCOMPARE(message.caption, QStringLiteral("Find Error"));
                QCOMPARE(message.text, QStringLiteral("Searchstring not found."));
            }
            QCOMPARE(form->findState().LastCursorPos, state.LastCursorPos);
        }
        form->FindDialog->close();
        VERIFY_TEXT(editor, text);
    }

    void primerCheck()
    {
        // The report is computed on the body only, without the header.
        const helixor::HeaderSplit split = helixor::splitHeaderView(mirror.content);
        const helixor::PrimerStats stats = helixor::primerStats(split.body);
        // The expected report uses the system locale's first decimal-point unit, or '.' when that
        // string is empty, to match what the window shows.
        const QString point = QLocale::system().decimalPoint();
        const char16_t separator =
            point.isEmpty() ? u'.' : static_cast<char16_t>(point.at(0).unicode());
        QString message;
        {
            Timing t(QStringLiteral("Primer Check"));
            message =
                messageOf([&] { QTest::mouseClick(form->btPrimerCheck, Qt::LeftButton); }).text;
        }
        // An empty body or zero-length stats must produce no message box at all.
        if (split.body.empty() || stats.length == 0)
            QVERIFY(message.isNull());
        else
            QCOMPARE(message, u16(helixor::primerReport(stats, separator)));
    }

    // Every view and frame of the translation window, compared with the layout functions, and
    // both searches.
    void translate()
    {
        // The translation window must receive exactly the cleaned body of the main text.
        const std::u16string dna = helixor::CleanDNA(helixor::splitHeaderView(mirror.content).body);
        bool done = false;
        // The callback runs while the window is modal. The click at 815 returns only after the
        // window closes.
        ModalWatcher<TranslateForm> watcher([&](TranslateForm* w) {
            // A failed check returns early: the window must close all the same.
            struct CloseAtEnd {
                // A QVERIFY that fails inside the lambda only returns from it, so the destructor
                // rejects the window to end its modal loop.
                TranslateForm* w;
                ~CloseAtEnd()
                {
                    if (w->isVisible())
                        w->reject();
                }
            } closeAtEnd{w};
            QVERIFY(w->DNA == dna);
            // Display 2 walks frames 0 to 3 and display 3 walks them back. Frame changes are
            // therefore checked in both directions, and the switch from display 2 to 3 keeps frame
            // 3.
            const struct {
                int display;
                int frame;
            } views[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
                         {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}};
            for (const auto& v : views) {
                {
                    Timing t(QStringLiteral("translation view %1/%2").arg(v.display).arg(v.frame));
                    w->rgDisplayItems->button(v.display)->click();
                    w->rgReadFrameItems->button(v.frame)->click();
                }
                QCOMPARE(w->displayIndex(), v.display);
                // For displays 0 and 1 this compares the frame with itself, so any frame passes.
                // The expected text is then built with the window's own frame.
                QCOMPARE(w->readFrameIndex(), v.display > 1 ? v.frame : w->readFrameIndex());
                const auto display = static_cast<helixor::DisplayView>(v.display);
                const std::u16string want =
                    helixor::BuildTranslationText(dna, display, w->readFrameIndex());
                VERIFY_TEXT(w->mlTranslate, want);
                // The largest combined size seen is the divisor for the memory check.
                largestTogether =
                    std::max(largestTogether, editor->textLength() + w->mlTranslate->textLength());
                // The DNA search runs on display 0 and on display 2 frame 0. The protein search
                // runs on the last view, display 3 frame 0.
                if (v.display == 0 || (v.display == 2 && v.frame == 0))
                    findDna(w, dna, display, v.frame);
                if (v.display == 3 && v.frame == 0)
                    findProtein(w);
            }
            QTest::mouseClick(w->btClose, Qt::LeftButton);
            done = true;
        });
        {
            Timing t(QStringLiteral("Translate (whole window)"));
            QTest::mouseClick(form->btTranslate, Qt::LeftButton);
        }
        // Exactly one translation window must have appeared. `done` is set only if its callback
        // ran to the end.
        QCOMPARE(watcher.seen(), 1);
        QVERIFY(done);
        VERIFY_TEXT(editor, mirror.content);
    }

    void findDna(TranslateForm* w, const std::u16string& dna, helixor::DisplayView display,
                 int frame)
    {
        w->btFindDNA->click();
        QVERIFY(w->FindDialogDNA->isOpen());
        helixor::FindState state;
        state.reset();
        const std::size_t take = std::min<std::size_t>(8, dna.size());
        // 8 units from about six-sevenths of the way through the DNA. Both presses continue from
        // the selection the previous one left.
        const std::u16string pattern = dna.substr(dna.size() - take - dna.size() / 7, take);
        w->FindDialogDNA->setFindText(u16(pattern));
        for (int press = 0; press < 2; ++press) {
            // Before each press, the model state is updated from the memo's caret.
            helixor::viewSearchCommonStart(state, w->mlTranslate->selStart());
            const helixor::FindHit want =
                helixor::findInLaidOutView(state, dna, display, frame, pattern);
            const QString message =
                messageOf([&] { w->FindDialogDNA->findNextButton()->click(); }).text;
            QCOMPARE(message.isNull(), want.found);
            if (want.found) {
                QCOMPARE(w->mlTranslate->selStart(), want.start);
                // A DNA hit selects a single unit in the memo, whatever the pattern length.
                QCOMPARE(w->mlTranslate->selLength(), 1);
            }
        }
        w->FindDialogDNA->close();
    }

    void findProtein(TranslateForm* w)
    {
        w->btFindProtein->click();
        QVERIFY(w->FindDialogProtein->isOpen());
        // Copied once; the protein searches do not change the memo.
        const std::u16string memo = w->mlTranslate->text();
        helixor::FindState state;
        state.reset();
        for (const std::u16string& pattern : {std::u16string(u"m"), std::u16string(u"ame"),
                                              std::u16string(u"2"), std::u16string(u"-?")}) {
            w->FindDialogProtein->setFindText(u16(pattern));
            helixor::viewSearchCommonStart(state, w->mlTranslate->selStart());
            const helixor::FindHit want = helixor::findInAminoAcidView(state, memo, pattern);
            const QString message =
                messageOf([&] { w->FindDialogProtein->findNextButton()->click(); }).text;
            QCOMPARE(message.isNull(), want.found);
            if (want.found) {
                QCOMPARE(w->mlTranslate->selStart(), want.start);
                QCOMPARE(w->mlTranslate->selLength(), want.length);
            }
        }
        w->FindDialogProtein->close();
    }

private slots:
    // Runs once before the data-driven tests, which all share this window.
    void initTestCase()
    {
        units = stressUnits();
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        editor = form->mlSequence;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        baseline = peakMemory();
        qInfo("stress test: %lld code units (HELIXOR_STRESS_UNITS)", static_cast<long long>(units));
    }

    // Ends by clearing with the Clear button. oddTexts clears with New instead.
    void hugeFasta()
    {
        const std::u16string text = fastaText(units);
        pasteThroughClipboard(text);
        everyCommand();
        form->btClear->click();
        QCOMPARE(editor->textLength(), 0);
    }

    // Each kind number selects a branch of the switch in oddTexts.
    void oddTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("lone surrogates") << 0;
        QTest::newRow("NULs") << 1;
        QTest::newRow("lone CR and LF") << 2;
        QTest::newRow("header only") << 3;
        QTest::newRow("10000 short lines") << 4;
        QTest::newRow("one long line of one letter") << 5;
        QTest::newRow("every unit") << 6;
    }

    void oddTexts()
    {
        QFETCH(int, kind);
        std::u16string text;
        // Seeded per kind, so each kind gets its own fixed random text.
        std::uint32_t state = static_cast<std::uint32_t>(kind) + 1;
        switch (kind) {
        case 0: // lone highs and lows among bases, and pairs
            // 100,000 units drawn from bases, the lowest and highest high and low surrogates, CR
            // and LF, so lone surrogates, correct pairs and reversed pairs all occur.
            for (int i = 0; i < 100000; ++i) {
                const char16_t pool[] = {u'A',   u'c',   u'G',   u't',  0xD800,
                                         0xDBFF, 0xDC00, 0xDFFF, u'\r', u'\n'};
                text.push_back(pool[nextRandom(state) % 10]);
            }
            // Two valid surrogate pairs around a '>'.
            text += u"\U0001F600>\U00010000";
            break;
        case 1: // NULs at the start, the end and between bases
            text = std::u16string(1, u'\0') + u">a\0\r\nAC\0GT" + std::u16string(3, u'\0');
            // Of the 50,000 steps, 7,143 add a NUL (i = 0, 7, 14, …) and the rest add "ACGT".
            for (int i = 0; i < 50000; ++i)
                text += (i % 7 == 0) ? std::u16string(1, u'\0') : std::u16string(u"ACGT");
            text.push_back(u'\0');
            break;
        case 2: // lone CRs and LFs, and CR LF pairs
            text = u">h\rstill the header\nAC\rGT\n\r\n\n\rTT\r";
            // Cycles through a lone CR after A, a lone LF after C, and an LF followed by a CR
            // before G.
            for (int i = 0; i < 20000; ++i)
                text += (i % 3 == 0) ? u"A\r" : (i % 3 == 1) ? u"C\n" : u"\n\rG";
            break;
        case 3:
            text = u">only a header line\r\n";
            break;
        case 4:
            for (int i = 0; i < 10000; ++i)
                text += (i % 2 == 0) ? u"ACGTN\r\n" : u"ug\r\n";
            break;
        case 5: // one line of one letter: 20 million units (twice the stress size when smaller)
            // With the default of 10,000,000 units this is 20,000,000; with the sanitizer default
            // of 1,000,000 it is 2,000,000.
            text.assign(static_cast<std::size_t>(std::min<std::int64_t>(20'000'000, 2 * units)),
                        u'A');
            break;
        case 6: // every UTF-16 unit once, then again backwards
            for (std::uint32_t u = 0; u <= 0xFFFF; ++u)
                text.push_back(static_cast<char16_t>(u));
            // Counts down from 0xFFFF to 0, so each of the 65,536 units appears twice, 131,072 in
            // all, with NUL and every lone surrogate included.
            for (std::uint32_t u = 0x10000; u-- > 0;)
                text.push_back(static_cast<char16_t>(u));
            break;
        default:
            // QFAIL returns from the test function, so no paste follows.
            QFAIL("no such kind");
        }
        pasteThroughClipboard(text);
        everyCommand();
        // New is used here, so clearing through the menu is also covered.
        form->mNew->trigger();
        QCOMPARE(editor->textLength(), 0);
    }

    void cleanupTestCase()
    {
        // One peak taken after every test: for example, (400 MB − 100 MB) / 20,000,000 units gives
        // 15 bytes per unit.
        const std::int64_t peak = peakMemory();
        if (peak < 0) {
            qInfo("peak memory: not measured on this platform");
            return;
        }
        const double perUnit = static_cast<double>(peak - baseline) /
                               static_cast<double>(std::max<std::int64_t>(largestTogether, 1));
        qInfo("peak memory %.1f MB (%.1f MB before the first paste); largest texts at once: "
              "%lld units (main editor and translation memo); %.2f bytes per unit over the start",
              static_cast<double>(peak) / 1e6, static_cast<double>(baseline) / 1e6,
              static_cast<long long>(largestTogether), perUnit);
#if defined(HELIXOR_STRESS_ASAN)
        qInfo("(the address sanitizer's shadow memory and quarantine count too: not checked)");
#else
        // The limit is enforced only without the address sanitizer.
        QVERIFY2(perUnit <= 24.0, "peak memory above 24 bytes per code unit of the editor texts");
#endif
        // Destroys the window and its children while the QApplication still exists.
        form.reset();
    }
};

int main(int argc, char** argv)
{
    // A huge stress size takes longer than Qt Test's default five minutes per test function.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
    // The timeout is set before qExec, so Qt Test's per-function watchdog picks up one hour
    // (3,600,000 ms) unless the caller has already set a value.
    QApplication app(argc, argv);
    StressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "stress_test.moc"
