#!/usr/bin/env bash
# Sets up what is missing, builds both programs (release build without tests or benchmarks, the
# app preset, into build-app/bin/) and starts Helixor.
# Usage: scripts/run.sh [helixor arguments...]   e.g. scripts/run.sh -cb, scripts/run.sh genes.fa
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ ! -f app/main.cpp ]; then
  echo "helixor: the program's window is not there yet (app/main.cpp is still to come); nothing to start" >&2
  exit 1
fi
cmake --preset app >/dev/null || { echo "helixor: cmake configure failed" >&2; exit 1; }
cmake --build --preset app || { echo "helixor: build failed" >&2; exit 1; }
echo "helixor: built build-app/bin/helixor and build-app/bin/helixor-cli" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "helixor: no display here; start it on a virtual one with: xvfb-run -a bash scripts/run.sh${*:+ $*}" >&2
  exit 1
fi
exec build-app/bin/helixor "$@"
