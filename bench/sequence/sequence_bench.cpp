// Throughput of the whole-text sequence functions on 10 million code units of sequence text in
// 60-column lines, each reported beside a memcpy of the same bytes measured in the same run:
// the "vs_memcpy" counter is the function's units per second over memcpy's. The byte forms
// (Bytes...) run on the same text as bytes, beside a memcpy of those bytes.

#include "bench/support/firstrun.h"
#include "sequence/bytes.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/geneticcodes.h"
#include "sequence/patternmatcher.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace {

// Length of the test text in UTF-16 units; every rate below counts these units, line breaks
// included.
constexpr std::size_t textUnits = 10'000'000;

// Built once on first use and shared by every benchmark, so the generation is never timed. Each
// line is 60 bases from "ACGTacgt" then CR LF, 62 units in all, and the fixed seed gives the same
// text on every run.
const std::u16string& sequenceText()
{
    static const std::u16string text = [] {
        std::u16string t;
        t.reserve(textUnits);
        std::mt19937 rng(42);
        const char16_t bases[] = u"ACGTacgt";
        std::size_t column = 0;
        // The loop may overshoot by one: at size 9,999,999 with a full line it appends CR LF to
        // reach 10,000,001, and the resize below drops the trailing LF.
        while (t.size() < textUnits) {
            if (column == 60) {
                t += u"\r\n";
                column = 0;
                continue;
            }
            // rng() % 8 picks one of the eight letters; the array's terminating null, at index 8,
            // is never picked.
            t.push_back(bases[rng() % 8]);
            ++column;
        }
        t.resize(textUnits);
        return t;
    }();
    return text;
}

// memcpy of the text's bytes into a fresh buffer, best of several rounds, in units per second
// of processor time (as the benchmarks' own rates are), so a busy machine skews both alike.
double memcpyRate()
{
    // Best of 200 rounds rather than the mean, so one interrupted round does not lower the
    // baseline. The buffer is allocated inside the timed span, as the Memcpy benchmark's copy is.
    static const double rate = [] {
        const std::u16string& text = sequenceText();
        double best = 1e300;
        for (int round = 0; round < 200; ++round) {
            const std::clock_t t0 = std::clock();
            std::u16string copy(text.size(), u'\0');
            std::memcpy(copy.data(), text.data(), text.size() * sizeof(char16_t));
            // Without these the compiler may drop the copy, since the buffer is never read.
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            const std::clock_t t1 = std::clock();
            best = std::min(best, static_cast<double>(t1 - t0) / CLOCKS_PER_SEC);
        }
        // Units per second: 10,000,000 units over the best round's seconds.
        return static_cast<double>(text.size()) / best;
    }();
    return rate;
}

// The same text narrowed unit by unit to char; every unit is an ASCII letter, CR or LF, so nothing
// is lost.
const std::string& byteText()
{
    static const std::string text(sequenceText().begin(), sequenceText().end());
    return text;
}

// The byte baseline, measured as memcpyRate is but over byteText's 10,000,000 bytes, half the
// bytes the sixteen-bit copy moves.
double byteMemcpyRate()
{
    static const double rate = [] {
        const std::string& text = byteText();
        double best = 1e300;
        for (int round = 0; round < 200; ++round) {
            const std::clock_t t0 = std::clock();
            std::string copy(text.size(), '\0');
            std::memcpy(copy.data(), text.data(), text.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            const std::clock_t t1 = std::clock();
            best = std::min(best, static_cast<double>(t1 - t0) / CLOCKS_PER_SEC);
        }
        return static_cast<double>(text.size()) / best;
    }();
    return rate;
}

// Runs f on the whole text each iteration and keeps the result through DoNotOptimize so the call
// is not removed. Counters marked kIsRate are divided by the run's time, so units_per_s is units
// times iterations over seconds, and vs_memcpy, the same total first divided by baseline, comes
// out as units_per_s over memcpy's rate: 5e9 units/s against a 1e10 baseline gives 0.5.
template <typename Text, typename F>
void measure(benchmark::State& state, const Text& text, double baseline, F f)
{
    for (auto _ : state) {
        auto result = f(text);
        benchmark::DoNotOptimize(result);
    }
    const auto units = static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["units_per_s"] = benchmark::Counter(
        units * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A plain counter, shown unchanged so each row carries its own baseline.
    state.counters["memcpy_units_per_s"] = baseline;
    // Filled in by the reporter below from the measured rate.
    state.counters["vs_memcpy"] = benchmark::Counter(
        units * static_cast<double>(state.iterations()) / baseline, benchmark::Counter::kIsRate);
}

// Sixteen-bit forms run over sequenceText against memcpyRate.
template <typename F> void run(benchmark::State& state, F f)
{
    measure(state, sequenceText(), memcpyRate(), f);
}

// Byte forms run over byteText against byteMemcpyRate; mixing them would compare a function with a
// copy of a different width.
template <typename F> void runBytes(benchmark::State& state, F f)
{
    measure(state, byteText(), byteMemcpyRate(), f);
}

// A vs_memcpy near 1 here checks the baseline: the same copy timed by the benchmark loop instead
// of by clock().
void Memcpy(benchmark::State& state)
{
    run(state, [](std::u16string_view t) {
        std::u16string copy(t.size(), u'\0');
        std::memcpy(copy.data(), t.data(), t.size() * sizeof(char16_t));
        return copy;
    });
}
void CleanDna(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::CleanDNA(t); });
}
void CleanProtein(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::CleanProtein(t); });
}
void Complement(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::Complement(t); });
}
void Reverse(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::reverseText(t); });
}
void ReverseComplement(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::reverseComplement(t); });
}
void UpperCase(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::upperCase(t); });
}
void LowerCase(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::lowerCase(t); });
}
void InvertCase(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::invertCase(t); });
}
void ReplaceTWithU(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::replaceTWithU(t); });
}
// The two translation benchmarks differ only in the last argument passed to TranslateFrame.
void TranslateCompact(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::TranslateFrame(t, 1, false); });
}
void TranslateAligned(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::TranslateFrame(t, 1, true); });
}
void PrimerStats(benchmark::State& s)
{
    run(s, [](std::u16string_view t) { return helixor::primerStats(t); });
}

