#!/usr/bin/env bash
# Installs what is missing, builds Dervane, prepares the working folder (an empty database on first run, the
# trip-sheet and tax-form templates: scripts/prepare-home.sh) and starts the program there. The working folder is
# $DERVANE_HOME, by default ~/Dervane; the settings file "dervapp.ini" is found there or, on a fresh folder, beside
# the program (build/app/dervapp.ini, made on the first build).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# routing_hierarchy: the road network's contraction hierarchy as a file; without it every start of the program
# builds the hierarchy again on a thread, and its first route waits for it.
cmake --build build -j "$(nproc)" --target dervapp32 schema_empty_database sheet_templates taxform_templates \
  routing_hierarchy

home=${DERVANE_HOME:-$HOME/Dervane}
scripts/prepare-home.sh build "$home"

if [ -x build/app/dervapp32 ]; then
  cd "$home"
  exec "$top/build/app/dervapp32" "$@"
fi
echo "Built, but build/app/dervapp32 is missing; the working folder is $home." >&2
exit 1
