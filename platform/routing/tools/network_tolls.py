"""Toll stretches of the generated road network, mapped route by route between toll limits.

A toll run is a polyline of consecutive toll points of one hand-drawn road (data/roads/), for one of the numbers it
carries ("76" on the Pennsylvania Turnpike, then "70" too from New Stanton to Breezewood) or for its name where it
has no number ("New Jersey Turnpike"). Its stretches on a generated route of that number are those between the
route's first and last waypoints lying along the run: the waypoints between two such are taken whole, however far
the road bends away from the drawn chord, unless it leaves the run's corridor altogether; a waypoint past either end
of the run (the free Schuylkill beyond King of Prussia) is not on it.
"""
import math
import os
import re

EARTH_MILES = 3958.7613
NEAR_MILES = 2.0         # a waypoint this close to the run is on it, however short the drawn stretch
NEAR_SHARE = 0.2         # ... or within this share of the drawn stretch's length (a long chord cuts the bends)
CORRIDOR_MILES = 10.0    # between two waypoints on the run, the road may bend this far from the chord
CORRIDOR_SHARE = 0.5     # ... or this share of the drawn stretch's length
PAST_END_MILES = 1.0     # a waypoint projecting past an end of the run is on it only this close to that end


def miles(a, b):
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * EARTH_MILES * math.asin(min(1.0, math.sqrt(h)))


def project(p, a, b):
    """Where p lies against the segment a-b (flat projection, good over a few dozen miles): (miles from the segment,
    fraction along it before clamping)."""
    k = math.cos(math.radians((a[0] + b[0]) / 2))
    ax, ay, bx, by, px, py = a[1] * k, a[0], b[1] * k, b[0], p[1] * k, p[0]
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    c = max(0.0, min(1.0, t))
    return math.hypot(px - ax - c * dx, py - ay - c * dy) * 69.05, t


def place_on_run(p, run):
    """(distance to the run, length of the nearest drawn stretch, whether p projects past an end of the run)."""
    best = None
    last = len(run) - 2
    for n, (a, b) in enumerate(zip(run, run[1:])):
        d, t = project(p, a, b)
        if best is None or d < best[0]:
            past = (n == 0 and t < 0) or (n == last and t > 1)
            best = (d, miles(a, b), past)
    return best


def on_run(place):
    d, seg, past = place
    if past:
        return d <= PAST_END_MILES
    return d <= max(NEAR_MILES, NEAR_SHARE * seg)


def in_corridor(place):
    d, seg, _ = place
    return d <= max(CORRIDOR_MILES, CORRIDOR_SHARE * seg)


def toll_spans(points, run):
    """Index pairs (i, i+1) of a route's consecutive waypoints (positions) that lie on the toll run: every stretch
    from a waypoint on the run to the next one on it, where the waypoints between stay in the run's corridor."""
    if len(run) < 2 or len(points) < 2:
        return []
    places = [place_on_run(p, run) for p in points]
    spans = []
    last_on = None
    for i, place in enumerate(places):
        if not in_corridor(place):
            last_on = None
            continue
        if on_run(place):
            if last_on is not None:
                spans.extend((k, k + 1) for k in range(last_on, i))
            last_on = i
    return spans


# The banners of routes that leave the numbered road (a business loop, an alternate): a toll run of the number is not
# theirs (US-412 Alt by Locust Grove beside the Cherokee Turnpike, I-75 BL at St. Ignace by the Mackinac Bridge).
BANNERS = {"Bus", "BL", "BS", "Alt", "Byp", "Trk", "Spr", "Con", "AltTrk", "Fut"}


def route_number(name):
    """The number a generated route is known by ("I-76" 76, "US-412" 412, "ON-407" 407, "A-25" 25, "MEX-1D" 1, the
    toll road of Mexico's number 1), or None; a letter other than Mexico's D makes another route ("OK-412A"
    412A), and so does a banner ("US-131 Bus Cad" None)."""
    words = name.split() if name else []
    m = re.match(r"^[A-Za-z]+-?(\d+)([A-Z]?)$", words[0]) if words else None
    if not m or (len(words) > 1 and words[1] in BANNERS):
        return None
    return m.group(1) if m.group(2) in ("", "D") else m.group(1) + m.group(2)


def is_cuota(name):
    """Whether a route is Mexico's toll road of its number ("MEX-1D"), beside the free road of that number."""
    return bool(re.match(r"^MEX-\d+D$", name.split()[0])) if name else False


def read_toll_runs(routing_dir, places=None):
    """Toll runs of the hand-drawn road files: [(key, [(lat, lon), ...])], key a number ("76") or, for a road drawn
    without a number, its name ("New Jersey Turnpike")."""
    if places is None:
        places = read_places(routing_dir)
    runs = []
    roads_dir = os.path.join(routing_dir, "data", "roads")
    for file in sorted(os.listdir(roads_dir)):
        with open(os.path.join(roads_dir, file), encoding="utf-8") as f:
            runs.extend(toll_runs_of_text(f.read(), places))
    return runs


def read_places(routing_dir):
    places = {}
    with open(os.path.join(routing_dir, "data", "places.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            name, state, pop, lat, lon = line.rstrip("\n").split("\t")
            key = (name.lower(), state)
            if key not in places or int(pop) > places[key][0]:
                places[key] = (int(pop), float(lat), float(lon))
    return places


def toll_runs_of_text(text, places):
    """The toll runs of one road file's text (see read_toll_runs); places: {(name lowercased, state): (pop, lat,
    lon)}."""
    runs = []
    open_runs = {}  # key -> points of the run being drawn

    def close(keys=None):
        for key in list(open_runs) if keys is None else keys:
            pts = open_runs.pop(key, None)
            if pts and len(pts) >= 2:
                runs.append((key, pts))

    toll, prev, keys, base = False, None, set(), set()
    for raw in text.splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        word = line.split()[0]
        if word == "road":
            close()
            toll, prev = False, None
            own = re.findall(r"\d+", line[4:])
            base = set(own) if own else {line[4:].strip()}
            keys = set(base)
            continue
        if word == "with":
            new = base | set(re.findall(r"\d+", line[4:]))
            close(keys - new)
            for key in new - keys:
                if toll and prev is not None:
                    open_runs[key] = [prev]
            keys = new
            continue
        if word == "toll":
            if not toll and prev is not None:  # a second "toll" goes on with the run
                for key in keys:
                    open_runs[key] = [prev]
            toll = True
            continue
        if word == "free":
            toll = False
            close()
            continue
        if word in ("class", "speed", "factor") or "," not in line:
            continue
        m = re.search(r"@([-0-9.]+)([NS]),([-0-9.]+)([EW])", line)
        if m:
            pos = (float(m.group(1)) * (1 if m.group(2) == "N" else -1),
                   float(m.group(3)) * (1 if m.group(4) == "E" else -1))
        else:
            name, _, state = line.rpartition(",")
            p = places.get((name.strip().lower(), state.strip()))
            pos = (p[1], p[2]) if p else None
        if pos is None:  # a point the places do not know breaks the run
            close()
            prev = None
            continue
        if toll:
            for key in keys:
                open_runs.setdefault(key, []).append(pos)
        prev = pos
    close()
    return runs
