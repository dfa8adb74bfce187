#!/usr/bin/env bash
# Draws the layers of the program as its build sees them: CMake's --graphviz output of the
# program's own targets (tests, benchmarks and compiler settings left out, outside libraries
# drawn as plain boxes), laid out by Graphviz dot with every arrow pointing down to what a
# target links. Writes docs/targets.png and docs/targets.dot.
# Usage: scripts/architecture.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh graphviz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Read by CMake from the build folder when it writes the graph.
cat >"$work/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_GRAPH_NAME "helixor")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_INTERFACE_LIBS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "helixor_warnings" "helixor_qt_defs" "^Qt6::")
OPTIONS

cmake -S . -B "$work" -G Ninja -DHELIXOR_BUILD_TESTS=OFF -DHELIXOR_BUILD_BENCH=OFF \
    --graphviz="$work/targets.dot" >"$work/cmake.log" 2>&1 ||
    { tail -n 20 "$work/cmake.log" >&2; echo "architecture: cmake configure failed" >&2; exit 1; }

# CMake's graph comes with a legend of its shapes; the picture keeps the targets and their
# links, programs as ellipses and libraries as boxes, top to bottom.
awk '
  /^subgraph clusterLegend/ { skip = 1 }
  skip { if ($0 ~ /^}/) skip = 0; next }
  /^node \[/ { getline; getline; next }
  /^digraph/ {
    print
    print "    rankdir = \"TB\"; nodesep = 0.3; ranksep = 0.45;"
    print "    node [ fontname = \"Liberation Sans\", fontsize = 11, style = filled, fillcolor = \"#eef3fb\" ];"
    print "    edge [ color = \"#556677\", arrowsize = 0.7 ];"
    next
  }
  { gsub(/shape = egg/, "shape = ellipse, fillcolor = \"#fdf2dc\""); gsub(/shape = octagon/, "shape = box"); print }
' "$work/targets.dot" >docs/targets.dot
dot -Tpng -Gdpi=96 docs/targets.dot -o docs/targets.png
echo "architecture: wrote docs/targets.png" >&2
