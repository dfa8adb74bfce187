#!/usr/bin/env bash
# End-to-end run of the built program under Xvfb: a sequence on the clipboard, `helixor -cb`,
# a click on Complement and one on Copy at their places in the main window, the clipboard
# compared with the expected text, then File > Exit and the program's exit status.
# Usage: tests/e2e/run.sh [path/to/helixor]      (default build/bin/helixor)
# Needs xvfb, xclip and xdotool (bash scripts/setup.sh xvfb xclip xdotool).
set -euo pipefail
cd "$(dirname "$0")/../.."

program=${1:-build/bin/helixor}
for tool in Xvfb xclip xdotool; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "e2e: $tool is missing (bash scripts/setup.sh xvfb xclip xdotool)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "e2e: no program at $program (build it first)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: FAIL: $*" >&2
    [ -s "$work/helixor.log" ] && sed 's/^/e2e: helixor: /' "$work/helixor.log" >&2
    exit 1
}

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# A loaded machine can take many seconds to bring the server up.
for _ in $(seq 300); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# The FASTA text of the typical request; xclip stays in the background to serve it.
input=$'>seq1\nACGTTGCA'
expected=$'>seq1\nTGCAACGT'
printf '%s' "$input" | xclip -selection clipboard -i
[ "$(xclip -selection clipboard -o)" = "$input" ] || fail "could not put the text on the clipboard"

"$program" -cb >"$work/helixor.log" 2>&1 &
app_pid=$!

# The main window: visible, named Helixor, and of the main window's size (not the splash).
window=""
for _ in $(seq 600); do
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its main window showed"
    for w in $(xdotool search --onlyvisible --name '^Helixor$' 2>/dev/null || true); do
        # (The splash screen may be gone by now: a window that vanished just does not count.)
        width=$({ xdotool getwindowgeometry --shell "$w" 2>/dev/null || true; } |
            sed -n 's/^WIDTH=//p')
        if [ "${width:-0}" -ge 500 ]; then
            window=$w
            break 2
        fi
    done
    sleep 0.1
done
[ -n "$window" ] || fail "no main window named Helixor within 60 seconds"
geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) ||
    fail "the main window went away before the clicks"
eval "$geometry"
# The window holds the menu bar above the 589 x 447 client area and the 22-pixel status bar
# under it; the buttons stand at client (130, 382) and (244, 382), 104 x 25: click their middles.
top=$((HEIGHT - 447 - 22))
[ "$top" -ge 0 ] || fail "main window is ${WIDTH}x${HEIGHT}, smaller than its client area"
sleep 0.5 # let the first paint settle
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.4
}
click $((130 + 52)) $((top + 382 + 12)) # Complement
click $((244 + 52)) $((top + 382 + 12)) # Copy

got=""
for _ in $(seq 50); do
    got=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ "$got" = "$expected" ] && break
    sleep 0.2
done
[ "$got" = "$expected" ] || fail "clipboard holds '$got', expected '$expected'"
echo "e2e: Complement and Copy gave the expected clipboard text"

# File > Exit through the keyboard: Alt+F opens File, X is Exit's access key. Each key waits
# for what the one before it did: X is pressed only once the menu is seen open (a window more
# of the program's), so a first menu that is slow to come up (a fresh machine reads its fonts
# for the first time) is not raced, and X never lands in the editor instead.
visible() { { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true; } | wc -l; }
status=""
for attempt in 1 2 3 4 5; do
    kill -0 "$app_pid" 2>/dev/null || break
    if [ "$(visible)" -gt 1 ]; then
        xdotool key Escape 2>/dev/null || true # a menu left open by an earlier attempt
        sleep 0.3
    fi
    timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" || true
    xdotool key --clearmodifiers alt+f 2>/dev/null || true
    opened=""
    for _ in $(seq 100); do
        if [ "$(visible)" -gt 1 ]; then
            opened=yes
            break
        fi
        sleep 0.1
    done
    if [ -z "$opened" ]; then
        echo "e2e: attempt $attempt: Alt+F did not open the File menu within 10 seconds" >&2
        continue
    fi
    sleep 0.2
    xdotool key x 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break 2
        sleep 0.1
    done
    echo "e2e: attempt $attempt: the program still runs after X in the File menu" >&2
done
if ! kill -0 "$app_pid" 2>/dev/null; then
    status=0
    wait "$app_pid" || status=$?
else
    # What the keyboard path saw, for whoever reads the log.
    echo "e2e: focus on window $(xdotool getwindowfocus 2>/dev/null || echo '?')," \
        "main window $window; the program's visible windows: $(visible)" >&2
    [ -s "$work/xvfb.log" ] && sed 's/^/e2e: Xvfb: /' "$work/xvfb.log" >&2
fi
app_pid_done=$app_pid
app_pid=""
[ -n "$status" ] || { app_pid=$app_pid_done; fail "the program did not end after File > Exit"; }
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "e2e: the program ended with status 0"
echo "e2e: 1 passed, 0 failed"
