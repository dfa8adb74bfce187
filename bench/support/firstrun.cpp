/*
 * Runs the registered benchmarks once through a recording reporter that keeps each plain run's
 * wall time by name while passing every report on to the display, then starts this program again
 * once per recorded name. Each child has the child variable set, a filter matching only that name
 * and a tiny minimum time, and prints "first run" lines that the parent parses. The parent then
 * prints that first run beside the best and median of the warm repetitions. defaultRepetitions
 * must run before benchmark::Initialize; its argv array is static, so it outlives the call.
 */
#include "bench/support/firstrun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace helixor::bench {
namespace {

constexpr const char* childVariable = "HELIXOR_BENCH_FIRST_RUN_CHILD";

double toMilliseconds(const benchmark::BenchmarkReporter::Run& run)
{
    // GetAdjustedRealTime is in the run's time unit; dividing by that unit's per-second multiplier
    // gives seconds, so 2,000,000 in nanoseconds over 1e9 is 0.002 s, printed as 2 ms.
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
}

// Records the wall time of every plain run (no aggregates, no errors), and hands every report
// on to `inner` when there is one.
class Recorder : public benchmark::BenchmarkReporter {
public:
    explicit Recorder(benchmark::BenchmarkReporter* inner) : inner_(inner) {}

    bool ReportContext(const Context& context) override
    {
        // With no inner reporter it returns true, so the run goes on.
        return inner_ == nullptr || inner_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& report) override
    {
        for (const Run& run : report) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            // The map sorts names, so order_ keeps the order in which they first ran; each
            // repetition adds one time to the name's list.
            if (times_.find(name) == times_.end())
                order_.push_back(name);
            times_[name].push_back(toMilliseconds(run));
        }
        if (inner_ != nullptr)
            inner_->ReportRuns(report);
    }
    void Finalize() override
    {
        if (inner_ != nullptr)
            inner_->Finalize();
    }

    const std::vector<std::string>& names() const { return order_; }
    const std::vector<double>& times(const std::string& name) const { return times_.at(name); }

private:
    benchmark::BenchmarkReporter* inner_;
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> times_;
};

// The filter that picks `name` in a first-run process, where a benchmark sets no minimum time
// and so its name has no "/min_time:" part.
std::string filterFor(std::string name)
{
    // "memcpy/1234/min_time:1.000" loses everything from "/min_time:" to the next '/' or the end,
    // becoming "memcpy/1234", then is escaped and anchored as "^memcpy/1234$".
    const std::size_t minTime = name.find("/min_time:");
    if (minTime != std::string::npos) {
        const std::size_t next = name.find('/', minTime + 1);
        name.erase(minTime, next == std::string::npos ? std::string::npos : next - minTime);
    }
    std::string out = "^";
    for (char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr)
            out += '\\';
        out += c;
    }
    return out + "$";
}

// One iteration of `name` in a fresh process of `program`; negative when it did not report.
double firstRunInFreshProcess(const char* program, const std::string& name)
{
    // The name goes to the shell inside single quotes; benchmark names hold none.
    if (name.find('\'') != std::string::npos)
        return -1;
    // The tiny minimum time makes the child stop after its first iteration; stderr is dropped, so
    // only stdout lines are read, and the last "first run" line wins.
    const std::string command =
        std::string(childVariable) + "=1 '" + program + "' '--benchmark_filter=" + filterFor(name) +
        "' --benchmark_min_time=0.000000001 --benchmark_repetitions=1 2>/dev/null";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return -1;
    double ms = -1;
    char line[256];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        double value = 0;
        if (std::sscanf(line, "first run %lf", &value) == 1)
            ms = value;
    }
    ::pclose(child);
    return ms;
}

double median(std::vector<double> v)
{
    // Works on a copy, so the caller's times keep their run order; for an even count it gives the
    // upper middle, 3 of {1, 2, 3, 4}. The list must not be empty.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

bool inFirstRunProcess()
{
    return std::getenv(childVariable) != nullptr;
}

void defaultRepetitions(int& argc, char**& argv)
{
    // Comparing 23 characters, the length of the flag's name, matches it with or without "=N".
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            return;
    // Static, so the new argv stays valid after return; the trailing null keeps argv[argc] null.
    static std::vector<char*> extended;
    static char repetitions[] = "--benchmark_repetitions=5";
    extended.assign(argv, argv + argc);
    extended.push_back(repetitions);
    extended.push_back(nullptr);
    argv = extended.data();
    ++argc;
}

int runWithFirstRun(const char* program, benchmark::BenchmarkReporter* display)
{
    if (inFirstRunProcess()) {
        Recorder quiet(nullptr);
        benchmark::RunSpecifiedBenchmarks(&quiet);
        // The child prints each name's first time and nothing else, so the parent's parse sees
        // only these lines.
        for (const std::string& name : quiet.names())
            std::printf("first run %.6f\n", quiet.times(name).front());
        return 0;
    }

    // Owns the default console reporter until return when the caller gives none.
    std::unique_ptr<benchmark::BenchmarkReporter> console;
    if (display == nullptr) {
        console = std::make_unique<benchmark::ConsoleReporter>();
        display = console.get();
    }
    Recorder recorder(display);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    if (std::getenv("HELIXOR_BENCH_NO_FIRST_RUN") != nullptr || recorder.names().empty())
        return 0;

    std::printf("\nfirst run in a fresh process beside the warm repetitions, real time in ms\n");
    std::printf("%-56s %12s %12s %12s\n", "benchmark", "first run", "warm best", "warm median");
    for (const std::string& name : recorder.names()) {
        const std::vector<double>& warm = recorder.times(name);
        const double first = firstRunInFreshProcess(program, name);
        char firstText[32] = "failed";
        if (first >= 0)
            std::snprintf(firstText, sizeof firstText, "%.3f", first);
        std::printf("%-56s %12s %12.3f %12.3f\n", name.c_str(), firstText,
                    *std::min_element(warm.begin(), warm.end()), median(warm));
        // Flushed per row, since each row waits on a child process.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace helixor::bench
