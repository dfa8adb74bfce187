// Features on a five-megabase genome with ten thousand features, offscreen: the editor's paint
// and scroll with the features' bands beside the same without them, typing at the start of the
// sequence (every band after it moves), setting all bands again, and the Features window's
// open (rows worked out, window shown and painted), a row selected that selects the feature's
// span in the editor, a sort and a key filter.
//
//   bench_featureview [google benchmark options]

#include "controls/editordecorations.h"
#include "controls/featurecolors.h"
#include "controls/sequenceeditor.h"
#include "featurewindow/featurerows.h"
#include "featurewindow/featureswindow.h"
#include "featurewindow/featuretablemodel.h"
#include "seqio/feature.h"

#include "bench/support/firstrun.h"
#include "platform/memory.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using helixor::seqio::Feature;
using helixor::seqio::Location;
using helixor::seqio::Qualifier;

constexpr std::size_t bases = 5'000'000;
constexpr std::size_t lineLength = 60;
constexpr std::u16string_view header =
    u">NC_BENCH.1 Benchmark bacterium chromosome, complete genome";

// The record as the editor shows a GenBank file: the header line, then 60 bases a line with
// CR LF after each.
const std::u16string& editorText()
{
    static const std::u16string text = [] {
        std::u16string t(header);
        t += u"\r\n";
        t.reserve(t.size() + bases + 2 * (bases / lineLength + 1));
        std::mt19937 random(20261217);
        const char16_t letters[] = u"ACGT";
        for (std::size_t i = 0; i < bases; ++i) {
            if (i > 0 && i % lineLength == 0)
                t += u"\r\n";
            t += letters[random() & 3u];
        }
        t += u"\r\n";
        return t;
    }();
    return text;
}

