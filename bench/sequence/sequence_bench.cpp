// Throughput of the whole-text sequence functions on 10 million code units of sequence text in
// 60-column lines, each reported beside a memcpy of the same bytes measured in the same run:
// the "vs_memcpy" counter is the function's units per second over memcpy's.

#include "bench/support/firstrun.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

namespace {

constexpr std::size_t textUnits = 10'000'000;

const std::u16string& sequenceText()
{
    static const std::u16string text = [] {
        std::u16string t;
        t.reserve(textUnits);
        std::mt19937 rng(42);
        const char16_t bases[] = u"ACGTacgt";
        std::size_t column = 0;
        while (t.size() < textUnits) {
            if (column == 60) {
                t += u"\r\n";
                column = 0;
                continue;
            }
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
    static const double rate = [] {
        const std::u16string& text = sequenceText();
        double best = 1e300;
        for (int round = 0; round < 200; ++round) {
            const std::clock_t t0 = std::clock();
            std::u16string copy(text.size(), u'\0');
            std::memcpy(copy.data(), text.data(), text.size() * sizeof(char16_t));
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            const std::clock_t t1 = std::clock();
            best = std::min(best, static_cast<double>(t1 - t0) / CLOCKS_PER_SEC);
        }
        return static_cast<double>(text.size()) / best;
    }();
    return rate;
}

template <typename F> void run(benchmark::State& state, F f)
{
    const std::u16string& text = sequenceText();
    const double baseline = memcpyRate();
    for (auto _ : state) {
        auto result = f(text);
        benchmark::DoNotOptimize(result);
    }
    const auto units = static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["units_per_s"] = benchmark::Counter(
        units * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["memcpy_units_per_s"] = baseline;
    // Filled in by the reporter below from the measured rate.
    state.counters["vs_memcpy"] = benchmark::Counter(
        units * static_cast<double>(state.iterations()) / baseline, benchmark::Counter::kIsRate);
}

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

} // namespace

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
int main(int argc, char** argv)
{
    helixor::bench::defaultRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = helixor::bench::runWithFirstRun(argv[0]);
    benchmark::Shutdown();
    return status;
}
