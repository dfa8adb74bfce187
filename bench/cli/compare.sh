#!/usr/bin/env bash
# Times helixor-cli beside seqkit, seqtk and EMBOSS on the same inputs: one 50 MB record in
# 60-column lines, 100,000 records of 500 bases, the same two gzip-compressed, and a FASTQ of
# 150-base reads (FASTQ_MB, 2000 for the full 2 GB). Prints, for each pair, the median wall
# time of several runs, the peak memory (GNU time) and the ratio of the other tool's time to
# ours; helixor-cli runs with one thread (-j 1) and with two (-j 2).
#
#   bash bench/cli/compare.sh            (RUNS=5 by default; BUILD=build-cli-release;
#                                         ONLY=regex picks tasks, e.g. ONLY='revcomp|find';
#                                         INPUTS='one many' picks inputs)
#
# The reference tools are installed from Debian when missing, for this comparison only; a tool
# that cannot be installed is shown as missing and the table goes on.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build-cli-release}
CLI=${CLI:-$BUILD/bin/helixor-cli}
RUNS=${RUNS:-5}
WORK=${WORK:-${TMPDIR:-/tmp}/helixor-cli-bench}
PATTERN=${PATTERN:-GAATTC}
mkdir -p "$WORK/out"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else return 1; fi
}

