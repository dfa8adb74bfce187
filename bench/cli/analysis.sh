#!/usr/bin/env bash
# Times the analysis commands beside the reference tools, as whole processes:
#   orfs on a random 5-megabase genome  vs  EMBOSS getorf with the same settings (six frames,
#     ATG to stop, the standard code; getorf's -minsize 75 leaves the stop out, so it is our
#     --min-length 78), both writing the ORFs' bases as FASTA;
#   primer --format tsv on 100,000 primers of 18 to 30 bases  vs  Primer3: oligotm once per
#     primer (it takes one oligo per run), then ntthal -i twice in one process each (hairpins,
#     and self-dimers as "primer,primer" lines), all under the same conditions (50 mM Na+,
#     1.5 mM Mg2+, 0.6 mM dNTP, 50 nM). Primer3 takes about a hundred times as long, so it runs
#     on the first REF_PRIMERS primers (default 1,000) and its time is scaled to all of them:
#     its cost is one process per primer and a fixed amount of work per line.
# Prints the median wall time of RUNS runs (GNU time) and the ratio of the reference's time to
# ours. primer runs with one thread (-j 1) and with two; orfs works on one.
#
#   bash bench/cli/analysis.sh     (RUNS=3; BUILD=build-cli-release; PRIMERS=100000)
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build-cli-release}
CLI=${CLI:-$BUILD/bin/helixor-cli}
RUNS=${RUNS:-3}
PRIMERS=${PRIMERS:-100000}
WORK=${WORK:-${TMPDIR:-/tmp}/helixor-analysis-bench}
mkdir -p "$WORK"

for tool in getorf oligotm ntthal /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (emboss, primer3, time)" >&2; exit 1; }
done
if [ ! -x "$CLI" ]; then
    echo "building helixor-cli in $BUILD ..." >&2
    (cd "$ROOT" && cmake --preset release -B "$BUILD" -DHELIXOR_BUILD_GUI=OFF \
        -DHELIXOR_BUILD_TESTS=OFF -DHELIXOR_BUILD_BENCH=OFF >/dev/null &&
        cmake --build "$BUILD" --target helixor-cli -j2 >/dev/null) || exit 1
fi

bases256=$(printf 'ACGT%.0s' $(seq 64))
GENOME="$WORK/genome_5mb.fa"
if [ ! -s "$GENOME" ]; then
    { echo ">genome random 5 Mb"; head -c 5000000 /dev/urandom | tr '\000-\377' "$bases256" |
        fold -w 60; } >"$GENOME"
fi
PRIMERFA="$WORK/primers.fa"
PRIMERTXT="$WORK/primers.txt"
if [ ! -s "$PRIMERFA" ] || [ "$(grep -c '>' "$PRIMERFA")" -ne "$PRIMERS" ]; then
    head -c $((PRIMERS * 40)) /dev/urandom | tr '\000-\377' "$bases256" | fold -w 40 |
        head -n "$PRIMERS" | awk '{ n = 18 + NR % 13; print substr($0, 1, n) }' >"$PRIMERTXT"
    awk '{ print ">p" NR; print }' "$PRIMERTXT" >"$PRIMERFA"
    awk '{ print $0 "," $0 }' "$PRIMERTXT" >"$WORK/pairs.txt"
fi

# Median wall seconds of RUNS runs of a shell command.
median() {
    local t=()
    for ((r = 0; r < RUNS; r++)); do
        /usr/bin/time -f %e -o "$WORK/time" bash -c "$1" >/dev/null 2>&1
        t+=("$(cat "$WORK/time")")
    done
    printf '%s\n' "${t[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

row() { # name ours theirs
    awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-34s %9.3f s %9.3f s %8.1fx\n", n, a, b, b / a }'
}

printf '%-34s %11s %11s %9s\n' task helixor-cli reference ratio
getorf_t=$(median "getorf -sequence '$GENOME' -outseq '$WORK/getorf.fa' -find 3 -minsize 75 -table 0")
ours=$(median "'$CLI' orfs --min-length 78 --format fasta '$GENOME' > '$WORK/orfs.fa'")
row "orfs 5 Mb vs getorf" "$ours" "$getorf_t"
echo "ORFs: ours $(grep -c '>' "$WORK/orfs.fa"), getorf $(grep -c '>' "$WORK/getorf.fa")"

REF_PRIMERS=${REF_PRIMERS:-1000}
head -n "$REF_PRIMERS" "$PRIMERTXT" >"$WORK/ref.txt"
head -n "$REF_PRIMERS" "$WORK/pairs.txt" >"$WORK/ref_pairs.txt"
cond="-mv 50 -dv 1.5 -n 0.6 -d 50"
primer3_sample=$(median "xargs -n 1 oligotm $cond < '$WORK/ref.txt' > '$WORK/tm.txt';
    ntthal -a HAIRPIN $cond -i < '$WORK/ref.txt' > '$WORK/hairpin.txt';
    ntthal $cond -i < '$WORK/ref_pairs.txt' > '$WORK/dimer.txt'")
primer3_t=$(awk -v t="$primer3_sample" -v a="$PRIMERS" -v b="$REF_PRIMERS" 'BEGIN { print t * a / b }')
echo "Primer3 on $REF_PRIMERS primers: $primer3_sample s, scaled to $PRIMERS: $primer3_t s"

for j in 1 2; do
    ours=$(median "'$CLI' primer --format tsv -j $j '$PRIMERFA' > '$WORK/primers.tsv'")
    row "primer tsv $PRIMERS (-j $j) vs primer3" "$ours" "$primer3_t"
done
