#!/usr/bin/env bash
# Makes the README's picture of an annotated file: Helixor with a GenBank file open, its
# features painted under the sequence, and the Features window beside it with a CDS selected.
# Usage: scripts/screenshot-features.sh [folder]        (default: docs/screenshots)
# With HELIXOR_BIN=path it photographs that program instead of building build/bin/helixor.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"

if [ -z "${HELIXOR_SHOTS_DISPLAY:-}" ]; then
  bash scripts/setup.sh xvfb xauth imagemagick xdotool
  if [ -z "${HELIXOR_BIN:-}" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target helixor
  fi
  mkdir -p "$out"
  exec xvfb-run -a -s "-screen 0 1280x720x24" env HELIXOR_SHOTS_DISPLAY=1 bash "$0" "$out"
fi

bin="${HELIXOR_BIN:-build/bin/helixor}"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
log() { echo "screenshots: $*" >&2; }

wait_for_window() {
  local i w
  for ((i = 0; i < $2 * 10; i++)); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

"$bin" tests/cli/data/hx174.gbk &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait 2>/dev/null || true' EXIT

main=$(wait_for_window '^hx174.gbk' 15) || { log "the main window did not appear"; exit 1; }
sleep 1
xdotool windowmove "$main" 0 0
xdotool windowfocus --sync "$main"
sleep 0.3
# Tools, then its last entry, Features...
xdotool key alt+t
sleep 0.4
xdotool key Up Return
features=$(wait_for_window '^Features$' 5) || { log "the Features window did not appear"; exit 1; }
sleep 0.5
xdotool windowmove "$features" 600 0
xdotool windowsize "$features" 660 494
sleep 0.5
# The fourth row, the minus-strand CDS of two parts: its bases are selected in the editor.
xdotool mousemove --window "$features" 120 126 click 1
sleep 0.8
import -window root -crop 1262x500+0+0 +repage "$out/features.png"
log "wrote $out/features.png"
