#!/bin/sh
# Regenerates ../data/counties.txt from the U.S. Census Bureau's county boundaries in the npm package us-atlas
# (pinned), read with topojson-client; installs them into a temporary folder outside the repository. Running it
# again gives the same bytes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
npm init -y >/dev/null
npm install --no-audit --no-fund --silent us-atlas@3.0.1 topojson-client@3.1.0
node "$here/make_counties.js" "$work/node_modules" "$here/../data/counties.txt"
