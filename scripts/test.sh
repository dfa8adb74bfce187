#!/usr/bin/env bash
# Sets up what is missing, builds incrementally and runs every test.
# Usage: scripts/test.sh [dev|asan|release]   (default dev)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
bash scripts/setup.sh
echo "== configure ($preset)"
cmake --preset "$preset" >/dev/null || { echo "helixor: cmake configure failed (preset $preset)" >&2; exit 1; }
echo "== build ($preset)"
cmake --build --preset "$preset" || { echo "helixor: build failed (preset $preset)" >&2; exit 1; }
echo "== test ($preset)"
ctest --preset "$preset" -j"$(nproc)"
