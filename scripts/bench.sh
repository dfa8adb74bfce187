#!/usr/bin/env bash
# Builds the release preset and runs every benchmark in build-release/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in build-release/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
