#!/usr/bin/env bash
# Times `helixor-cli restrict` on a generated 5-megabase genome (E. coli's size) with every sold
# enzyme, beside EMBOSS restrict given the same enzymes (its embossre.enz format written from
# our table) and Biopython's Restriction.Analysis, with the peak memory of each (GNU time).
#
#   bash bench/cli/restrict.sh       (RUNS=5; BUILD=build-cli-release; BIOPYTHON=0 skips the
#                                     minutes of Biopython; WORK=folder for the inputs)
#
# Rows: `restrict --max-cuts 2` (which enzymes cut once or twice), the full BED of every cut,
# EMBOSS restrict writing the same cuts, Biopython finding them. Sites of fewer than four bases
# (AbaSI, FspEI: enzymes for modified DNA) are left out of the comparison, as EMBOSS's smallest
# site length is four; the first row keeps them.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build-cli-release}
CLI=${CLI:-$BUILD/bin/helixor-cli}
RUNS=${RUNS:-5}
WORK=${WORK:-${TMPDIR:-/tmp}/helixor-restrict-bench}
TSV=$ROOT/resources/enzymes/rebase-enzymes.tsv
mkdir -p "$WORK"

for tool in /usr/bin/time restrict; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (Debian: time, emboss)" >&2; exit 1; }
done
if [ ! -x "$CLI" ]; then
    echo "building helixor-cli in $BUILD ..." >&2
    (cd "$ROOT" && cmake --preset release -B "$BUILD" -DHELIXOR_BUILD_GUI=OFF \
        -DHELIXOR_BUILD_TESTS=OFF -DHELIXOR_BUILD_BENCH=OFF >/dev/null &&
        cmake --build "$BUILD" --target helixor-cli -j2 >/dev/null) || exit 1
fi

# The genome: 5,000,000 bases with E. coli's G+C (50.8 %), the same every time.
GENOME=$WORK/genome_5mb.fa
if [ ! -s "$GENOME" ]; then
    awk 'BEGIN { srand(5000000); print ">genome generated, 5 Mb";
        for (i = 0; i < 5000000; i++) { r = rand();
            line = line (r < 0.246 ? "A" : r < 0.5 ? "T" : r < 0.754 ? "G" : "C");
            if (length(line) == 80) { print line; line = "" } }
        if (line != "") print line }' >"$GENOME"
fi

# EMBOSS's enzyme file from our table: name, site, length, number of cut positions (2 or 4),
# blunt, then the cuts. EMBOSS counts a cut before the site from -1 (no 0), ours from 0.
ENZ=$WORK/embossre.enz
awk -F'\t' 'function e(v) { return v > 0 ? v : v - 1 }
    /^#/ || $7 == "" || $3 == "" || length($2) < 4 { next }
    { n = ($5 == "") ? 2 : 4; blunt = ($3 == $4 && n == 2) ? 1 : 0;
      printf "%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", $1, $2, length($2), n, blunt,
          e($3), e($4), n == 4 ? e($5) : 0, n == 4 ? e($6) : 0 }' "$TSV" >"$ENZ"
ENZYMES=$(wc -l <"$ENZ")

OUT=$WORK
[ -d /dev/shm ] && [ -w /dev/shm ] && OUT=/dev/shm/helixor-restrict-bench && mkdir -p "$OUT"

# measure RUNS CMD: prints "median_wall_s median_cpu_s peak_MB", or "failed".
measure() {
    local runs=$1 cmd=$2 walls=() cpus=() peak=0 i
    for ((i = 0; i < runs; i++)); do
        if ! /usr/bin/time -v -o "$WORK/time.txt" bash -c "$cmd" >/dev/null 2>"$WORK/err.txt"; then
            echo failed
            return
        fi
        walls+=("$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
            for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$WORK/time.txt")")
        cpus+=("$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$WORK/time.txt")")
        local rss
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/time.txt")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local mw mc
    mw=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    mc=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "$mw $mc $(awk "BEGIN { printf \"%.1f\", $peak / 1024 }")"
}

printf '%-44s %6s %10s %10s %9s %10s\n' task runs "median s" "cpu s" "peak MB" "cpu ratio"
report() { # label runs result [our cpu for the ratio]
    local t c m
    read -r t c m <<<"$3"
    local ratio=1.00
    [ -n "${4:-}" ] && ratio=$(awk "BEGIN { printf \"%.1f\", $c / ($4 > 0 ? $4 : 0.001) }")
    printf '%-44s %6s %10s %10s %9s %10s\n' "$1" "$2" "$t" "$c" "$m" "$ratio"
}

r=$(measure "$RUNS" "$CLI restrict --max-cuts 2 $GENOME > $OUT/max2.bed")
report "helixor-cli restrict --max-cuts 2 (623)" "$RUNS" "$r"
r=$(measure "$RUNS" "$CLI restrict --max-cuts 2 --format tsv --min-cuts 0 $GENOME > $OUT/max2.tsv")
report "  the same as tsv, with enzymes of no cut" "$RUNS" "$r"
ours=$(measure "$RUNS" "$CLI restrict --min-site 4 $GENOME > $OUT/all.bed")
report "helixor-cli restrict, full BED ($ENZYMES)" "$RUNS" "$ours"
read -r _ our_cpu _ <<<"$ours"
EMBOSS_RUNS=${EMBOSS_RUNS:-1}
r=$(measure "$EMBOSS_RUNS" "restrict -sequence $GENOME -datafile $ENZ -nocommercial -nolimit \
    -sitelen 4 -enzymes all -outfile $OUT/emboss.restrict -auto")
report "EMBOSS restrict, same enzymes" "$EMBOSS_RUNS" "$r" "$our_cpu"
cuts=$(wc -l <"$OUT/all.bed")
# EMBOSS writes a line per site with both cut pairs of a double cutter on it; two sites that
# make one cut (a site and its reverse at the right distance) are two lines. Its distinct cuts:
emboss_cuts=$(awk '/^ *[0-9]+ +[0-9]+ +[+-] / { c[$4 " " $6 " " $7] = 1;
    if ($10 != ".") c[$4 " " $10 " " $11] = 1 } END { print length(c) }' "$OUT/emboss.restrict" 2>/dev/null)
if [ "${BIOPYTHON:-1}" != 0 ] && /usr/bin/python3 -c 'import Bio.Restriction' 2>/dev/null; then
    cat >"$WORK/biopython.py" <<'PY'
import sys
from Bio import SeqIO
from Bio.Restriction import Analysis, RestrictionBatch, CommOnly
seq = next(SeqIO.parse(sys.argv[1], "fasta")).seq
batch = RestrictionBatch([e for e in CommOnly if e.size >= 4])
found = Analysis(batch, seq, linear=True).full()
print(sum(len(v) for v in found.values()))
PY
    r=$(measure 1 "/usr/bin/python3 $WORK/biopython.py $GENOME > $OUT/bio.txt")
    report "Biopython Restriction.Analysis, same" 1 "$r" "$our_cpu"
    bio_cuts=$(cat "$OUT/bio.txt" 2>/dev/null)
fi
echo
echo "cuts: helixor-cli $cuts (BED lines), EMBOSS $emboss_cuts (distinct cuts on its report)," \
     "Biopython ${bio_cuts:-not run} (cut positions: one reading of each site, cuts at one place once)."
echo "cpu ratio: the tool's processor time over helixor-cli's full BED (above 1: helixor-cli is faster)."
[ "$OUT" = /dev/shm/helixor-restrict-bench ] && rm -rf "$OUT"
