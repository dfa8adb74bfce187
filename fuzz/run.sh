#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each for a while.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]     (default 30 seconds, every target)
# Environment: HELIXOR_FUZZ_BUILD (build folder, default build-fuzz), HELIXOR_FUZZ_JOBS (build
# jobs, default 2).
# The seeds in fuzz/corpus/<target>/ are read, new inputs go to <build>/corpus/<target>/, and
# an input that fails is kept in <build>/findings/ and ends the script with status 1. Every run
# adds a line to <build>/fuzz-time.log, so the total time each target has run can be read off.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
build=${HELIXOR_FUZZ_BUILD:-build-fuzz}
all=(fuzz_commands fuzz_transforms fuzz_translate fuzz_primer fuzz_findnext fuzz_patternmatcher
     fuzz_layout fuzz_editmodel fuzz_recordreader fuzz_genbank)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

if ! command -v clang++ >/dev/null 2>&1; then
    echo "helixor fuzz: clang++ is missing (bash scripts/setup.sh clang libclang-rt-14-dev)" >&2
    exit 1
fi

echo "== configure and build ($build)"
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DHELIXOR_FUZZ=ON -DHELIXOR_BUILD_GUI=OFF -DHELIXOR_BUILD_TESTS=OFF \
        -DHELIXOR_BUILD_BENCH=OFF -DHELIXOR_WERROR=ON >/dev/null ||
        { echo "helixor fuzz: cmake configure failed" >&2; exit 1; }
fi
cmake --build "$build" --target "${targets[@]}" -j"${HELIXOR_FUZZ_JOBS:-2}" >/dev/null ||
    { echo "helixor fuzz: build failed (run: cmake --build $build)" >&2; exit 1; }

mkdir -p "$build/findings"
failed=()
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus"
    echo "== $t: ${seconds}s"
    log="$build/findings/$t.log"
    start=$(date +%s)
    status=0
    extra=()
    # Each input of the record reader costs milliseconds (it opens a file and sets up its
    # buffers): let it try long inputs from the start rather than growing them slowly.
    [ "$t" = fuzz_recordreader ] && extra=(-len_control=0)
    # -timeout: one input running longer than 25 s counts as a hang (the slowest inputs take a
    # second on a busy machine); -rss_limit_mb: so does memory that runs away.
    "$build/bin/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "${extra[@]}" \
        "$corpus" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    end=$(date +%s)
    echo "$t $((end - start)) $(date -u +%FT%TZ) status=$status" >>"$build/fuzz-time.log"
    grep -E '^stat::number_of_executed_units|^Done' "$log" | sed 's/^/   /' || true
    if [ "$status" -ne 0 ]; then
        echo "helixor fuzz: $t found a fault (log: $log):" >&2
        grep -E 'check failed|ERROR: |SUMMARY|Test unit written' "$log" | head -n 8 >&2 || true
        failed+=("$t")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "helixor fuzz: faults in ${failed[*]}" >&2
    exit 1
fi
echo "helixor fuzz: no faults"
