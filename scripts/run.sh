#!/usr/bin/env bash
# Installs what is missing, builds Dervane, prepares the working folder (settings file and an empty database on
# first run) and starts the program there. The working folder is $DERVANE_HOME, by default ~/Dervane.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

home=${DERVANE_HOME:-$HOME/Dervane}
mkdir -p "$home"
if [ ! -e "$home/dervane.db" ]; then
  if [ -f build/schema/EMPTY.CDB ]; then
    cp build/schema/EMPTY.CDB "$home/dervane.db"
    echo "Created an empty database: $home/dervane.db"
  fi
fi

if [ -x build/app/dervapp32 ]; then
  cd "$home"
  exec "$top/build/app/dervapp32" "$@"
fi
echo "Built. The program's main window is not there yet; the working folder is $home."
