#!/usr/bin/env bash
# Installs what is missing, builds Dervane, prepares the working folder (an empty database on first run) and starts
# the program there. The working folder is $DERVANE_HOME, by default ~/Dervane; the settings file "dervapp.ini"
# is found there or, on a fresh folder, beside the program (build/app/dervapp.ini, made on the first build).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

scripts/install-deps.sh
source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dervapp32 schema_empty_database sheet_templates

home=${DERVANE_HOME:-$HOME/Dervane}
mkdir -p "$home" "$home/TaxForms" "$home/TripSheets"
if [ ! -e "$home/dervane.db" ]; then
  if [ -f build/schema/EMPTY.CDB ]; then
    cp build/schema/EMPTY.CDB "$home/dervane.db"
    echo "Created an empty database: $home/dervane.db"
  fi
fi

# The sheet templates are the program's own files: the trip-sheet folder always gets the ones just built.
cp -f build/templates/*.sst "$home/TripSheets/" 2>/dev/null || true

if [ -x build/app/dervapp32 ]; then
  cd "$home"
  exec "$top/build/app/dervapp32" "$@"
fi
echo "Built, but build/app/dervapp32 is missing; the working folder is $home." >&2
exit 1
