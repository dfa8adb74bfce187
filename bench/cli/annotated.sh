#!/usr/bin/env bash
# Times helixor-cli on a GenBank genome beside EMBOSS seqret and Biopython: a bacterial-like
# chromosome of 5 megabases with 10,000 features (5,000 genes and their CDS, each CDS with
# /translation; made by make_genbank.py), converted to FASTA, and its CDS translated. Prints
# the median wall and CPU time of several runs, the peak memory (GNU time) and the ratio of the
# other tool's time to ours.
#
#   bash bench/cli/annotated.sh         (RUNS=5 by default; BUILD=build-cli-release;
#                                        LENGTH and FEATURES size the genome)
#
# The peers are installed from Debian (emboss, python3-biopython) when missing; a tool that
# cannot be installed is shown as missing and the table goes on.
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build-cli-release}
CLI=${CLI:-$BUILD/bin/helixor-cli}
RUNS=${RUNS:-5}
WORK=${WORK:-${TMPDIR:-/tmp}/helixor-cli-bench}
LENGTH=${LENGTH:-5000000}
FEATURES=${FEATURES:-10000}
PYTHON=${PYTHON:-/usr/bin/python3}
mkdir -p "$WORK"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else return 1; fi
}
need_packages=()
command -v seqret >/dev/null || need_packages+=(emboss)
"$PYTHON" -c 'import Bio' 2>/dev/null || need_packages+=(python3-biopython)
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

GENOME="$WORK/genome_${LENGTH}_${FEATURES}.gbk"
if [ ! -s "$GENOME" ]; then
    echo "writing $GENOME ..." >&2
    "$PYTHON" "$ROOT/bench/cli/make_genbank.py" "$GENOME" "$LENGTH" "$FEATURES" || exit 1
fi

# Outputs go to memory (tmpfs) where there is one.
O=$WORK/out
if [ -d /dev/shm ] && [ -w /dev/shm ]; then O=/dev/shm/helixor-cli-bench-annotated; fi
mkdir -p "$O"

# The peers' programs, as a user of each would write them.
cat >"$O/bio_fasta.py" <<'PY'
import sys
from Bio import SeqIO
SeqIO.write(SeqIO.parse(sys.argv[1], "genbank"), sys.argv[2], "fasta")
PY
cat >"$O/bio_protein.py" <<'PY'
import sys
from Bio import SeqIO
with open(sys.argv[2], "w") as out:
    for record in SeqIO.parse(sys.argv[1], "genbank"):
        for n, f in enumerate(record.features, 1):
            if f.type != "CDS":
                continue
            table = int(f.qualifiers.get("transl_table", ["1"])[0])
            try:
                protein = f.translate(record.seq, table=table, cds=True)
            except Exception:  # a frameshifted CDS is no whole run of codons
                protein = f.translate(record.seq, table=table, cds=False, to_stop=False)
            out.write(">%s_%d\n%s\n" % (record.id, n, protein))
PY

# measure CMD: prints "median_wall_seconds peak_kilobytes median_cpu_seconds", or "failed".
measure() {
    local cmd=$1 times=() cpus=() peak=0 i
    for ((i = 0; i < RUNS; i++)); do
        if ! /usr/bin/time -v -o "$O/time.txt" bash -c "$cmd" >/dev/null 2>"$O/err.txt"; then
            echo "failed"
            return
        fi
        local wall rss cpu
        wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0;
            for (k = 1; k <= n; k++) s = s * 60 + p[k]; print s }' "$O/time.txt")
        rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$O/time.txt")
        cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$O/time.txt")
        times+=("$wall")
        cpus+=("$cpu")
        [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local median mcpu
    median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    mcpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "$median $peak $mcpu"
}
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

echo "$(basename "$GENOME"): $(stat -c %s "$GENOME") bytes, $(grep -c '^     CDS' "$GENOME") CDS"
printf '%-28s %-22s %9s %9s %9s %9s %9s\n' "task" "tool" "median s" "ratio" "cpu s" "cpu ratio" "peak MB"
# row TASK OURS-COMMAND then pairs of LABEL COMMAND for the others.
row() {
    local task=$1 ours=$2 our_t our_m our_c
    shift 2
    read -r our_t our_m our_c <<<"$(measure "$ours")"
    printf '%-28s %-22s %9s %9s %9s %9s %9s\n' "$task" "helixor-cli" "$our_t" "1.00" "$our_c" "1.00" \
        "$(calc "$our_m / 1024")"
    while [ $# -ge 2 ]; do
        local name=$1 cmd=$2 theirs t m c
        shift 2
        if ! command -v "${cmd%% *}" >/dev/null; then
            printf '%-28s %-22s %9s\n' "" "$name" "missing"
            continue
        fi
        theirs=$(measure "$cmd")
        if [ "$theirs" = failed ]; then
            printf '%-28s %-22s %9s\n' "" "$name" "failed"
            continue
        fi
        read -r t m c <<<"$theirs"
        printf '%-28s %-22s %9s %9s %9s %9s %9s\n' "" "$name" "$t" \
            "$(calc "$t / ($our_t > 0 ? $our_t : 0.005)")" "$c" \
            "$(calc "$c / ($our_c > 0 ? $our_c : 0.005)")" "$(calc "$m / 1024")"
    done
}

row "convert to FASTA" "$CLI convert $GENOME > $O/h" \
    "seqret" "seqret -auto -sequence $GENOME -osformat fasta -outseq $O/r" \
    "Biopython SeqIO" "$PYTHON $O/bio_fasta.py $GENOME $O/r"
row "features --format protein" "$CLI features --format protein $GENOME > $O/h" \
    "Biopython translate" "$PYTHON $O/bio_protein.py $GENOME $O/r"
row "features (BED12)" "$CLI features $GENOME > $O/h"
row "features --format gff3" "$CLI features --format gff3 $GENOME > $O/h"
row "revcomp -O genbank" "$CLI revcomp -O genbank $GENOME > $O/h"
rm -rf "$O"
echo
echo "ratio: the other tool's median time divided by helixor-cli's (above 1: helixor-cli is faster)."
echo "cpu s: median user + system time, a steadier figure than wall time on a busy machine."
