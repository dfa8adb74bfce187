// The main window's status bar and files on ten megabases: a caret move, a selection and a typed
// character each with the status bar brought up to date, and Open and Save of a FASTA file,
// beside a memcpy of the same size.

#include "app/mainform.h"
#include "controls/sequenceeditor.h"
#include "platform/memory.h"
#include "seqio/sequencefile.h"
#include "sequence/bodystats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// Ten million random bases in one line, with a header line in front.
const std::u16string& oneLine()
{
    static const std::u16string text = [] {
        std::u16string t = u">bench ten megabases\r\n";
        t.reserve(t.size() + bases);
        std::mt19937 random(20261216);
        const char16_t letters[] = u"ACGT";
        for (std::size_t i = 0; i < bases; ++i)
            t += letters[random() & 3u];
        return t;
    }();
    return text;
}

// The same bases as a FASTA file of 60-column lines.
std::string fastaFile()
{
    const std::u16string& text = oneLine();
    std::string out = ">bench ten megabases\n";
    const std::size_t body = text.find(u'\n') + 1;
    for (std::size_t i = body; i < text.size(); i += 60) {
        for (std::size_t j = i; j < std::min(i + 60, text.size()); ++j)
            out += static_cast<char>(text[j]);
        out += '\n';
    }
    return out;
}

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

void loadOneLine()
{
    SequenceEditor* editor = form().mlSequence;
    if (editor->textLength() != static_cast<std::ptrdiff_t>(oneLine().size()))
        editor->setText(oneLine());
}

void BM_Memcpy(benchmark::State& state)
{
    const std::u16string& source = oneLine();
    std::vector<char16_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(source.size()));
}

// A caret put at a random place of the long line: the editor's move and the status bar's
// update, which reads the counts of one block at most.
void BM_StatusAfterCaretMove(benchmark::State& state)
{
    loadOneLine();
    SequenceEditor* editor = form().mlSequence;
    std::mt19937 random(1);
    const auto n = static_cast<std::uint32_t>(editor->textLength());
    for (auto _ : state) {
        editor->setSelStart(static_cast<std::ptrdiff_t>(random() % n));
        benchmark::DoNotOptimize(form().lBasePosition->text());
    }
}

// A selection of a random stretch: its bases and its G/C.
void BM_StatusAfterSelection(benchmark::State& state)
{
    loadOneLine();
    SequenceEditor* editor = form().mlSequence;
    std::mt19937 random(2);
    const auto n = static_cast<std::uint32_t>(editor->textLength());
    for (auto _ : state) {
        const auto start = static_cast<std::ptrdiff_t>(random() % (n / 2));
        editor->setSelStart(start);
        editor->setSelLength(static_cast<std::ptrdiff_t>(random() % (n / 2)));
        benchmark::DoNotOptimize(form().lGC->text());
    }
}

// A typed character in the middle: the edit, the counts of its block recounted, the update.
void BM_StatusAfterTyping(benchmark::State& state)
{
    loadOneLine();
    SequenceEditor* editor = form().mlSequence;
    editor->setFocus();
    editor->setSelStart(editor->textLength() / 2);
    for (auto _ : state)
        QTest::keyClick(editor, Qt::Key_G);
    // Leave the text as it was for the next benchmark.
    editor->setText(oneLine());
}

// The figures alone, as BodyStats gives them.
void BM_BodyStatsFigures(benchmark::State& state)
{
    const std::u16string& text = oneLine();
    helixor::BodyStats stats([&text](std::ptrdiff_t start, std::ptrdiff_t length) {
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    });
    stats.contentsChanged(0, 0, static_cast<std::ptrdiff_t>(text.size()));
    std::mt19937 random(3);
    const auto n = static_cast<std::uint32_t>(text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(stats.figures(static_cast<std::ptrdiff_t>(random() % n), 0));
}

// The counts of the whole text, as after a whole-text command or an Open.
void BM_BodyStatsRecount(benchmark::State& state)
{
    const std::u16string& text = oneLine();
    helixor::BodyStats stats([&text](std::ptrdiff_t start, std::ptrdiff_t length) {
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    });
    const auto n = static_cast<std::ptrdiff_t>(text.size());
    stats.contentsChanged(0, 0, n);
    for (auto _ : state)
        stats.contentsChanged(0, n, n);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The ten-megabase FASTA file, plain or gzip-compressed, written once.
QString benchFile(bool gzip)
{
    const QString path =
        QDir(folder().path())
            .filePath(gzip ? QStringLiteral("ten.fa.gz") : QStringLiteral("ten.fa"));
    if (!QFileInfo::exists(path))
        helixor::seqio::writeFileAtomically(std::filesystem::path(path.toStdU16String()),
                                            fastaFile(), gzip);
    return path;
}

// Open: the file read, the editor's text made and set, the status counts made anew.
void BM_OpenFile(benchmark::State& state)
{
    const bool gzip = state.range(0) != 0;
    const QString path = benchFile(gzip);
    MainForm& w = form();
    for (auto _ : state) {
        state.PauseTiming();
        w.mNewClick();
        state.ResumeTiming();
        if (!w.openFile(path))
            state.SkipWithError("the file did not open");
    }
    state.SetLabel(gzip ? "gzip" : "plain");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            w.mlSequence->textLength());
}

// Save over the file: the text read from the editor, made UTF-8 with LF, written and renamed.
void BM_SaveFile(benchmark::State& state)
{
    const bool gzip = state.range(0) != 0;
    const QString path = benchFile(gzip);
    MainForm& w = form();
    if (!w.openFile(path)) {
        state.SkipWithError("the file did not open");
        return;
    }
    for (auto _ : state) {
        w.mSaveClick();
        if (w.isWindowModified())
            state.SkipWithError("the file was not saved");
    }
    state.SetLabel(gzip ? "gzip" : "plain");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            w.mlSequence->textLength());
    w.mNewClick();
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusAfterCaretMove)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatusAfterSelection)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StatusAfterTyping)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BodyStatsFigures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BodyStatsRecount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // As the program starts.
    helixor::platform::restartWithHugePageHeap(argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    helixor::platform::keepLargeBlocksForReuse();
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.startsWith(QLatin1String("This plugin does not support")))
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    return 0;
}