void BytesMemcpy(benchmark::State& state)
{
    runBytes(state, [](std::string_view t) {
        std::string copy(t.size(), '\0');
        std::memcpy(copy.data(), t.data(), t.size());
        return copy;
    });
}
void BytesIsAscii(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::isAscii(t); });
}
void BytesCleanDna(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::CleanDNA(t); });
}
void BytesCleanProtein(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::CleanProtein(t); });
}
void BytesComplement(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::Complement(t); });
}
void BytesReverse(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::reverseText(t); });
}
void BytesReverseComplement(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::reverseComplement(t); });
}
void BytesUpperCase(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::upperCase(t); });
}
void BytesLowerCase(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::lowerCase(t); });
}
void BytesInvertCase(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::invertCase(t); });
}
void BytesReplaceTWithU(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) { return helixor::replaceTWithU(t); });
}
// The table lookup runs inside the timed lambda; BytesTranslateResolved below uses table 2 with
// '*' and true as extra arguments.
void BytesTranslateFrame(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) {
        return helixor::translateFrame(t, 0, *helixor::codonTable(1));
    });
}
void BytesTranslateResolved(benchmark::State& s)
{
    runBytes(s, [](std::string_view t) {
        return helixor::translateFrame(t, 0, *helixor::codonTable(2), '*', true);
    });
}
// Every hit of a pattern, counted.
std::size_t countHits(const helixor::PatternMatcher& matcher, std::string_view t)
{
    std::size_t hits = 0;
    // Returning the count gives DoNotOptimize a value that depends on every hit, so the search
    // cannot be dropped.
    matcher.forEachMatch(t, [&](std::size_t) { ++hits; });
    return hits;
}
// The matcher is built once, outside the timed loop, so only the search is measured; its second
// argument is false here and true for the pattern with N below.
void BytesFindPlain(benchmark::State& s)
{
    const helixor::PatternMatcher matcher("GAATTC", false);
    runBytes(s, [&](std::string_view t) { return countHits(matcher, t); });
}
void BytesFindDegenerate(benchmark::State& s)
{
    const helixor::PatternMatcher matcher("GCNNGC", true);
    runBytes(s, [&](std::string_view t) { return countHits(matcher, t); });
}

} // namespace

// Each benchmark reports in milliseconds; registration order is run order, so the sixteen-bit
// forms run before the byte forms.
BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(CleanDna)->Unit(benchmark::kMillisecond);
BENCHMARK(CleanProtein)->Unit(benchmark::kMillisecond);
BENCHMARK(Complement)->Unit(benchmark::kMillisecond);
BENCHMARK(Reverse)->Unit(benchmark::kMillisecond);
BENCHMARK(ReverseComplement)->Unit(benchmark::kMillisecond);
BENCHMARK(UpperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(LowerCase)->Unit(benchmark::kMillisecond);
BENCHMARK(InvertCase)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceTWithU)->Unit(benchmark::kMillisecond);
BENCHMARK(TranslateCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(TranslateAligned)->Unit(benchmark::kMillisecond);
BENCHMARK(PrimerStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesIsAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesCleanDna)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesCleanProtein)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesComplement)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesReverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesReverseComplement)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesUpperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesLowerCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesInvertCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesReplaceTWithU)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesTranslateFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesTranslateResolved)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesFindPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BytesFindDegenerate)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    // Called before Initialize, so the added --benchmark_repetitions=5 is parsed like a given
    // flag.
    helixor::bench::defaultRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any flag that Initialize did not consume stops the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Takes the place of RunSpecifiedBenchmarks; argv[0] lets it start this same program again for
    // the first-run table.
    const int status = helixor::bench::runWithFirstRun(argv[0]);
    benchmark::Shutdown();
    return status;
}
