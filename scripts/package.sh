#!/usr/bin/env bash
# Builds the Debian package of both programs: a release build without tests or benchmarks
# (the app preset, into build-app/), then CPack. Prints the package's path on the last line.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh dpkg-dev file
cmake --preset app >/dev/null || { echo "package: cmake configure failed (preset app)" >&2; exit 1; }
cmake --build --preset app || { echo "package: build failed (preset app)" >&2; exit 1; }
rm -f build-app/package/helixor_*.deb
cpack --preset deb >build-app/cpack.log 2>&1 ||
    { tail -n 20 build-app/cpack.log >&2; echo "package: cpack failed (log: build-app/cpack.log)" >&2; exit 1; }
deb=$(ls build-app/package/helixor_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "package: cpack made no helixor_*.deb (log: build-app/cpack.log)" >&2; exit 1; }
echo "$PWD/$deb"
