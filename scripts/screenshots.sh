#!/usr/bin/env bash
# Makes the screenshots of the README: starts Helixor on a virtual X display with a sequence on
# the clipboard and photographs the splash screen, the main window, the About box, the
# translation window and the Restriction Sites window with its map and its gel.
# Usage: scripts/screenshots.sh [folder]        (default: docs/screenshots)
# With HELIXOR_BIN=path it photographs that program instead of building build/bin/helixor.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"

if [ -z "${HELIXOR_SHOTS_DISPLAY:-}" ]; then
  bash scripts/setup.sh xvfb xauth imagemagick xdotool xclip
  if [ -z "${HELIXOR_BIN:-}" ]; then
    if [ ! -f app/main.cpp ]; then
      echo "screenshots: the program's window is not there yet (app/main.cpp is still to come)" >&2
      exit 1
    fi
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target helixor
  fi
  mkdir -p "$out"
  # A screen of its own, large enough for every window, with no window manager: the pictures
  # show the windows' contents without a frame.
  exec xvfb-run -a -s "-screen 0 1280x900x24" env HELIXOR_SHOTS_DISPLAY=1 bash "$0" "$out"
fi

bin="${HELIXOR_BIN:-build/bin/helixor}"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

log() { echo "screenshots: $*" >&2; }

# Ids of the visible windows titled exactly $1.
windows_titled() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

size_of() {
  xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p'
}

# Waits up to $2 seconds for a visible window titled $1 whose size is not $3; prints its id.
wait_for_window() {
  local title=$1 limit=$2 not_size=${3:-none} i w
  for ((i = 0; i < limit * 10; i++)); do
    for w in $(windows_titled "$title"); do
      if [ "$(size_of "$w")" != "$not_size" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

shoot() {
  local size
  size=$(size_of "$1")
  import -window "$1" "$out/$2" || { log "could not photograph the window for $2"; exit 1; }
  log "wrote $out/$2 ($size)"
}

# A made-up sequence with a FASTA header: 720 bases, 60 to a line.
sequence=$(awk 'BEGIN {
  srand(20261215); printf ">demo plasmid fragment, made up for the screenshots\n";
  for (i = 0; i < 720; i++) { printf "%s", substr("ACGT", int(rand() * 4) + 1, 1); if (i % 60 == 59) printf "\n" }
}')
printf '%s' "$sequence" | xclip -selection clipboard -loops 0 2>/dev/null &
clip=$!
sleep 0.3

"$bin" -cb &
app=$!
cleanup() {
  kill "$app" "$clip" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

splash=$(wait_for_window Helixor 5) || { log "the splash screen did not appear"; exit 1; }
[ "$(size_of "$splash")" = "201x384" ] || log "note: the first window is $(size_of "$splash"), not the splash screen's 201x384"
sleep 0.4
shoot "$splash" splash.png

main=$(wait_for_window Helixor 10 201x384) || { log "the main window did not appear"; exit 1; }
sleep 1
# With no window manager, nothing gives the window the keyboard: give it ourselves.
xdotool windowfocus --sync "$main"
sleep 0.3
shoot "$main" main-window.png

# Help, About by the menu's access keys, from a button (the focus leaves the editor first, so
# that no key can reach the sequence).
xdotool key Tab
sleep 0.2
xdotool key alt+h
sleep 0.4
xdotool key a
if about=$(wait_for_window "About Helixor" 5); then
  sleep 0.5
  shoot "$about" about.png
  xdotool key Return
  sleep 0.5
else
  log "the About box did not appear"
  xdotool key Escape
fi

# Translate: the button sits 65 pixels above the bottom of the client area, 358 from the left.
read -r width height < <(size_of "$main" | tr x ' ')
xdotool mousemove --window "$main" 410 $((height - 53)) click 1
if translation=$(wait_for_window Translation 5); then
  sleep 0.5
  # The Translation view: the second column, first row of the Display group at 40, 8, 289 x 65.
  xdotool mousemove --window "$translation" 200 38 click 1
  sleep 0.8
  shoot "$translation" translation.png
  xdotool key Escape
else
  log "no translation window yet"
fi
: "$width"

# Restriction Sites: a made-up plasmid of 3000 bases with a cloning site, read as circular,
# the six-base sites of some common enzymes on the map and in the table, then their digest.
plasmid=$(awk 'BEGIN {
  srand(20261217); printf ">demo plasmid, made up for the screenshots\n";
  mcs = "GAATTCGAGCTCGGTACCCGGGGATCCTCTAGAGTCGACCTGCAGGCATGCAAGCTT";
  s = "";
  for (i = 0; i < 3000 - length(mcs); i++) s = s substr("ACGT", int(rand() * 4) + 1, 1);
  s = substr(s, 1, 400) mcs substr(s, 401) "GCGGCCGC";
  for (i = 1; i <= length(s); i += 60) print substr(s, i, 60)
}')
kill "$clip" 2>/dev/null || true
printf '%s' "$plasmid" | xclip -selection clipboard -loops 0 2>/dev/null &
clip=$!
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 100 100 click 1
sleep 0.2
xdotool key ctrl+a ctrl+v
sleep 0.5
xdotool key alt+t
sleep 0.4
xdotool key s
if restriction=$(wait_for_window "Restriction Sites" 5); then
  xdotool windowfocus --sync "$restriction"
  sleep 0.5
  # The first control is Circular, then the cut and site-length filters, Sold only and the
  # name box.
  xdotool key space Tab Tab Down Down Down Tab Tab
  xdotool type --delay 20 "EcoRI SacI KpnI SmaI BamHI XbaI SalI PstI SphI HindIII NotI NcoI"
  sleep 1
  shoot "$restriction" restriction-sites.png
  # On through the set controls and the tabs to the table: all rows chosen for the digest,
  # then the Digest tab.
  xdotool key Tab Tab Tab Tab Tab ctrl+a
  sleep 0.3
  xdotool key shift+Tab Right
  sleep 1
  shoot "$restriction" restriction-digest.png
else
  log "the Restriction Sites window did not appear"
fi
# Tools, ORF Map... and Tools, Primer Analysis... by the menu's access keys.
xdotool windowfocus --sync "$main"
xdotool key Tab
sleep 0.2
xdotool key alt+t
sleep 0.4
xdotool key o
if orfmap=$(wait_for_window "ORF Map" 5); then
  sleep 0.5
  xdotool windowfocus --sync "$orfmap"
  # The first row of the list, which selects its ORF in the editor and marks it on the map.
  xdotool mousemove --window "$orfmap" 120 268 click 1
  sleep 0.6
  shoot "$orfmap" orf-map.png
else
  log "the ORF Map window did not appear"
fi
xdotool windowfocus --sync "$main"
xdotool key Tab
sleep 0.2
xdotool key alt+t
sleep 0.4
xdotool key p
if primer=$(wait_for_window "Primer Analysis" 5); then
  sleep 0.5
  xdotool windowfocus --sync "$primer"
  xdotool mousemove --window "$primer" 300 22 click 1
  xdotool type --delay 20 CGATCGATCGAATTCGATCG
  sleep 0.6
  shoot "$primer" primer-analysis.png
else
  log "the Primer Analysis window did not appear"
fi
