#!/usr/bin/env python3
"""Derives the neighbour lists of BorderStates from the boundary polygons of the routing data.

Two jurisdictions share a border when each outline runs within TOLERANCE of the other for at least
MIN_SHARED_LENGTH: a single common corner point (Four Corners) is no border, a shared stretch of boundary is. Writes the
shipped rows of BorderStates to standard output, or compares them with a file (--check FILE).

The Jurisdictions table keeps the current codes QC and NL besides the old PQ and NF; the old codes get the rows of
the current ones so a leg typed either way is tested."""
import collections
import math
import sys
from pathlib import Path

TOLERANCE = 150  # 1e-4 degrees: about 1.5 km, bridging boundaries drawn a little apart across rivers
MIN_SHARED_LENGTH = 300  # a common stretch of at least about 3 km; a shared corner point is no border
# The Four Corners quadripoint: its diagonal pairs meet at one point only, yet the outlines run close enough there
# to pass the length test (the short true borders of Coahuila, Jalisco and Nuevo León need the low threshold).
CORNER_ONLY = {("AZ", "CO"), ("NM", "UT")}
PIECE = 200  # long straight boundaries are tested piece by piece
MAX_BORDERS = 10
OLD_CODES = {"QC": "PQ", "NL": "NF"}


def read_rings(path):
    rings = collections.defaultdict(list)
    code = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "J":
                code = parts[1]
            elif parts[0] == "R":
                rings[code].append([])
            else:
                x, y = line.split()
                rings[code][-1].append((int(x), int(y)))
    return rings


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx - px, ay + t * dy - py
    return math.hypot(cx, cy)


def neighbours(rings):
    """Shared boundary length per pair: pieces of one outline whose middle lies near the other's outline."""
    cell = 2000
    grid = collections.defaultdict(list)
    segments = {}
    for code, code_rings in rings.items():
        segs = []
        for ring in code_rings:
            for i in range(len(ring)):
                a, b = ring[i], ring[(i + 1) % len(ring)]
                segs.append((a, b))
                for gx in range(min(a[0], b[0]) // cell, max(a[0], b[0]) // cell + 1):
                    for gy in range(min(a[1], b[1]) // cell, max(a[1], b[1]) // cell + 1):
                        grid[(gx, gy)].append((code, a, b))
        segments[code] = segs
    shared = collections.Counter()
    for code, segs in segments.items():
        for a, b in segs:
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            pieces = max(1, int(length // PIECE))
            for k in range(pieces):
                t = (k + 0.5) / pieces
                px, py = a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])
                found = set()
                for other, c, d in grid.get((int(px) // cell, int(py) // cell), ()):
                    if other != code and other not in found and \
                            segment_distance(px, py, c[0], c[1], d[0], d[1]) <= TOLERANCE:
                        found.add(other)
                for other in found:
                    shared[(code, other)] += length / pieces
    result = collections.defaultdict(set)
    for (a, b), n in shared.items():
        if (a, b) in CORNER_ONLY or (b, a) in CORNER_ONLY:
            continue
        if n >= MIN_SHARED_LENGTH and shared[(b, a)] >= MIN_SHARED_LENGTH:
            result[a].add(b)
            result[b].add(a)
    return result


def rows(rings):
    adj = neighbours(rings)
    lines = []
    for code in sorted(rings):
        borders = sorted(adj.get(code, ()))
        if len(borders) > MAX_BORDERS:
            raise SystemExit(f"{code} has {len(borders)} neighbours, more than {MAX_BORDERS}")
        for abbreviation in [code] + ([OLD_CODES[code]] if code in OLD_CODES else []):
            values = [f"'{abbreviation}'"] + [f"'{b}'" for b in borders] + ["null"] * (MAX_BORDERS - len(borders))
            lines.append("    (" + ", ".join(values) + ")")
    columns = ", ".join(["Abbreviation"] + [f"Border{i}" for i in range(1, MAX_BORDERS + 1)])
    return ("-- The jurisdictions that share a border with each state, province and territory, derived by\n"
            "-- tools/borderstates/derive_borderstates.py from the boundary polygons of the routing data (Natural Earth\n"
            "-- 1:10m admin-1, public domain). The old codes PQ and NF carry the rows of QC and NL.\n"
            f"insert into BorderStates ({columns}) values\n" + ",\n".join(lines) + ";\n")


def main():
    root = Path(__file__).resolve().parents[2]
    text = rows(read_rings(root / "platform/routing/data/jurisdictions.txt"))
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        if Path(sys.argv[2]).read_text(encoding="utf-8") != text:
            raise SystemExit(f"{sys.argv[2]} differs from the rows derived from the boundaries")
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
