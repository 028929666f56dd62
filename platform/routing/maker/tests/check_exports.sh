#!/bin/sh
# Every entry point that the declaration headers of the maker's libraries name is exported by its library
# (nm -D), and every exported entry point is declared. Usage: check_exports.sh LIBRARY_FOLDER HEADER_FOLDER [MAJOR_VERSION]
libs="$1"
headers="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
fail() { echo "$1"; failed=$((failed + 1)); }
for header in "$headers"/quorv_*.h; do
  name=$(basename "$header" .h)
  [ "$name" = quorv_types ] && continue
  lib="$libs/lib$name.so"
  if [ ! -f "$lib" ]; then fail "$lib: missing"; continue; fi
  nm -D --defined-only "$lib" | awk '{print $3}' | sort -u > "$work/exported"
  nm -D -C --defined-only "$lib" | sed -E 's/^[0-9a-f]+ [A-Za-z] //; s/\(.*//' | sort -u > "$work/demangled"
  # C entry points: "QUORV_API <type> Name(".
  tr '\n' ' ' < "$header" | grep -oE 'QUORV_API [^;{}()]*[ *]+[A-Za-z_][A-Za-z0-9_]*\(' |
    sed -E 's/.*[ *]([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u > "$work/declared"
  # Member functions of the exported classes: "class QUORV_API Name { ... };".
  awk '/^class QUORV_API/ {cls=$3; next} cls && /^};/ {cls=""} cls && /^ +[A-Za-z].*[A-Za-z_0-9]+\(.*\)( const)?;/ {
         line=$0; sub(/\(.*/, "", line); n=split(line, w, /[ *&]+/); if (w[n] != cls) print cls "::" w[n] }' "$header" |
    sort -u > "$work/members"
  for missing in $(comm -23 "$work/declared" "$work/exported") $(comm -23 "$work/members" "$work/demangled"); do
    fail "$name: $missing is declared but not exported"
  done
  # Nothing else of the library's own names is exported.
  grep -E '^[A-Z][A-Za-z0-9]*(_[A-Za-z0-9]+)*$' "$work/exported" > "$work/own"
  for extra in $(comm -23 "$work/own" "$work/declared"); do fail "$name: $extra is exported but not declared"; done
  passed=$((passed + $(comm -12 "$work/declared" "$work/exported" | wc -l) + $(comm -12 "$work/members" "$work/demangled" | wc -l)))
done
# The trip library carries the version block whose "FileVersion" the routing server compares with its own.
if [ -n "$3" ]; then
  if readelf -p .quorv_version "$libs/libquorv_trip.so" | grep -A1 'FileVersion' | grep -q "\] *$3\."; then
    passed=$((passed + 1)); else fail "libquorv_trip.so: no FileVersion $3.x in its version block"; fi
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