need_packages=()
command -v seqkit >/dev/null || need_packages+=(seqkit)
command -v seqtk >/dev/null || need_packages+=(seqtk)
command -v transeq >/dev/null || need_packages+=(emboss)
[ -x /usr/bin/time ] || need_packages+=(time)
if [ ${#need_packages[@]} -gt 0 ]; then
    echo "installing ${need_packages[*]} ..." >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${need_packages[@]}" >"$WORK/apt.log" 2>&1 ||
        echo "could not install some of: ${need_packages[*]} (see $WORK/apt.log)" >&2
fi
if [ ! -x /usr/bin/time ]; then
    echo "GNU time (/usr/bin/time) is needed for the memory figures" >&2
    exit 1
fi

if [ ! -x "$CLI" ]; then
    echo "building helixor-cli in $BUILD ..." >&2
    (cd "$ROOT" && cmake --preset release -B "$BUILD" -DHELIXOR_BUILD_GUI=OFF \
        -DHELIXOR_BUILD_TESTS=OFF -DHELIXOR_BUILD_BENCH=OFF >/dev/null &&
        cmake --build "$BUILD" --target helixor-cli -j2 >/dev/null) || exit 1
fi

# Random bases: every byte value maps to one of A, C, G, T.
bases256=$(printf 'ACGT%.0s' $(seq 64))
ONE="$WORK/one_50mb.fa"
MANY="$WORK/many_100k_500.fa"
if [ ! -s "$ONE" ]; then
    { echo ">chr1 random 50 MB"; head -c 50000000 /dev/urandom | tr '\000-\377' "$bases256" |
        fold -w 60; } >"$ONE"
fi
if [ ! -s "$MANY" ]; then
    head -c 50000000 /dev/urandom | tr '\000-\377' "$bases256" | fold -w 500 |
        awk '{ print ">read" NR " random"; for (i = 1; i <= 500; i += 60) print substr($0, i, 60) }' >"$MANY"
fi

FASTQ="$WORK/reads_150.fq"
FASTQ_MB=${FASTQ_MB:-200}
if [ ! -s "$FASTQ" ]; then
    head -c $((FASTQ_MB * 1000000 * 150 / 332)) /dev/urandom | tr '\000-\377' "$bases256" | fold -w 150 |
        awk '{ q = $0; gsub(/./, "I", q); print "@read" NR " random"; print $0; print "+"; print q }' >"$FASTQ"
fi
for f in "$ONE" "$MANY"; do
    [ -s "$f.gz" ] || gzip -1 -c "$f" >"$f.gz"
done

# measure CMD: runs CMD (a shell text, output into a file) RUNS times; prints
# "median_wall_seconds peak_kilobytes median_cpu_seconds", or "failed".
measure() {
    local cmd=$1 times=() cpus=() peak=0 i
    for ((i = 0; i < RUNS; i++)); do
        if ! /usr/bin/time -v -o "$WORK/time.txt" bash -c "$cmd" >/dev/null 2>"$WORK/err.txt"; then
            echo "failed"
            return
        fi
        local wall rss cpu
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
            for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$WORK/time.txt")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
        cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$WORK/time.txt")
        times+=("$wall")
        cpus+=("$cpu")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local median mcpu
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    mcpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "$median $peak $mcpu"
}

have() { command -v "$1" >/dev/null; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

printf '%-30s %-10s %-30s %9s %9s %9s %9s\n' "task" "input" "tool" "median s" "ratio" "cpu s" "peak MB"
rows=0
# row TASK INPUT-LABEL INPUT OURS-COMMAND then pairs of LABEL COMMAND for the others.
row() {
    local task=$1 label=$2 input=$3 ours=$4
    shift 4
    [[ $task =~ ${ONLY:-.} ]] || return 0
    local mine
    mine=$(measure "$ours")
    local our_t our_m our_c
    read -r our_t our_m our_c <<<"$mine"
    local insize
    insize=$(stat -c %s "$input")
    printf '%-30s %-10s %-30s %9s %9s %9s %9s   (%s bytes per input byte)\n' "$task" "$label" \
        "helixor-cli" "$our_t" "1.00" "$our_c" "$(calc "$our_m / 1024")" \
        "$(calc "$our_m * 1024 / $insize")"
    while [ $# -ge 2 ]; do
        local name=$1 cmd=$2 tool
        shift 2
        tool=${cmd%% *}
        if ! have "$tool"; then
            printf '%-30s %-10s %-30s %9s\n' "" "" "$name" "missing"
            continue
        fi
        local theirs t m c
        theirs=$(measure "$cmd")
        if [ "$theirs" = failed ]; then
            printf '%-30s %-10s %-30s %9s\n' "" "" "$name" "failed"
            continue
        fi
        read -r t m c <<<"$theirs"
        printf '%-30s %-10s %-30s %9s %9s %9s %9s\n' "" "" "$name" "$t" \
            "$(calc "$t / ($our_t > 0 ? $our_t : 0.005)")" "$c" "$(calc "$m / 1024")"
    done
}

# Outputs go to memory (tmpfs) where there is one, so that no run waits for the disk to take
# an earlier run's output.
O=${OUT:-$WORK/out}
if [ -z "${OUT:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    O=/dev/shm/helixor-cli-bench-out
    mkdir -p "$O"
fi
for which in ${INPUTS:-one many onegz manygz fastq}; do
    case $which in
    one) IN=$ONE L="50MB x1" ;;
    many) IN=$MANY L="100k x500" ;;
    onegz) IN=$ONE.gz L="50MB.gz" ;;
    manygz) IN=$MANY.gz L="100k.gz" ;;
    fastq) IN=$FASTQ L="fq ${FASTQ_MB}MB" ;;
    esac
    # transeq reads no gzip: it gets the file through gzip -dc (the time of that counts).
    TRANSEQ_IN="transeq -sequence $IN"
    case $IN in *.gz) TRANSEQ_IN="gzip -dc $IN | transeq -sequence stdin" ;; esac
    # The other tools once, beside our one-thread run; then ours alone with two threads.
    for J in ${THREADS:-1 2}; do
        if [ "$J" = 1 ]; then P=(yes); else P=(); fi
        peer() { [ ${#P[@]} -gt 0 ] && printf '%s\n' "$@"; }
        mapfile -t rc < <(peer "seqtk seq -r" "seqtk seq -r $IN > $O/r" "seqkit seq -r -p" "seqkit seq -r -p $IN > $O/r")
        row "revcomp -j $J" "$L" "$IN" "$CLI revcomp -j $J $IN > $O/h" "${rc[@]}"
        mapfile -t rc < <(peer "seqkit seq -p" "seqkit seq -p $IN > $O/r")
        row "complement -j $J" "$L" "$IN" "$CLI complement -j $J $IN > $O/h" "${rc[@]}"
        mapfile -t rc < <(peer "seqkit translate -f 1" "seqkit translate -f 1 $IN > $O/r" \
            "transeq -frame 1" "$TRANSEQ_IN -frame 1 -outseq $O/r")
        row "translate --frame 1 -j $J" "$L" "$IN" "$CLI translate --frame 1 -j $J $IN > $O/h" "${rc[@]}"
        mapfile -t rc < <(peer "seqkit translate -f 6" "seqkit translate -f 6 $IN > $O/r" \
            "transeq -frame 6" "$TRANSEQ_IN -frame 6 -outseq $O/r")
        row "translate --frame 6 -j $J" "$L" "$IN" "$CLI translate --frame 6 -j $J $IN > $O/h" "${rc[@]}"
        mapfile -t rc < <(peer "seqkit locate -i --bed" "seqkit locate -i --bed -p $PATTERN $IN > $O/r")
        row "find $PATTERN -j $J" "$L" "$IN" "$CLI find $PATTERN -j $J $IN > $O/h" "${rc[@]}"
        mapfile -t rc < <(peer "seqkit seq -u" "seqkit seq -u $IN > $O/r")
        row "upper -j $J" "$L" "$IN" "$CLI upper -j $J $IN > $O/h" "${rc[@]}"
    done
done
rm -f "$O/h" "$O/r"
[ "$O" = /dev/shm/helixor-cli-bench-out ] && rmdir "$O" 2>/dev/null
echo
echo "ratio: the other tool's median wall time divided by helixor-cli's (above 1: helixor-cli is faster)."
echo "cpu s: median user + system time, a steadier figure than wall time on a busy machine."
