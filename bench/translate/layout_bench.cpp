// Throughput of the translation view layout and of find-next on 10 million units, each run
// right after a memcpy of its output's (layout) or its text's (find-next) size into a fresh
// buffer, as every result here is. Both are timed the same way (CPU time); the table at the end
// gives each function's units per second over memcpy's.
#include "sequence/findnext.h"
#include "translate/layout.h"
#include "translate/viewsearch.h"

#include "bench/support/firstrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace helixor;

// Input length in units; the find-next rows are measured against a memcpy of this size.
constexpr std::size_t textUnits = 10'000'000;

// n units, each drawn from the first `letters` entries of alphabet by a seeded generator, so every
// run builds the same text.
std::u16string randomBases(std::size_t n, const char16_t* alphabet, unsigned letters, unsigned seed)
{
    std::mt19937 rng(seed);
    std::u16string s(n, u'A');
    for (char16_t& u : s)
        u = alphabet[rng() % letters];
    return s;
}

// Upper-case bases without line breaks, built once and shared by the layout and laid-out-view
// benchmarks.
const std::u16string& cleanedDna()
{
    static const std::u16string dna = randomBases(textUnits, u"ACGT", 4, 1);
    return dna;
}

// Editor text: mixed-case bases in lines of 60 with CR LF, 10 million units, ending in a
// pattern found nowhere before it.
const std::u16string& editorText()
{
    static const std::u16string text = [] {
        const std::u16string body = randomBases(textUnits, u"ACGTacgt", 8, 2);
        std::u16string t;
        t.reserve(textUnits);
        // A CR LF goes before every 60th base after the first, so each line holds 60 bases. i
        // stays below textUnits, so body[i] is in range; the last pass may run up to two units
        // past textUnits, which the resize trims.
        for (std::size_t i = 0; t.size() < textUnits; ++i) {
            if (i % 60 == 0 && i != 0)
                t += u"\r\n";
            t.push_back(body[i]);
        }
        t.resize(textUnits);
        return t;
    }();
    return text;
}

// 24 units; the find benchmarks search for its lower-case form.
constexpr std::u16string_view needle = u"GATTACAGATTACACCGGTTAACG";

const std::u16string& textWithNeedleAtEnd()
{
    static const std::u16string text = [] {
        std::u16string t = editorText();
        // Overwrites the last 24 units, so the length stays textUnits and the expected hit starts
        // at textUnits - 24.
        t.replace(t.size() - needle.size(), needle.size(), needle);
        return t;
    }();
    return text;
}

