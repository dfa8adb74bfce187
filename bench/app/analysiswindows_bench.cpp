// The Restriction Sites window and the ORF Map on a five-megabase genome (E. coli's size),
// offscreen: opening each to its first paint, and the restriction table's filters redrawn.
// Prints a table of the first run in this fresh process (as a user meets it: nothing else has
// run yet) and the best and median wall time and the median processor time of the warm runs
// after it, with the restriction window's opening steps measured apart.
//
//   bench_analysiswindows [--bases=N] [--runs=N] [--fresh-heap] [--orf-map-first]
//
// --orf-map-first opens the ORF Map before the restriction window in each run, so that its
// first-run figure is that of a fresh process too.

#include "analysis/enzymes.h"
#include "analysis/restrictionsearch.h"
#include "analysis/restrictiontext.h"
#include "analysiswindows/orfmapwindow.h"
#include "analysiswindows/restrictionwindow.h"
#include "controls/sequenceeditor.h"
#include "platform/memory.h"
#include "sequence/header.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One measurement in milliseconds: elapsed real time and the processor time the process used over
// the same span.
struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
};

// Starts timing when constructed; main restarts a stopwatch by assigning a fresh one, as in `w =
// Stopwatch()`, so one variable can time consecutive steps.
class Stopwatch {
public:
    Stopwatch() : wall_(Clock::now()), cpu_(std::clock()) {}
    Sample elapsed() const
    {
        // The processor figure converts clock ticks to milliseconds: for example, 25,000 ticks at
        // a CLOCKS_PER_SEC of 1,000,000 gives 1000 × 25,000 / 1,000,000 = 25 ms.
        return {std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(),
                1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC};
    }

private:
    Clock::time_point wall_;
    std::clock_t cpu_;
};

// One printed line of the table; the first run's sample is stored alone in `first`, while warm
// runs accumulate in `runs`.
struct Row {
    Row(std::string rowName, double targetMs = 0) : name(std::move(rowName)), target(targetMs) {}
    std::string name;
    double target; // ms; 0: no target
    std::vector<Sample> runs;
    bool hasFirst = false;
    Sample first;

