#!/usr/bin/env bash
# Runs the workflow locally with --cores 2 on a few shards and compares each joined result with
# one helixor-cli run on the whole input: one FASTA file cut into shards, the same gzip-compressed,
# a FASTQ file, and a folder of files; then a bad setting and a bad input, which must stop it
# with a message.
# Usage: workflow/test.sh [path/to/helixor-cli]      (default build/bin/helixor-cli)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh snakemake

cli=$(readlink -f "${1:-build/bin/helixor-cli}")
[ -x "$cli" ] || { echo "workflow test: no helixor-cli at $cli (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# Ten FASTA records of 0 to 290 bases in 60-column lines, mixed case, one CR LF record; seven
# FASTQ reads whose qualities differ by position.
python3 - "$work" <<'PY'
import random, sys
random.seed(15)
out = sys.argv[1]
with open(f"{out}/genes.fa", "w", newline="") as fa:
    for i in range(10):
        n = (i * 37) % 300
        seq = "".join(random.choice("ACGTacgtNRY") for _ in range(n))
        eol = "\r\n" if i == 4 else "\n"
        fa.write(f">gene{i} sample {i}{eol}")
        for j in range(0, n, 60):
            fa.write(seq[j:j + 60] + eol)
with open(f"{out}/reads.fq", "w") as fq:
    for i in range(7):
        seq = "".join(random.choice("ACGT") for _ in range(20 + i))
        qual = "".join(chr(33 + (k * 7 + i) % 40) for k in range(len(seq)))
        fq.write(f"@read{i}\n{seq}\n+\n{qual}\n")
PY
gzip -c "$work/genes.fa" >"$work/genes.fa.gz"
mkdir "$work/folder"
head -n 12 "$work/genes.fa" >"$work/folder/a.fa"
tail -n +13 "$work/genes.fa" | gzip -c >"$work/folder/b.fasta.gz"
printf 'not a sequence file\n' >"$work/folder/notes.txt"

# The FASTQ case needs a helixor-cli that reads FASTQ records (the quality kept apart), the find
# case one that names hits by record identifier (BED), not by a number that counts per shard.
reads_fastq=no
[ "$(printf '@r\nACG\n+\nIJK\n' | "$cli" reverse 2>/dev/null)" = "$(printf '@r\nGCA\n+\nKJI')" ] && reads_fastq=yes
finds_bed=no
[ "$(printf '>r\nACG\n' | "$cli" find CG 2>/dev/null | cut -f 1)" = r ] && finds_bed=yes

run_case() { # name input records-per-shard shards-expected command options...
    local name=$1 input=$2 per=$3 shards=$4 command=$5
    shift 5
    local dir="$work/run-$name"
    mkdir -p "$dir"
    if ! snakemake -s workflow/Snakefile --cores 2 --directory "$dir" --quiet \
        --config input="$input" command="$command" options="$*" records_per_shard="$per" \
        output="$dir/joined.out" helixor_cli="$cli" >"$dir/snakemake.log" 2>&1; then
        tail -n 20 "$dir/snakemake.log" >&2
        echo "workflow test: FAIL: $name: snakemake failed" >&2
        failed=$((failed + 1))
        return
    fi
    "$cli" "$command" "$@" -- $(if [ -d "$input" ]; then ls -d "$input"/*.fa "$input"/*.fasta.gz; else echo "$input"; fi) \
        >"$dir/whole.out"
    local jobs
    jobs=$(find "$dir/.helixor-parts/log" -name '*.log' | wc -l)
    if ! cmp -s "$dir/whole.out" "$dir/joined.out"; then
        diff "$dir/whole.out" "$dir/joined.out" | head -n 10 >&2 || true
        echo "workflow test: FAIL: $name: the joined result differs from one run on the whole input" >&2
        failed=$((failed + 1))
    elif [ ! -s "$dir/joined.out" ]; then
        echo "workflow test: FAIL: $name: empty result" >&2
        failed=$((failed + 1))
    elif [ "$jobs" != "$shards" ]; then
        echo "workflow test: FAIL: $name: $jobs helixor jobs ran, $shards expected" >&2
        failed=$((failed + 1))
    else
        echo "workflow test: ok: $name ($shards shards)"
        passed=$((passed + 1))
    fi
}

# The splitter alone: the shards joined again are the input, byte for byte, whatever the format
# and the line breaks. (LF, CR LF, lone CR; FASTQ whose quality lines start with @ and >.)
tr '\n' '\r' <"$work/genes.fa" >"$work/genes-cr.fa"
printf '@q1\nACGT\n+\n@>II\n@q2\nGG\n+q2\n>@\n@q3\nT\n+\n@\n\n' >"$work/tricky.fq"
printf 'ACGT\nTTGA\n' >"$work/plain.txt"
while read -r file per shards; do
    out="$work/split-$(basename "$file")"
    python3 workflow/scripts/split.py "$work/$file" "$out" "$per"
    got=$(find "$out" -name '*.seq' | wc -l)
    if [ "$got" = "$shards" ] && cat "$out"/*.seq | cmp -s - <(zcat -f "$work/$file"); then
        echo "workflow test: ok: split $file into $shards shards"
        passed=$((passed + 1))
    else
        echo "workflow test: FAIL: split $file: $got shards ($shards expected) or bytes changed" >&2
        failed=$((failed + 1))
    fi
done <<'SPLITS'
genes.fa 3 4
genes.fa.gz 10 1
genes-cr.fa 4 3
reads.fq 3 3
tricky.fq 1 3
plain.txt 1 1
SPLITS

run_case fasta "$work/genes.fa" 3 4 revcomp -w 50
run_case fasta-gz "$work/genes.fa.gz" 4 3 complement
run_case translate "$work/genes.fa" 1 10 translate --frame all
if [ "$finds_bed" = yes ]; then
    run_case find "$work/genes.fa.gz" 3 4 find ACG --both-strands
else
    echo "workflow test: find case skipped: this helixor-cli numbers records instead of naming them"
fi
run_case folder "$work/folder" 100 2 upper
if [ "$reads_fastq" = yes ]; then
    run_case fastq "$work/reads.fq" 2 4 revcomp
else
    echo "workflow test: FASTQ case skipped: this helixor-cli does not read FASTQ records"
fi

expect_refusal() { # name message-part config...
    local name=$1 message=$2
    shift 2
    local dir="$work/bad-$name"
    mkdir -p "$dir"
    if snakemake -s workflow/Snakefile --cores 2 --directory "$dir" --quiet \
        --config helixor_cli="$cli" output="$dir/joined.out" "$@" >"$dir/snakemake.log" 2>&1; then
        echo "workflow test: FAIL: $name: the workflow succeeded" >&2
        failed=$((failed + 1))
    elif ! grep -rqF -- "$message" "$dir/snakemake.log" "$dir"/.helixor-parts/log 2>/dev/null; then
        tail -n 20 "$dir/snakemake.log" >&2
        echo "workflow test: FAIL: $name: no message with '$message'" >&2
        failed=$((failed + 1))
    else
        echo "workflow test: ok: $name refused"
        passed=$((passed + 1))
    fi
}

printf 'BZh91AY&SY' >"$work/genes.fa.bz2"
expect_refusal missing-input "does not exist" input="$work/none.fa" command=revcomp
expect_refusal output-option "leave -o/--output out" input="$work/genes.fa" command=revcomp options="-o x.fa"
expect_refusal bzip2 "bzip2-compressed" input="$work/genes.fa.bz2" command=revcomp
expect_refusal bad-command "helixor-cli" input="$work/genes.fa" command=no-such-command

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
