#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with Clang (only they and the libraries they need, in build-fuzz/)
# and runs each for a fixed number of inputs, grown from its seeds in tests/fuzz/corpus/ with a fixed seed, so
# that every run tries the same inputs. A crash, a sanitizer report, a leak or a broken check fails the script;
# the input that did it is kept in build-fuzz/crashes/ (replay: build-fuzz/bin/<target>_fuzz <file>).
#   scripts/fuzz.sh [factor]: factor times the inputs below (default 1, as CI runs it)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-fuzz"
scale=${1:-1}

# Target and inputs: those that write a file and read it back for every input get fewer.
targets=(xml:2000 profile:1000 firmware:20000 reply:10000)

# -O1 with line tables: a third less to compile than -O2 -g, as fast to fuzz, stacks still with lines.
extra=(-DTARVIK_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=
       "-DCMAKE_C_FLAGS=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only")
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top"
  extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
names=()
for t in "${targets[@]}"; do names+=("${t%%:*}_fuzz"); done
cmake -S "$top" -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${names[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/crashes"
# Side by side: each target is one process on one core.
pids=()
for t in "${targets[@]}"; do
  name=${t%%:*}
  runs=$(( ${t#*:} * scale ))
  mkdir -p "$work/$name"
  # New inputs go to the first folder (thrown away), so the seeds in the repository stay as they are.
  "$dir/bin/${name}_fuzz" -runs="$runs" -seed=1 -timeout=30 -artifact_prefix="$dir/crashes/$name-" \
    "$work/$name" "$top/tests/fuzz/corpus/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]%%:*}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$name.log" || echo done)"
  else
    echo "fuzz $name: FAILED"
    tail -n 60 "$work/$name.log"
    status=1
  fi
done
exit $status