    // The sample goes to `first` for run 0 and is appended to `runs` otherwise, so a row gets at
    // most one first-run value.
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

// Takes the vector by value so that sorting leaves the caller's order alone; with an even count it
// returns the upper middle, e.g. {1,2,3,4} gives index 2, value 3. The vector must not be empty,
// and every caller checks that first.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printTable(const std::vector<Row>& rows)
{
    std::printf("%-44s %9s %9s %9s %9s %9s  %s\n", "step", "first ms", "first cpu", "best ms",
                "median", "cpu ms", "target");
    for (const Row& row : rows) {
        // Rows with no samples at all are left out; the steps measured apart only ever get warm
        // samples, so their "first" columns print "-".
        if (row.runs.empty() && !row.hasFirst)
            continue;
        std::vector<double> wall;
        std::vector<double> cpu;
        for (const Sample& s : row.runs) {
            wall.push_back(s.wallMs);
            cpu.push_back(s.cpuMs);
        }
        const double best = wall.empty() ? 0 : *std::min_element(wall.begin(), wall.end());
        const double wallMedian = wall.empty() ? 0 : median(wall);
        const double cpuMedian = cpu.empty() ? 0 : median(cpu);
        // A target is judged against the worse of the first run and the warm median. For example,
        // with a first run of 340 ms, a median of 180 and a target of 300, it is missed in wall
        // time, but a first processor time of 250 reports "met in cpu time".
        const double worst = row.hasFirst ? std::max(row.first.wallMs, wallMedian) : wallMedian;
        const double worstCpu = row.hasFirst ? std::max(row.first.cpuMs, cpuMedian) : cpuMedian;
        // snprintf truncates to the buffer size, so an over-long figure is cut short instead of
        // overflowing.
        char target[48] = "";
        if (row.target > 0)
            std::snprintf(target, sizeof target, "<= %.0f %s", row.target,
                          worst <= row.target      ? "met"
                          : worstCpu <= row.target ? "met in cpu time"
                                                   : "MISSED");
        char first[16] = "-";
        char firstCpu[16] = "-";
        if (row.hasFirst) {
            std::snprintf(first, sizeof first, "%.1f", row.first.wallMs);
            std::snprintf(firstCpu, sizeof firstCpu, "%.1f", row.first.cpuMs);
        }
        std::printf("%-44s %9s %9s %9.1f %9.1f %9.1f  %s\n", row.name.c_str(), first, firstCpu,
                    best, wallMedian, cpuMedian, target);
    }
}

// A genome of `bases` random bases with E. coli's G+C (50.8 %), 80 to a line under a header,
// as a downloaded FASTA file is pasted.
std::u16string genomeText(std::size_t bases)
{
    // A fixed seed yields the same genome in every process, so runs and machines compare like for
    // like.
    std::mt19937 rng(5000000);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    std::u16string text = u">genome generated, 5 Mb\n";
    // Room for the bases, one newline per 80 bases, and the header line.
    text.reserve(bases + bases / 80 + 64);
    for (std::size_t i = 0; i < bases; ++i) {
        const double r = draw(rng);
        // The thresholds give A 24.6 %, T 25.4 %, G 25.4 % and C 24.6 %.
        text += r < 0.246 ? u'A' : r < 0.5 ? u'T' : r < 0.754 ? u'G' : u'C';
        // A newline follows every 80th base (i = 79, 159, …); when `bases` is not a multiple of
        // 80, the last line ends without one.
        if (i % 80 == 79)
            text += u'\n';
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // This flag is read in its own pass, before QApplication exists and before the other options
    // are parsed.
    bool defaults = false;
    for (int i = 1; i < argc; ++i)
        defaults = defaults || std::string(argv[i]) == "--fresh-heap";
    if (!defaults)
        helixor::platform::restartWithHugePageHeap(argv);
    // Offscreen rendering is used only when the environment has not already chosen a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication can take Qt's own options out of argc and argv, so the option loop below sees
    // only what remains.
    QApplication app(argc, argv);

    std::size_t bases = 5'000'000;
    int runs = 5;
    bool orfMapFirst = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--orf-map-first")
            orfMapFirst = true;
        else if (arg.rfind("--bases=", 0) == 0)
            bases = std::strtoul(arg.c_str() + 8, nullptr, 10);
        else if (arg.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(arg.c_str() + 7));
    }
    if (!defaults)
        helixor::platform::keepLargeBlocksForReuse();
    std::printf("analysis windows, %zu bases, %d warm runs, platform %s%s\n", bases, runs,
                qPrintable(QGuiApplication::platformName()), defaults ? ", fresh heap" : "");

    QWidget mainWindow;
    mainWindow.resize(900, 700);
    // The editor is owned by mainWindow through its parent, so it is never deleted here.
    auto* editor = new SequenceEditor(&mainWindow);
    editor->setGeometry(0, 0, 900, 700);
    editor->setText(genomeText(bases));
    mainWindow.show();

    // Rows print in this order; names starting with two spaces are indented sub-steps. The numbers
    // are targets of 300 ms for opening a window and 50 ms for a filter change.
    std::vector<Row> rows{
        {"  read the editor's text"},
        {"  site letters"},
        {"  search, every enzyme with cuts"},
        {"  cut positions"},
        {"  open: create (search, table)"},
        {"  open: show and paint"},
        {"Restriction Sites: open, painted", 300},
        {"filter: single cutters, painted", 50},
        {"filter: 6-base sites, painted", 50},
        {"filter: name box \"Bsa\", painted", 50},
        {"filter: back to any, painted", 50},
        {"ORF Map: open, painted", 300},
    };
    // Finds a row by its name with or without the two-space indent; an unknown name aborts the
    // program, so a mistyped label cannot lose its samples.
    auto row = [&](const char* name) -> Row& {
        for (Row& r : rows)
            if (r.name == name || r.name == std::string("  ") + name)
                return r;
        std::abort();
    };

    // Run 0 is the first run and runs 1 to `runs` are warm, so the loop makes runs + 1 passes.
    for (int run = 0; run <= runs; ++run) {
        const bool firstRun = run == 0;
        // The steps apart, after the first run so that they warm nothing for it.
        if (!firstRun) {
            using namespace helixor::analysis;
            Stopwatch w;
            const std::u16string all = editor->text();
            row("read the editor's text").add(false, w.elapsed());
            const helixor::HeaderSplit split = helixor::splitHeaderView(all);
            w = Stopwatch();
            const std::vector<std::uint8_t> letters = siteLetters(split.body);
            row("site letters").add(false, w.elapsed());
            std::vector<const Enzyme*> withCuts;
            for (const Enzyme& e : rebaseEnzymes())
                if (!e.cuts.empty())
                    withCuts.push_back(&e);
            // Building the search is not timed; only its run is.
            const RestrictionSearch search(std::move(withCuts));
            w = Stopwatch();
            const RestrictionResult result =
                search.run(letters, Topology::Linear, RestrictionWindow::countLimit);
            row("search, every enzyme with cuts").add(false, w.elapsed());
            w = Stopwatch();
            const auto positions = cutPositions(search, result);
            row("cut positions").add(false, w.elapsed());
        }

        auto openOrfMap = [&] {
            Stopwatch w;
            auto* orfs = new OrfMapWindow(editor, &mainWindow);
            orfs->show();
            // repaint paints synchronously, and processEvents then handles whatever the show
            // queued, so the time includes both before the row is recorded.
            orfs->repaint();
            QCoreApplication::processEvents();
            row("ORF Map: open, painted").add(firstRun, w.elapsed());
            if (firstRun)
                std::printf("ORF map: %zu ORFs\n", orfs->orfs().size());
            // The window is deleted each run so that the next run opens it from scratch; the
            // events this queues are handled before the next timing starts.
            delete orfs;
            QCoreApplication::processEvents();
        };
        if (orfMapFirst)
            openOrfMap();

        // `w` times the whole opening, while `part` is restarted between creation and painting, so
        // the two sub-rows add up to about the total.
        Stopwatch w;
        Stopwatch part;
        auto* window = new RestrictionWindow(editor, &mainWindow);
        row("  open: create (search, table)").add(firstRun, part.elapsed());
        part = Stopwatch();
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        row("  open: show and paint").add(firstRun, part.elapsed());
        row("Restriction Sites: open, painted").add(firstRun, w.elapsed());

        // Each change is followed by a synchronous repaint and event handling, matching how the
        // opening was timed.
        auto filter = [&](const char* name, auto change) {
            Stopwatch s;
            change();
            window->repaint();
            QCoreApplication::processEvents();
            row(name).add(firstRun, s.elapsed());
        };
        filter("filter: single cutters, painted", [&] { window->cbCuts->setCurrentIndex(1); });
        // Each filter first resets the one set before it, so only one filter is active at any time
        // and the last step returns to no filter.
        filter("filter: 6-base sites, painted", [&] {
            window->cbCuts->setCurrentIndex(0);
            window->cbSiteLength->setCurrentIndex(3);
        });
        filter("filter: name box \"Bsa\", painted", [&] {
            window->cbSiteLength->setCurrentIndex(0);
            window->edNames->setText(QStringLiteral("Bsa"));
        });
        filter("filter: back to any, painted", [&] { window->edNames->clear(); });
        if (firstRun)
            std::printf("restriction table: %d enzymes shown\n", window->tbEnzymes->rowCount());
        // The restriction window is gone before the ORF Map opens, so the two are never shown
        // together.
        delete window;
        QCoreApplication::processEvents();
        if (!orfMapFirst)
            openOrfMap();
    }
    printTable(rows);
    return 0;
}
