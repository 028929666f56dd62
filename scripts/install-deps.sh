#!/usr/bin/env bash
# Installs the Debian packages Dervane needs to build, run and test. Safe to run again: it installs only
# what is missing, and apt never asks a question. It works as root or through sudo: at a terminal sudo may ask for
# the user's password; without one (CI) it must not need one.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev libx11-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql-15 postgresql-client-15
  libzip-dev zipcmp zipmerge ziptool unzip zlib1g-dev
  libxlsxwriter-dev
  openjdk-17-jdk-headless
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core poppler-utils xvfb xauth x11-utils
  tango-icon-theme junit4 locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if [ -t 0 ]; then
    as_root=(sudo)
  else
    as_root=(sudo -n)
  fi
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