// Ten thousand features as a bacterial genome has them: the source, 4,000 genes each with its
// CDS (one in 50 joined, half on the minus strand, with a /translation of 300 residues), and
// misc_feature, promoter, primer_bind, rep_origin, tRNA and repeat_region between them.
const std::vector<Feature>& features()
{
    static const std::vector<Feature> list = [] {
        std::vector<Feature> f;
        f.reserve(10'000);
        f.push_back({"source", Location::range(0, bases), {{"organism", "Benchmark bacterium"}}});
        std::mt19937 random(7);
        const std::string protein(300, 'M');
        constexpr std::size_t stride = bases / 4000; // 1,250
        const char* others[] = {"promoter", "primer_bind", "rep_origin", "tRNA", "repeat_region"};
        for (std::size_t g = 0; g < 4000; ++g) {
            const std::size_t start = g * stride + 50 + random() % 100;
            const std::size_t end = start + 600 + random() % 500;
            const std::string tag = "BB_" + std::to_string(g + 1);
            Location where = Location::range(start, end);
            if (g % 50 == 7)
                where = Location::join(
                    {Location::range(start, start + 300), Location::range(start + 320, end)});
            if (g % 2 == 1)
                where = Location::complement(where);
            f.push_back({"gene", where, {{"gene", "gen" + std::to_string(g)}, {"locus_tag", tag}}});
            f.push_back({"CDS",
                         where,
                         {{"gene", "gen" + std::to_string(g)},
                          {"locus_tag", tag},
                          {"product", "hypothetical protein"},
                          {"translation", protein}}});
            // Between this gene and the next.
            const std::size_t gap = (g + 1) * stride;
            if (g < 1000)
                f.push_back({"misc_feature",
                             Location::range(end + 10, std::min(gap, end + 40)),
                             {{"note", "binding site"}}});
            else if (g < 1000 + 999)
                f.push_back({others[g % 5],
                             Location::range(end + 5, std::min(gap, end + 60)),
                             {{"note", "between genes"}}});
        }
        return f;
    }();
    return list;
}

// The owner's mapping of bases to editor offsets: past the header line, two units of CR LF
// for every full line before the base.
std::int64_t offsetOfBase(std::size_t base)
{
    return static_cast<std::int64_t>(header.size() + 2 + base + 2 * (base / lineLength));
}

std::vector<EditorDecoration> decorationsOf(const std::vector<Feature>& list)
{
    std::vector<EditorDecoration> out;
    out.reserve(list.size() + list.size() / 50);
    for (const Feature& f : list) {
        const QColor color = featureColor(f.key);
        for (const helixor::seqio::LocationPart& p : helixor::seqio::partsOf(f.location))
            if (p.span.remote.empty() && p.span.end > p.span.start)
                out.push_back(
                    {offsetOfBase(p.span.start), offsetOfBase(p.span.end - 1) + 1, color});
    }
    return out;
}

const std::vector<EditorDecoration>& decorations()
{
    static const std::vector<EditorDecoration> list = decorationsOf(features());
    return list;
}

// One editor the size of the main window's, for all benchmarks; main() drops it before the
// application object goes.
std::unique_ptr<SequenceEditor> editorWidget;
SequenceEditor& editor()
{
    if (!editorWidget) {
        editorWidget = std::make_unique<SequenceEditor>();
        editorWidget->resize(900, 640);
        editorWidget->show();
        (void)QTest::qWaitForWindowExposed(editorWidget.get());
        editorWidget->setText(editorText());
    }
    return *editorWidget;
}

void repaint()
{
    editor().viewport()->repaint();
}

// The record loaded afresh, with or without the bands, caret at the start of the sequence.
void load(bool withFeatures)
{
    SequenceEditor& e = editor();
    if (e.textLength() != static_cast<std::ptrdiff_t>(editorText().size()))
        e.setText(editorText());
    if (withFeatures)
        e.setDecorations(decorations());
    else
        e.clearDecorations();
    e.setFocus();
    e.setSelStart(static_cast<std::ptrdiff_t>(header.size() + 2));
    repaint();
}

const char* label(std::int64_t features)
{
    return features == 0 ? "no features" : "10,000 features";
}

void BM_MemcpyOfTheText(benchmark::State& state)
{
    const std::u16string& source = editorText();
    std::vector<char16_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(char16_t));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

// The owner's work after an edit when it sets exact bands: from features to editor offsets.
void BM_DecorationsFromFeatures(benchmark::State& state)
{
    const std::vector<Feature>& list = features();
    for (auto _ : state)
        benchmark::DoNotOptimize(decorationsOf(list));
    state.SetLabel(std::to_string(decorations().size()) + " ranges");
}

// Handing the editor all bands (the vector copied in, as an owner hands over a fresh one).
void BM_SetDecorations(benchmark::State& state)
{
    load(false);
    const std::vector<EditorDecoration>& list = decorations();
    for (auto _ : state)
        editor().setDecorations(list);
    state.SetLabel(std::to_string(list.size()) + " ranges");
}

// A page painted at sixteen places through the genome in turn.
void BM_PaintPage(benchmark::State& state)
{
    load(state.range(0) != 0);
    SequenceEditor& e = editor();
    const std::ptrdiff_t length = e.textLength();
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.scrollToOffset(length / 17 * (1 + k++ % 16));
        state.ResumeTiming();
        repaint();
    }
    state.SetLabel(label(state.range(0)));
}

// Page Down on the scroll bar, painted.
void BM_ScrollPage(benchmark::State& state)
{
    load(state.range(0) != 0);
    SequenceEditor& e = editor();
    e.scrollToOffset(e.textLength() / 3);
    QScrollBar* bar = e.verticalScrollBar();
    for (auto _ : state) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        repaint();
    }
    state.SetLabel(label(state.range(0)));
}

