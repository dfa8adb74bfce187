// The main window's commands on a ten-million-base FASTA text, each from the handler call to the
// repainted editor, with the parts they are made of (reading the editor, the sequence function,
// setting the editor text) beside a memcpy of the same size.

#include "app/mainform.h"
#include "controls/finddialog.h"
#include "controls/sequenceeditor.h"
#include "sequence/commands.h"
#include "sequence/filters.h"
#include "sequence/header.h"
#include "sequence/transforms.h"

#include "bench/support/firstrun.h"
#include "platform/memory.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Ten million by default; HELIXOR_BENCH_BASES sets another size (250000000 for a chromosome).
const std::size_t bases = [] {
    const char* given = std::getenv("HELIXOR_BENCH_BASES");
    const unsigned long long n = given != nullptr ? std::strtoull(given, nullptr, 10) : 0;
    return n > 8 ? static_cast<std::size_t>(n) : std::size_t{10'000'000};
}();
constexpr std::size_t lineLength = 60;

// A header line and `bases` random bases in 60-column lines, CR LF between them. The bases
// start with a marker that random ACGT text cannot hold, for the Find that has to wrap.
const std::u16string& fasta()
{
    static const std::u16string text = [] {
        std::u16string t = u">bench megabases\r\n";
        t.reserve(t.size() + bases + 2 * (bases / lineLength + 1));
        std::mt19937 random(20261215);
        const char16_t letters[] = u"ACGT";
        for (std::size_t i = 0; i < bases; ++i) {
            if (i > 0 && i % lineLength == 0)
                t += u"\r\n";
            t += i < 8 ? u"NNNNNNNN"[i] : letters[random() & 3u];
        }
        return t;
    }();
    return text;
}

std::u16string lowered(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

// One window for all benchmarks, shown offscreen at its designed size; main() closes it
// before the application object goes.
std::unique_ptr<MainForm> window;

MainForm& form()
{
    if (!window) {
        window = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    return *window;
}

void repaint()
{
    form().mlSequence->viewport()->repaint();
}

void load(const std::u16string& text)
{
    form().mlSequence->setText(text);
    repaint();
}

void setUnits(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fasta().size()));
}

// A command whose result differs from its input every time: no reload needed.
void runToggling(benchmark::State& state, void (MainForm::*handler)())
{
    load(fasta());
    for (auto _ : state) {
        (form().*handler)();
        repaint();
    }
    setUnits(state);
}

// A command whose second run would change nothing: the text is loaded before each run.
void runFresh(benchmark::State& state, void (MainForm::*handler)(), const std::u16string& text)
{
    for (auto _ : state) {
        state.PauseTiming();
        load(text);
        state.ResumeTiming();
        (form().*handler)();
        repaint();
    }
    setUnits(state);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::u16string& source = fasta();
    std::vector<char16_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    setUnits(state);
}

void BM_Complement(benchmark::State& state)
{
    runToggling(state, &MainForm::btComplementClick);
}

void BM_Reverse(benchmark::State& state)
{
    runToggling(state, &MainForm::btReverseClick);
}

void BM_DnaCleanUp(benchmark::State& state)
{
    runFresh(state, &MainForm::btCleanupClick, fasta());
}

void BM_UpperCase(benchmark::State& state)
{
    static const std::u16string lower = lowered(fasta());
    runFresh(state, &MainForm::UpperCase1Click, lower);
}

// The caret stands just after the only hit: the search runs to the end, wraps and finds it.
void BM_FindWrapping(benchmark::State& state)
{
    load(fasta());
    MainForm& w = form();
    w.mFindClick();
    w.FindDialog->setFindText(QStringLiteral("nnnnnnnn"));
    const std::ptrdiff_t hit = static_cast<std::ptrdiff_t>(fasta().find(u"NNNNNNNN"));
    for (auto _ : state) {
        state.PauseTiming();
        w.mlSequence->setSelStart(hit + 1);
        state.ResumeTiming();
        w.FindDialogFind();
        repaint();
        if (w.mlSequence->selStart() != hit)
            state.SkipWithError("the wrapped search missed");
    }
    w.FindDialog->close();
    setUnits(state);
}

// Includes showing the report box, which is closed as soon as it is up.
void BM_PrimerCheck(benchmark::State& state)
{
    load(fasta());
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start();
    for (auto _ : state) {
        form().btPrimerCheckClick();
        repaint();
    }
    setUnits(state);
}

// One typed character in the cleaned text, a single line of ten million bases: 0 in the
// middle and 1 at the end, typed as soon as the caret is there; 2 in the middle once the caret
// has stood there a moment, as it does before a user types; 3 the same in the FASTA text of
// 60-base lines.
void BM_TypeInCleanedLine(benchmark::State& state)
{
    static const std::u16string cleaned = helixor::CleanDNA(helixor::splitHeaderView(fasta()).body);
    load(state.range(0) == 3 ? fasta() : cleaned);
    SequenceEditor* editor = form().mlSequence;
    const std::ptrdiff_t where =
        state.range(0) == 1 ? editor->textLength() : editor->textLength() / 2;
    editor->setFocus();
    editor->setSelStart(where);
    editor->setSelLength(0);
    repaint();
    if (state.range(0) >= 2)
        QTest::qWait(500);
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_A);
        repaint();
    }
    static const char* const labels[] = {"middle", "end", "middle, settled", "FASTA, settled"};
    state.SetLabel(labels[state.range(0)]);
}

// The parts a whole-text command is made of.
void BM_PartReadText(benchmark::State& state)
{
    load(fasta());
    for (auto _ : state)
        benchmark::DoNotOptimize(form().mlSequence->text());
    setUnits(state);
}

void BM_PartComplementFunction(benchmark::State& state)
{
    const std::u16string_view body = helixor::splitHeaderView(fasta()).body;
    for (auto _ : state)
        benchmark::DoNotOptimize(helixor::Complement(body));
    setUnits(state);
}

void BM_PartSetText(benchmark::State& state)
{
    static const std::u16string other = lowered(fasta());
    bool flip = false;
    for (auto _ : state) {
        form().mlSequence->setText(flip ? fasta() : other);
        flip = !flip;
    }
    setUnits(state);
}

void BM_PartRepaint(benchmark::State& state)
{
    load(fasta());
    for (auto _ : state)
        repaint();
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Complement)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DnaCleanUp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reverse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpperCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindWrapping)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrimerCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeInCleanedLine)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PartReadText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartComplementFunction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartSetText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PartRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    // As the program does at start-up; HELIXOR_BENCH_FRESH_HEAP=1 measures the C library's
    // defaults, where every large buffer is fresh pages.
    const bool asTheProgram = qEnvironmentVariableIsEmpty("HELIXOR_BENCH_FRESH_HEAP");
    if (asTheProgram)
        helixor::platform::restartWithHugePageHeap(argv);
    helixor::bench::defaultRepetitions(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (asTheProgram)
        helixor::platform::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    // The offscreen platform warns of every window feature it lacks; the figures matter here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.startsWith(QLatin1String("This plugin does not support")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = helixor::bench::runWithFirstRun(argv[0]);
    benchmark::Shutdown();
    window.reset();
    return status;
}
