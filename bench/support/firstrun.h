#pragma once

#include <benchmark/benchmark.h>

namespace helixor::bench {

// Runs the registered benchmarks as benchmark::RunSpecifiedBenchmarks does (through `display`,
// or the console), then runs each of them once more in a fresh process of this program for one
// iteration, and prints a table of that first run beside the best and median of the warm
// repetitions. A user meets the first run: a fresh heap, pages never touched, fonts and Qt's
// caches not yet loaded; the warm figures alone hide what that costs.
//
// Call it after benchmark::Initialize and after registering every benchmark, in place of
// RunSpecifiedBenchmarks; `program` is argv[0]. --benchmark_repetitions=5 is the default here.
// HELIXOR_BENCH_NO_FIRST_RUN=1 leaves the fresh processes out.
int runWithFirstRun(const char* program, benchmark::BenchmarkReporter* display = nullptr);

// True in the fresh process of a first run. A benchmark that sets its own MinTime or Iterations
// leaves them out there, so that the process runs one iteration and reports that one.
bool inFirstRunProcess();

// Puts --benchmark_repetitions=5 into the arguments when they name no repetitions; call it
// before benchmark::Initialize. `argv` must have room for one more entry.
void defaultRepetitions(int& argc, char**& argv);

} // namespace helixor::bench