// One base typed at the start of the sequence, painted: 0 without features, 1 with the bands
// moved by the editor, 2 with the owner setting all bands again after the key as well.
void BM_TypeAtStart(benchmark::State& state)
{
    load(state.range(0) != 0);
    SequenceEditor& e = editor();
    std::vector<EditorDecoration> exact = decorations();
    for (auto _ : state) {
        QTest::keyClick(&e, Qt::Key_A);
        if (state.range(0) == 2) {
            for (EditorDecoration& d : exact) {
                ++d.start;
                ++d.end;
            }
            e.setDecorations(exact);
        }
        repaint();
    }
    state.SetLabel(state.range(0) == 0   ? "no features"
                   : state.range(0) == 1 ? "bands moved by the editor"
                                         : "bands set again by the owner");
}

void BM_FeatureRows(benchmark::State& state)
{
    const std::vector<Feature>& list = features();
    for (auto _ : state)
        benchmark::DoNotOptimize(helixor::featureRows(list, bases));
    state.SetLabel(std::to_string(list.size()) + " features");
}

// The Features window from nothing to painted on screen: created, filled, shown, painted.
void BM_OpenFeaturesWindow(benchmark::State& state)
{
    const std::vector<Feature>& list = features();
    for (auto _ : state) {
        auto window = std::make_unique<FeaturesWindow>();
        window->setFeatures(list, bases);
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(list.size()) + " features");
}

// A click on a row, as the user makes it: the window names the feature, the owner selects its
// span in the editor and scrolls there; both windows painted. Rows sorted by length, so that
// two neighbouring rows lie far apart in the genome.
void BM_SelectRow(benchmark::State& state)
{
    load(true);
    const std::vector<Feature>& list = features();
    FeaturesWindow window;
    window.setFeatures(list, bases);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.tbFeatures->horizontalHeader()->setSortIndicator(FeatureTableModel::LengthColumn,
                                                            Qt::AscendingOrder);
    SequenceEditor& e = editor();
    QObject::connect(&window, &FeaturesWindow::featureSelected, &e, [&](int feature) {
        const helixor::FeatureRow& row = window.model()->featureRow(feature);
        const std::int64_t start = offsetOfBase(row.firstBase);
        const std::int64_t end = offsetOfBase(row.endBase - 1) + 1;
        e.setSelStart(end);
        e.setSelLength(0);
        e.setSelStart(start);
        e.setSelLength(end - start);
    });
    QTableView* t = window.tbFeatures;
    int k = 0;
    for (auto _ : state) {
        const QRect cell = t->visualRect(t->model()->index(1 + k++ % 2, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        t->viewport()->repaint();
        repaint();
    }
    if (window.currentFeature() < 0)
        state.SkipWithError("no row selected");
}

// Sorted by location, one way then the other, painted.
void BM_SortByLocation(benchmark::State& state)
{
    FeaturesWindow window;
    window.setFeatures(features(), bases);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    bool up = true;
    for (auto _ : state) {
        window.tbFeatures->horizontalHeader()->setSortIndicator(
            FeatureTableModel::LocationColumn, up ? Qt::AscendingOrder : Qt::DescendingOrder);
        up = !up;
        window.repaint();
    }
}

// The key filter set to CDS and back to all keys in turn, painted.
void BM_FilterByKey(benchmark::State& state)
{
    FeaturesWindow window;
    window.setFeatures(features(), bases);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const int cds = window.cbKeys->findData(QStringLiteral("CDS"));
    bool toCds = true;
    for (auto _ : state) {
        const int i = toCds ? cds : 0;
        toCds = !toCds;
        window.cbKeys->setCurrentIndex(i);
        emit window.cbKeys->activated(i);
        window.repaint();
    }
}

} // namespace

BENCHMARK(BM_MemcpyOfTheText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecorationsFromFeatures)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SetDecorations)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ScrollPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TypeAtStart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FeatureRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFeaturesWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortByLocation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterByKey)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    helixor::bench::defaultRepetitions(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does at start-up; HELIXOR_BENCH_FRESH_HEAP=1 measures the C library's
    // defaults.
    if (qEnvironmentVariableIsEmpty("HELIXOR_BENCH_FRESH_HEAP"))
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
    editorWidget.reset();
    return status;
}
