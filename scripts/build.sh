#!/usr/bin/env bash
# Configures and builds one flavour: scripts/build.sh [normal|asan]. Prints the build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-normal}
case "$flavour" in
  normal) dir="$top/build";      extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)   dir="$top/build-asan"; extra=(-DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCH=OFF) ;;
  *) echo "usage: $0 [normal|asan]" >&2; exit 2 ;;
esac
jobs=$(nproc)
# ccache, where installed, lets clones of the same tree share compiled objects.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top"
  extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j "$jobs" >&2
echo "$dir"
