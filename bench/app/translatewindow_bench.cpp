// The translation window on ten million bases, offscreen: opening it to the painted Single
// Strand view, switching views, and searches that have to wrap. Prints a table of the first run
// in this fresh process (the window's steps only, as a user meets them: nothing else has run
// yet), and the best and the median wall time and the median processor time of the warm runs
// after it, with the steps inside measured apart, and a memcpy of the sequence and a fill of
// fresh memory for scale.
//
//   bench_translatewindow [--bases=N] [--runs=N] [--fresh-heap]

#include "translate/translateform.h"

#include "platform/memory.h"

#include "controls/finddialog.h"
#include "controls/sequenceeditor.h"
#include "sequence/commands.h"
#include "sequence/filters.h"
#include "sequence/header.h"
#include "translate/layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time and processor time of one step: the machine is shared, so the processor time tells
// what the step itself costs when other programs compete for the cores.
struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

class Stopwatch {
public:
    Stopwatch() : wall_(Clock::now()), cpu_(std::clock()) {}
    Sample elapsed() const
    {
        return {std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(),
                1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC};
    }

private:
    Clock::time_point wall_;
    std::clock_t cpu_;
};

struct Row {
    Row(std::string rowName, double targetMs = 0) : name(std::move(rowName)), target(targetMs) {}
    std::string name;
    double target;            // ms; 0: no target
    std::vector<Sample> runs; // warm
    bool hasFirst = false;    // the window's steps, first run in the process
    Sample first;

    void add(bool firstRun, Sample s)
    {
        if (firstRun) {
            first = s;
            hasFirst = true;
        } else {
            runs.push_back(s);
        }
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printTable(const std::vector<Row>& rows)
{
    std::printf("%-46s %9s %9s %9s %9s  %s\n", "step", "first ms", "best ms", "median", "cpu ms",
                "target (first and median)");
    for (const Row& row : rows) {
        if (row.runs.empty())
            continue;
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Sample& s : row.runs) {
            wall.push_back(s.wallMs);
            cpu.push_back(s.cpuMs);
        }
        const double best = *std::min_element(wall.begin(), wall.end());
        const double wallMedian = median(wall);
        const double cpuMedian = median(cpu);
        const double worst = row.hasFirst ? std::max(row.first.wallMs, wallMedian) : wallMedian;
        const double worstCpu = row.hasFirst ? std::max(row.first.cpuMs, cpuMedian) : cpuMedian;
        char target[48] = "";
        if (row.target > 0)
            std::snprintf(target, sizeof target, "<= %.0f %s", row.target,
                          worst <= row.target      ? "met"
                          : worstCpu <= row.target ? "met in cpu time"
                                                   : "MISSED");
        char first[16] = "-";
        if (row.hasFirst)
            std::snprintf(first, sizeof first, "%.1f", row.first.wallMs);
        std::printf("%-46s %9s %9.1f %9.1f %9.1f  %s\n", row.name.c_str(), first, best, wallMedian,
                    cpuMedian, target);
    }
}

// Ten million bases of A, C and G in a main editor, with a header line and line breaks every 70
// bases the way a pasted FASTA file has them. TTTTTTTTTT stands once, near the start, so a
// search for it from the end must wrap.
std::u16string mainEditorText(std::size_t bases)
{
    std::mt19937 rng(12345);
    std::u16string text = u">bench sequence\r\n";
    text.reserve(bases + bases / 35 + 64);
    const char16_t alphabet[] = u"ACG";
    for (std::size_t i = 0; i < bases; ++i) {
        text += (i >= 1000 && i < 1010) ? u'T' : alphabet[rng() % 3];
        if (i % 70 == 69)
            text += u"\r\n";
    }
    return text;
}

void findNext(FindDialog* dialog, const QString& pattern)
{
    dialog->setFindText(pattern);
    dialog->findNextButton()->click();
}

} // namespace