void setUnits(benchmark::State& state, std::size_t measuredUnits)
{
    // "units" is the size per iteration, which RatioReporter uses to pair a row with the memcpy of
    // that size; units_per_s is the total over the run's time.
    const auto total = static_cast<double>(measuredUnits) * static_cast<double>(state.iterations());
    state.counters["units"] = static_cast<double>(measuredUnits);
    state.counters["units_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state, std::size_t count)
{
    const std::u16string source(count, u'A');
    for (auto _ : state) {
        // The allocation sits inside the timed loop, as the measured functions build a new string
        // each iteration; ClobberMemory keeps the copy from being dropped.
        std::unique_ptr<char16_t[]> copy(new char16_t[count]);
        std::memcpy(copy.get(), source.data(), count * sizeof(char16_t));
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    setUnits(state, count);
}

void BM_BuildTranslationText_AllFrames(benchmark::State& state)
{
    const std::u16string& dna = cleanedDna();
    std::size_t out = 0;
    for (auto _ : state) {
        std::u16string text = BuildTranslationText(dna, DisplayView::Translation, 0);
        // Every iteration gives the same size, so the last one stands for all; main computes this
        // size up front for the memcpy reference.
        out = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    setUnits(state, out); // output units
}

void BM_BuildTranslationText_SingleStrand(benchmark::State& state)
{
    const std::u16string& dna = cleanedDna();
    std::size_t out = 0;
    for (auto _ : state) {
        std::u16string text = BuildTranslationText(dna, DisplayView::SingleStrand, 0);
        out = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    setUnits(state, out);
}

void BM_FindNext_HitAtEnd(benchmark::State& state)
{
    const std::u16string& text = textWithNeedleAtEnd();
    const std::u16string pattern = u"gattacagattacaccggttaacg";
    for (auto _ : state) {
        // A fresh state each iteration, so nothing left from an earlier search shortens this one.
        FindState find;
        find.reset();
        const FindHit hit = FindNext(find, text, 0, pattern);
        // The lower-case pattern must be found at the upper-case needle; a hit elsewhere or none
        // marks the run as failed.
        if (!hit.found || hit.start != static_cast<std::ptrdiff_t>(text.size() - needle.size()))
            state.SkipWithError("the pattern was not found at the end");
        benchmark::DoNotOptimize(hit);
    }
    setUnits(state, text.size()); // text units, the lower-casing included
}

void BM_FindNext_ShortPatternHitAtEnd(benchmark::State& state)
{
    // A short pattern gives the skip search little room: the worst usual case.
    std::u16string text = editorText();
    // With every T and t turned to A and a, "ttt" can occur only in the last three units set
    // below; the text is prepared before the loop, so this work is not timed.
    std::replace(text.begin(), text.end(), u'T', u'A');
    std::replace(text.begin(), text.end(), u't', u'a');
    text.replace(text.size() - 3, 3, u"TTT");
    for (auto _ : state) {
        FindState find;
        find.reset();
        const FindHit hit = FindNext(find, text, 0, u"ttt");
        if (!hit.found || hit.start != static_cast<std::ptrdiff_t>(text.size() - 3))
            state.SkipWithError("the pattern was not found at the end");
        benchmark::DoNotOptimize(hit);
    }
    setUnits(state, text.size());
}

void BM_FindInLaidOutView_HitAtEnd(benchmark::State& state)
{
    std::u16string dna = cleanedDna();
    dna.replace(dna.size() - needle.size(), needle.size(), needle);
    const std::u16string pattern = u"gattacagattacaccggttaacg";
    for (auto _ : state) {
        FindState find;
        find.reset();
        viewSearchCommonStart(find, 0);
        const FindHit hit = findInLaidOutView(find, dna, DisplayView::Translation, 0, pattern);
        if (!hit.found)
            state.SkipWithError("the pattern was not found");
        benchmark::DoNotOptimize(hit);
    }
    // The DNA's length, the same 10,000,000 units the memcpy reference for this row copies.
    setUnits(state, dna.size());
}

// Prints the table as usual, then each function's rate over that of the memcpy of its size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Prints each run as the console would, then files it: names beginning "memcpy" give the
        // baseline rate for their size, the others become rows; runs with an error or without both
        // counters are left out.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto units = run.counters.find("units");
            const auto rate = run.counters.find("units_per_s");
            if (run.error_occurred || units == run.counters.end() || rate == run.counters.end())
                continue;
            const std::string name = run.benchmark_name();
            if (name.rfind("memcpy", 0) == 0)
                memcpyRates_[units->second.value] = rate->second.value;
            else
                rows_.push_back({name, units->second.value, rate->second.value});
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-56s %12s %14s %14s %9s\n", "function", "units", "units/s",
                    "memcpy units/s", "ratio");
        for (const Row& row : rows_) {
            const auto it = memcpyRates_.find(row.units);
            // When no memcpy of a row's size ran, the baseline and the ratio print as 0.
            const double baseline = it == memcpyRates_.end() ? 0 : it->second;
            std::printf("%-56s %12.0f %14.4g %14.4g %9.3f\n", row.name.c_str(), row.units, row.rate,
                        baseline, baseline > 0 ? row.rate / baseline : 0.0);
        }
        std::printf("(target: ratio >= 0.1)\n");
    }

private:
    struct Row {
        std::string name;
        double units;
        double rate;
    };
    // Keyed by the size as a double; both sides convert the same integer, so the lookup matches
    // exactly.
    std::map<double, double> memcpyRates_;
    std::vector<Row> rows_;
};

void registerWithMemcpy(const char* name, void (*function)(benchmark::State&),
                        std::size_t outputUnits)
{
    // A first-run process runs one iteration, so it sets no minimum time.
    const double minTime = helixor::bench::inFirstRunProcess() ? 0.0 : 1.0;
    // The memcpy of outputUnits is registered right before the function, so the pair runs back to
    // back.
    auto* reference = benchmark::RegisterBenchmark(
        ("memcpy/" + std::to_string(outputUnits)).c_str(), BM_Memcpy, outputUnits);
    auto* measured = benchmark::RegisterBenchmark(name, function);
    for (benchmark::internal::Benchmark* b : {reference, measured}) {
        b->Unit(benchmark::kMillisecond);
        // Outside a first-run process each run lasts at least one second; inside one no MinTime is
        // set, so the name has no "/min_time:" part and its single iteration reports.
        if (minTime > 0)
            b->MinTime(minTime);
    }
}

} // namespace

int main(int argc, char** argv)
{
    helixor::bench::defaultRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds each layout once to learn its output size before registering; this also builds
    // cleanedDna before any timing.
    const std::size_t allFrames =
        BuildTranslationText(cleanedDna(), DisplayView::Translation, 0).size();
    const std::size_t singleStrand =
        BuildTranslationText(cleanedDna(), DisplayView::SingleStrand, 0).size();
    registerWithMemcpy("BuildTranslationText/all frames", BM_BuildTranslationText_AllFrames,
                       allFrames);
    registerWithMemcpy("BuildTranslationText/single strand", BM_BuildTranslationText_SingleStrand,
                       singleStrand);
    // Find-next and the view search read textUnits units, so their memcpy references use that
    // size.
    registerWithMemcpy("FindNext/hit at the end", BM_FindNext_HitAtEnd, textUnits);
    registerWithMemcpy("FindNext/3-unit pattern, hit at the end", BM_FindNext_ShortPatternHitAtEnd,
                       textUnits);
    registerWithMemcpy("findInLaidOutView/hit at the end", BM_FindInLaidOutView_HitAtEnd,
                       textUnits);
    // Passed as the display, so the ratio table follows the usual output; a first-run child does
    // not use it.
    RatioReporter reporter;
    const int status = helixor::bench::runWithFirstRun(argv[0], &reporter);
    benchmark::Shutdown();
    return status;
}
