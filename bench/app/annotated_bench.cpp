// The main window on a bacterial-sized GenBank genome: five megabases with 10,000 features
// (5,000 genes and their CDS, half of them on the minus strand). Open to the first paint of
// the editor with its features, the Features window opened, a row selected there, and a key
// typed at the start of the sequence (every feature after it moves), each with the paint it
// causes; and for comparison the same key typed at the start of the same sequence as FASTA.

#include "app/mainform.h"
#include "bench/support/firstrun.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "featurewindow/featureswindow.h"
#include "featurewindow/featuretablemodel.h"
#include "platform/memory.h"
#include "seqio/annotatedwriter.h"
#include "seqio/feature.h"
#include "seqio/sequencefile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr std::size_t genomeLength = 5'000'000;
constexpr std::size_t genes = 5'000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// The genome as a GenBank file (and as FASTA), written once per process.
QString genomeFile(bool fasta)
{
    const QString genBank = QDir(folder().path()).filePath(QStringLiteral("genome.gbk"));
    const QString plain = QDir(folder().path()).filePath(QStringLiteral("genome.fa"));
    if (!QFileInfo::exists(genBank)) {
        using namespace helixor::seqio;
        FileRecord record;
        record.hasHeader = true;
        record.id = "BENCH_000001.1";
        record.description = "Benchmark bacterium chromosome, complete genome";
        std::mt19937 random(20261217);
        record.sequence.reserve(genomeLength);
        for (std::size_t i = 0; i < genomeLength; ++i)
            record.sequence += "ACGT"[random() & 3u];
        auto annotation = std::make_shared<Annotation>();
        annotation->name = "BENCH_000001";
        annotation->molecule = "DNA";
        annotation->topology = Topology::Circular;
        annotation->division = "BCT";
        annotation->date = "17-DEC-2026";
        const std::size_t step = genomeLength / genes;
        for (std::size_t g = 0; g < genes; ++g) {
            const std::size_t start = g * step + 50;
            const std::size_t end = start + step - 120;
            Location location = Location::range(start, end);
            if (g % 2 == 1)
                location = Location::complement(location);
            const std::string tag = "BENCH_" + std::to_string(g + 1);
            annotation->features.push_back(
                {"gene", location, {{"gene", "gen" + std::to_string(g)}, {"locus_tag", tag}}});
            annotation->features.push_back(
                {"CDS",
                 location,
                 {{"gene", "gen" + std::to_string(g)},
                  {"locus_tag", tag},
                  {"codon_start", "1", Qualifier::Form::Unquoted},
                  {"transl_table", "11", Qualifier::Form::Unquoted},
                  {"product", "hypothetical protein number " + std::to_string(g)}}});
        }
        record.annotation = std::move(annotation);
        std::string bytes;
        appendGenBank(record, bytes);
        writeFileAtomically(toPath(genBank), bytes, false);
        std::string text = ">" + record.id + " " + record.description + "\n";
        for (std::size_t i = 0; i < genomeLength; i += 60)
            text.append(record.sequence, i, 60).append("\n");
        writeFileAtomically(toPath(plain), text, false);
    }
    return fasta ? plain : genBank;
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

// The file open in the window; a fresh window when it holds another.
void opened(bool fasta)
{
    MainForm& w = form();
    if (w.filePath() != genomeFile(fasta)) {
        // The typing benchmarks leave the text as it was: no question before leaving it.
        w.setWindowModified(false);
        w.mNewClick();
        w.openFile(genomeFile(fasta));
    }
}

// What the user waits for after an action: the events it queued handled and the editor
// painted.
void settle(QWidget* painted)
{
    QCoreApplication::processEvents();
    painted->repaint();
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QString path = genomeFile(false);
    for (auto _ : state) {
        state.PauseTiming();
        window.reset();
        MainForm& w = form();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!w.openFile(path))
            state.SkipWithError("the genome did not open");
        settle(w.mlSequence->viewport());
    }
    state.SetLabel(std::to_string(form().document().features().size()) + " features");
}

void BM_FeaturesWindowOpen(benchmark::State& state)
{
    opened(false);
    MainForm& w = form();
    for (auto _ : state) {
        state.PauseTiming();
        if (FeaturesWindow* old = w.featuresWindow())
            delete old;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.mFeatures->trigger();
        settle(w.featuresWindow());
    }
}

void BM_FeatureRowSelect(benchmark::State& state)
{
    opened(false);
    MainForm& w = form();
    if (w.featuresWindow() == nullptr)
        w.mFeatures->trigger();
    FeaturesWindow* list = w.featuresWindow();
    std::mt19937 random(5);
    for (auto _ : state) {
        const int row = static_cast<int>(random() % (2 * genes));
        list->tbFeatures->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        settle(w.mlSequence->viewport());
    }
}

// A key typed at the first base, then taken back with Backspace: two edits per iteration,
// each moving every feature, painted, the list refreshed.
void BM_TypeAtStart(benchmark::State& state)
{
    const bool fasta = state.range(0) != 0;
    opened(fasta);
    MainForm& w = form();
    SequenceEditor* editor = w.mlSequence;
    editor->setFocus();
    const std::ptrdiff_t first = editor->plainText().indexOf(QLatin1Char('\n')) + 1;
    for (auto _ : state) {
        editor->setSelStart(first);
        QTest::keyClick(editor, Qt::Key_G);
        settle(editor->viewport());
        QTest::keyClick(editor, Qt::Key_Backspace);
        settle(editor->viewport());
    }
    state.SetLabel(fasta ? "FASTA, per two keys" : "GenBank, per two keys");
}

} // namespace

BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FeaturesWindowOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FeatureRowSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypeAtStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    helixor::bench::defaultRepetitions(argc, argv);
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
    const int status = helixor::bench::runWithFirstRun(argv[0]);
    benchmark::Shutdown();
    window.reset();
    return status;
}