int main(int argc, char** argv)
{
    // As the program starts, unless the C library's defaults are to be measured.
    bool defaults = false;
    for (int i = 1; i < argc; ++i)
        defaults = defaults || std::string(argv[i]) == "--fresh-heap";
    if (!defaults)
        helixor::platform::restartWithHugePageHeap(argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::size_t bases = 10'000'000;
    int runs = 5;
    bool reuseHeap = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fresh-heap")
            reuseHeap = false;
        else if (arg.rfind("--bases=", 0) == 0)
            bases = std::strtoul(arg.c_str() + 8, nullptr, 10);
        else if (arg.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(arg.c_str() + 7));
    }
    // As the program does at start-up (platform/memory.h); --fresh-heap measures the C
    // library's defaults, where every large buffer is fresh pages.
    if (reuseHeap)
        helixor::platform::keepLargeBlocksForReuse();
    std::printf("translation window, %zu bases, %d runs, platform %s%s\n", bases, runs,
                qPrintable(QGuiApplication::platformName()),
                reuseHeap ? ", freed memory kept in the heap as the program does" : ", fresh heap");

    QWidget mainWindow;
    mainWindow.resize(900, 700);
    auto* mainEditor = new SequenceEditor(&mainWindow);
    mainEditor->setGeometry(0, 0, 900, 700);
    mainEditor->setText(mainEditorText(bases));
    mainWindow.show();
    // An editor for the steps apart, made after the first run so that it warms nothing for it.
    std::unique_ptr<SequenceEditor> scratchEditor;

    std::vector<Row> rows{
        {"memcpy of the sequence, warm (reference)"},
        {"fill 100 MB of fresh memory (reference)"},
        {"  read main editor text"},
        {"  SplitHeader"},
        {"  CleanDNA"},
        {"  BuildTranslationText Single Strand"},
        {"  BuildTranslationText Translation All"},
        {"  aminoAcidViewText All"},
        {"  editor setText + paint, Translation All"},
        {"  open: create the window"},
        {"  open: hand over the editor's body"},
        {"  open: show (clean, lay out, set the memo)"},
        {"  open: paint"},
        {"open window, painted Single Strand", 300},
        {"switch to Double Strand, painted", 300},
        {"switch to Translation, All, painted", 300},
        {"switch to AA sequence only, painted", 300},
        {"switch back to Single Strand, painted", 300},
        {"DNA search wrapping, Single Strand", 100},
        {"DNA search wrapping, Translation All", 100},
        {"protein search wrapping, AA sequence only", 100},
        {"close window"},
    };
    auto row = [&](const char* name) -> Row& {
        for (Row& r : rows)
            if (r.name == name || r.name == std::string("  ") + name)
                return r;
        std::abort();
    };

    // Run 0 is the first in this process: the window's steps only, as the user meets them.
    for (int run = 0; run <= runs; ++run) {
        const bool firstRun = run == 0;
        // The steps apart, to show where the time goes.
        if (!firstRun) {
            if (!scratchEditor) {
                scratchEditor = std::make_unique<SequenceEditor>();
                scratchEditor->resize(614, 436);
                scratchEditor->show();
            }
            std::u16string copy(bases, u'A');
            const std::u16string src(bases, u'C');
            Stopwatch w;
            std::memcpy(copy.data(), src.data(), bases * sizeof(char16_t));
            row("memcpy of the sequence, warm (reference)").runs.push_back(w.elapsed());
            if (copy[bases / 2] != u'C')
                std::abort();
        }
        if (!firstRun) {
            constexpr std::size_t size = 100u << 20;
            Stopwatch w;
            auto fresh = std::make_unique<char[]>(size); // value-initialised: every page touched
            row("fill 100 MB of fresh memory (reference)").runs.push_back(w.elapsed());
            if (fresh[size / 2] != 0)
                std::abort();
        }
        if (!firstRun) {
            Stopwatch w;
            const std::u16string editorText = mainEditor->text();
            row("read main editor text").runs.push_back(w.elapsed());
            w = Stopwatch();
            std::u16string header;
            const std::u16string body = helixor::SplitHeader(editorText, header);
            row("SplitHeader").runs.push_back(w.elapsed());
            w = Stopwatch();
            const std::u16string dna = helixor::CleanDNA(body);
            row("CleanDNA").runs.push_back(w.elapsed());
            w = Stopwatch();
            std::u16string text =
                helixor::BuildTranslationText(dna, helixor::DisplayView::SingleStrand, 0);
            row("BuildTranslationText Single Strand").runs.push_back(w.elapsed());
            text.clear();
            text.shrink_to_fit();
            w = Stopwatch();
            text = helixor::BuildTranslationText(dna, helixor::DisplayView::Translation, 0);
            row("BuildTranslationText Translation All").runs.push_back(w.elapsed());
            w = Stopwatch();
            scratchEditor->setText(text);
            scratchEditor->repaint();
            row("editor setText + paint, Translation All").runs.push_back(w.elapsed());
            scratchEditor->setText(u"");
            text.clear();
            text.shrink_to_fit();
            w = Stopwatch();
            text = helixor::aminoAcidViewText(dna, 0);
            row("aminoAcidViewText All").runs.push_back(w.elapsed());
        }

        // The window as the user meets it, opened the way the main window opens it. Painting is
        // forced with repaint(), which draws the whole window before it returns.
        Stopwatch w;
        Stopwatch part;
        auto form = std::make_unique<TranslateForm>(&mainWindow);
        row("  open: create the window").add(firstRun, part.elapsed());
        part = Stopwatch();
        form->OrigDNA = helixor::editorBody(*mainEditor); // as the main window hands it over
        row("  open: hand over the editor's body").add(firstRun, part.elapsed());
        part = Stopwatch();
        form->show();
        row("  open: show (clean, lay out, set the memo)").add(firstRun, part.elapsed());
        part = Stopwatch();
        form->repaint();
        QCoreApplication::processEvents();
        row("  open: paint").add(firstRun, part.elapsed());
        row("open window, painted Single Strand").add(firstRun, w.elapsed());

        auto switchTo = [&](int display, const char* name) {
            Stopwatch s;
            form->rgDisplayItems->button(display)->click();
            form->repaint();
            QCoreApplication::processEvents();
            row(name).add(firstRun, s.elapsed());
        };
        auto searchFromEnd = [&](FindDialog* dialog, const QString& pattern, const char* name) {
            form->mlTranslate->setSelStart(form->mlTranslate->textLength());
            Stopwatch s;
            findNext(dialog, pattern);
            form->repaint();
            row(name).add(firstRun, s.elapsed());
            if (form->mlTranslate->selLength() == 0)
                std::printf("search %s found nothing\n", name);
        };

        form->btFindDNA->click();
        searchFromEnd(form->FindDialogDNA, QStringLiteral("tttttttttt"),
                      "DNA search wrapping, Single Strand");
        switchTo(1, "switch to Double Strand, painted");
        switchTo(2, "switch to Translation, All, painted");
        searchFromEnd(form->FindDialogDNA, QStringLiteral("tttttttttt"),
                      "DNA search wrapping, Translation All");
        switchTo(3, "switch to AA sequence only, painted");
        form->btFindProtein->click();
        // TTT TTT TTT in frame 2 codes for FFF, and the other bases never give an F.
        searchFromEnd(form->FindDialogProtein, QStringLiteral("fff"),
                      "protein search wrapping, AA sequence only");
        switchTo(0, "switch back to Single Strand, painted");

        w = Stopwatch();
        form->accept();
        form.reset();
        QCoreApplication::processEvents();
        row("close window").add(firstRun, w.elapsed());
    }

    printTable(rows);
    return 0;
}
