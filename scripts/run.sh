#!/usr/bin/env bash
# Sets up what is missing, builds incrementally and starts Helixor.
# Usage: scripts/run.sh [helixor arguments...]   e.g. scripts/run.sh -cb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f app/main.cpp ]; then
  echo "helixor: the program's window is not there yet (app/main.cpp is still to come); nothing to start" >&2
  exit 1
fi
cmake --preset dev >/dev/null || { echo "helixor: cmake configure failed" >&2; exit 1; }
cmake --build --preset dev --target helixor || { echo "helixor: build failed" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "helixor: no display here; start it on a virtual one with: xvfb-run -a bash scripts/run.sh${*:+ $*}" >&2
  exit 1
fi
exec build/bin/helixor "$@"
