#!/usr/bin/env bash
# The translation window's first open as a user meets it: a fresh `helixor -cb` under Xvfb with
# a FASTA text of N bases pasted from the clipboard, a click on Translate, and the time until the
# window "Translation" is on screen. Repeats with a fresh process each time.
# Usage: bench/app/translate_open_xvfb.sh [path/to/helixor] [bases] [runs]
# With HELIXOR_A11Y=1 it runs inside dbus-run-session with the accessibility bus started and
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as a screen-reader user's session has it.
# Needs xvfb, xclip, xdotool (and at-spi2-core for HELIXOR_A11Y=1).
set -euo pipefail
cd "$(dirname "$0")/../.."

program=$(realpath "${1:-build-release/bin/helixor}")
bases=${2:-10000000}
runs=${3:-3}

if [ "${HELIXOR_A11Y:-0}" = 1 ] && [ -z "${HELIXOR_A11Y_INSIDE:-}" ]; then
    exec dbus-run-session -- env HELIXOR_A11Y_INSIDE=1 bash "$0" "$program" "$bases" "$runs"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

if [ -n "${HELIXOR_A11Y_INSIDE:-}" ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    pids+=($!)
    sleep 1
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi

# A FASTA text with lines of 70 bases, as a pasted file has them.
python3 - "$bases" >"$work/seq.fa" <<'EOF'
import random, sys
n = int(sys.argv[1])
random.seed(12345)
body = ''.join(random.choice('ACGT') for _ in range(n))
sys.stdout.write('>bench sequence\r\n')
sys.stdout.write('\r\n'.join(body[i:i + 70] for i in range(0, n, 70)))
EOF
xclip -selection clipboard -i <"$work/seq.fa" &
pids+=($!)
sleep 0.5

now_ms() { echo $(($(date +%s%N) / 1000000)); }

for run in $(seq "$runs"); do
    "$program" -cb >"$work/helixor.log" 2>&1 &
    app=$!
    window=""
    for _ in $(seq 600); do
        for w in $(xdotool search --onlyvisible --name '^Helixor$' 2>/dev/null || true); do
            width=$({ xdotool getwindowgeometry --shell "$w" 2>/dev/null || true; } |
                sed -n 's/^WIDTH=//p')
            if [ "${width:-0}" -ge 500 ]; then
                window=$w
                break 2
            fi
        done
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no main window" >&2; kill "$app"; exit 1; }
    sleep 3 # the paste and the first paint settle
    eval "$(xdotool getwindowgeometry --shell "$window")"
    top=$((HEIGHT - 447))
    xdotool mousemove --window "$window" $((358 + 52)) $((top + 382 + 12))
    sleep 0.3
    start=$(now_ms)
    xdotool click 1
    shown=""
    for _ in $(seq 3000); do
        if xdotool search --onlyvisible --name '^Translation$' >/dev/null 2>&1; then
            shown=$(now_ms)
            break
        fi
    done
    if [ -n "$shown" ]; then
        echo "run $run: Translate to window on screen $((shown - start)) ms (load $(cut -d' ' -f1-3 /proc/loadavg))"
    else
        echo "run $run: the window did not show" >&2
    fi
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
done
