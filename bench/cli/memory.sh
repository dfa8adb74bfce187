#!/usr/bin/env bash
# Peak memory (GNU time's maximum resident set size) of helixor-cli for the commands that work
# on a long record, in each way of reading and writing it: file in and out, file in and a pipe
# out, a pipe in, gzip in, and a named output file (-o). Runs on one 50 MB record in 60-column
# lines, with BIG=1 on a 1 GB record made from it, and with LINE=1 on a 200 MB record in one
# line (both deleted afterwards).
#
#   bash bench/cli/memory.sh            (BUILD=build; CLI=path of the tool; BIG=1 adds 1 GB;
#                                        LINE=1 adds one line of 200 MB;
#                                        COMMANDS='reverse revcomp' picks commands)
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build}
CLI=${CLI:-$BUILD/bin/helixor-cli}
WORK=${WORK:-${TMPDIR:-/tmp}/helixor-cli-bench}
BIG=${BIG:-0}
LINE=${LINE:-0}
COMMANDS=${COMMANDS:-"reverse revcomp translate translate6 complement"}
mkdir -p "$WORK/out"

if [ ! -x /usr/bin/time ]; then
    echo "GNU time (/usr/bin/time) is needed for the memory figures" >&2
    exit 1
fi
if [ ! -x "$CLI" ]; then
    echo "no tool at $CLI (build the helixor-cli target first)" >&2
    exit 1
fi

one="$WORK/one_50mb.fa"
if [ ! -f "$one" ]; then
    # 50 MB of random bases in 60-column lines: every byte value maps to one of A, C, G, T.
    bases256=$(printf 'ACGT%.0s' $(seq 64))
    { echo ">chr1 random 50 MB"
      head -c 50000000 /dev/urandom | tr '\000-\377' "$bases256" | fold -w 60; echo; } >"$one"
fi
inputs=("$one")
big="$WORK/one_1gb.fa"
if [ "$BIG" = 1 ]; then
    { echo ">chr1 1 GB"; for _ in $(seq 20); do tail -n +2 "$one"; done; } >"$big"
    inputs+=("$big")
fi
line="$WORK/line_200mb.fa"
if [ "$LINE" = 1 ]; then
    { echo ">line 200 MB in one line"; for _ in 1 2 3 4; do tail -n +2 "$one" | tr -d '\n'; done
      echo; } >"$line"
    inputs+=("$line")
fi

args_of() {
    case "$1" in
    translate6) echo "translate --frame 6" ;;
    *) echo "$1" ;;
    esac
}

# Peak memory in MiB of one shell command line.
peak() {
    /usr/bin/time -f '%M' -o "$WORK/out/rss" bash -c "$1" >/dev/null 2>"$WORK/out/err" ||
        { echo "failed: $1 ($(head -c 200 "$WORK/out/err"))" >&2; echo "-"; return; }
    echo $(( $(tail -n 1 "$WORK/out/rss") / 1024 ))
}

printf '%-28s %-11s %10s %10s %10s %10s %10s\n' input command 'file>file' 'file|pipe' \
    'pipe>file' 'gzip>file' '-o file'
for input in "${inputs[@]}"; do
    gzip -1 -c "$input" >"$input.mem.gz"
    for c in $COMMANDS; do
        a=$(args_of "$c")
        out="$WORK/out/mem.out"
        f2f=$(peak "exec '$CLI' $a -j 1 '$input' > '$out'")
        f2p=$(peak "'$CLI' $a -j 1 '$input' | cat > /dev/null")
        p2f=$(peak "cat '$input' | '$CLI' $a -j 1 > '$out'")
        g2f=$(peak "exec '$CLI' $a -j 1 '$input.mem.gz' > '$out'")
        o=$(peak "exec '$CLI' $a -j 1 -o '$out' '$input'")
        printf '%-28s %-11s %10s %10s %10s %10s %10s\n' "$(basename "$input")" "$c" \
            "$f2f" "$f2p" "$p2f" "$g2f" "$o"
    done
    rm -f "$input.mem.gz" "$WORK/out/mem.out"
done
echo "(maximum resident set size in MiB, one thread)"
[ "$BIG" = 1 ] && rm -f "$big"
[ "$LINE" = 1 ] && rm -f "$line"
exit 0
