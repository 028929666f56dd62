#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test on
# both database engines (SQLite, and a throwaway PostgreSQL cluster that is stopped again however the run ends).
# Extra arguments go to ctest, e.g. `scripts/run-tests.sh -L db`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# Tests build without optimisation and with line tables only: with the sanitizers, optimised code with full debug
# information takes many times longer to compile, and the tests keep their assertions.
cmake -S . -B build-asan -G Ninja -DDERVANE_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" >/dev/null
cmake --build build-asan -j "$jobs"

eval "$(scripts/pg-cluster.sh start)"
trap 'scripts/pg-cluster.sh stop "$DERVANE_PG_DIR"' EXIT

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
ctest --test-dir build-asan --output-on-failure --timeout 600 -j "$jobs" "$@" || status=$?

# The routing libraries' threads once more under ThreadSanitizer.
if [ $# -eq 0 ] && [ -f routeserver/CMakeLists.txt ]; then
  cmake -S . -B build-tsan -G Ninja -DDERVANE_SANITIZE=thread -DDERVANE_TSAN_ONLY=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" >/dev/null
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --timeout 600 -j "$jobs" -L tsan \
    || status=$?
fi
exit $status
