#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in a normal and in an ASan+UBSan build, then the
# fuzz targets in a Clang build of their own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for flavour in normal asan; do
  dir=$("$top/scripts/build.sh" "$flavour")
  echo "== tests: $flavour build"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600 || status=1
done
echo "== fuzz: Clang build of tests/fuzz, a fixed number of inputs each"
"$top/scripts/fuzz.sh" || status=1
exit $status
