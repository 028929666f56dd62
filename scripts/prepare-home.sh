#!/usr/bin/env bash
# Prepares the working folder the program starts in: an empty database on first run, and the program's own
# templates (trip sheets, tax forms) as just built. Used by scripts/run.sh; tests run it to start the program as a
# user's first run leaves it.
#   scripts/prepare-home.sh <build folder> <working folder>
set -euo pipefail
build=${1:?build folder}
home=${2:?working folder}

mkdir -p "$home" "$home/TaxForms" "$home/TripSheets"
if [ ! -e "$home/dervane.db" ] && [ -f "$build/schema/EMPTY.CDB" ]; then
  # Copied under a name of its own and renamed when whole: a copy cut short (a full disk) is never taken for the
  # database by this script's next run or by the program.
  part="$home/.dervane.db.part"
  rm -f "$part"
  if ! cp "$build/schema/EMPTY.CDB" "$part" || ! mv -f "$part" "$home/dervane.db"; then
    rm -f "$part"
    echo "The empty database could not be made in $home (is the disk full?)." >&2
    exit 1
  fi
  echo "Created an empty database: $home/dervane.db"
fi

# The templates are the program's own files: the working folder always gets the ones just built, so that every
# form the program offers opens.
shopt -s nullglob
sheets=("$build"/templates/*.sst)
forms=("$build"/taxforms/*.tft)
if [ ${#sheets[@]} -eq 0 ] || [ ${#forms[@]} -eq 0 ]; then
  echo "The sheet or tax-form templates are missing from $build; build the targets sheet_templates and" \
       "taxform_templates." >&2
  exit 1
fi
cp -f "${sheets[@]}" "$home/TripSheets/"
cp -f "${forms[@]}" "$home/TaxForms/"
