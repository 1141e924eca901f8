#!/usr/bin/env bash
# Builds the program and starts it: against a real keyboard when one is attached, otherwise against the
# simulated one. Options: --type N (simulated device type, default 21).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
dir=$("$top/scripts/build.sh" normal)
echo "Built in $dir; the program itself is not there yet."
