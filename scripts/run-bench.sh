#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark in bench/, each printing its own comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j "$(nproc)"
eval "$(scripts/pg-cluster.sh start)"
trap 'scripts/pg-cluster.sh stop "$DERVANE_PG_DIR"' EXIT
for b in build-bench/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
