// Puts the states, provinces and Mexican states on the Census Bureau's state lines: each US state is the Census
// Bureau's outline (census_states.js), the Canadian provinces and Mexican states stay Natural Earth's, cut by the US
// outline, and the slivers between Natural Earth's old international line and the Census Bureau's go to the
// neighbour on their side. Natural Earth's US states reach into the Great Lakes and a little past the coasts where
// the Census Bureau's outline stops at the shore: those waters stay with their state.
'use strict';

// A piece of Natural Earth's US outline outside the Census Bureau's that is smaller than this (square degrees) and
// touches a province or Mexican state is a sliver of the old international line, and goes to that neighbour (one
// that touches neither is a lens between the two maps' coasts, and is left out); a larger one is a lake's water
// that the Census Bureau's outline leaves out (Lake Erie's US part), and stays with its state.
const SLIVER_MAX_AREA = 0.01;

const ringArea = (r) => {
  let s = 0;
  for (let i = 0; i + 1 < r.length; i++) s += r[i][0] * r[i + 1][1] - r[i + 1][0] * r[i][1];
  return s / 2;
};
const polygonArea = (poly) => poly.reduce((s, r, k) => s + (k ? -1 : 1) * Math.abs(ringArea(r)), 0);
const key = ([x, y]) => `${x},${y}`;
// Millionths of a degree, as the Census Bureau's file has them: the clipper's own intersections of one line computed
// twice meet on one point.
const snap = (v) => Math.round(v * 1e6) / 1e6;

// Each ring snapped, without repeated points, closed; rings that fold to nothing are dropped.
function tidy(polys) {
  const out = [];
  for (const poly of polys) {
    const rings = [];
    for (const ring of poly) {
      const r = [];
      for (const [x, y] of ring) {
        const p = [snap(x), snap(y)];
        if (!r.length || key(r[r.length - 1]) !== key(p)) r.push(p);
      }
      if (r.length > 1 && key(r[0]) === key(r[r.length - 1])) r.pop();
      if (r.length >= 3) rings.push([...r, r[0]]);
    }
    if (rings.length && rings[0].length >= 4) out.push(rings);
  }
  return out;
}

// Where a point of one region's ring lies on the middle of another region's edge (a state line's end on the
// international line, a bend the clipper kept on one side only), the edge takes the point too, so both copies of a
// line have the same points and are simplified alike.
function shareVertices(regions) {
  const CELL = 0.01;
  const grid = new Map();
  const cell = (x, y) => `${Math.floor(x / CELL)},${Math.floor(y / CELL)}`;
  for (const polys of regions)
    for (const poly of polys)
      for (const ring of poly)
        for (const p of ring) {
          const c = cell(p[0], p[1]);
          if (!grid.has(c)) grid.set(c, new Map());
          grid.get(c).set(key(p), p);
        }
  const near = (ax, ay, bx, by) => {
    const found = [];
    const x0 = Math.floor(Math.min(ax, bx) / CELL), x1 = Math.floor(Math.max(ax, bx) / CELL);
    const y0 = Math.floor(Math.min(ay, by) / CELL), y1 = Math.floor(Math.max(ay, by) / CELL);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 400) return found; // a long straight line: checked in pieces below
    for (let i = x0; i <= x1; i++)
      for (let j = y0; j <= y1; j++) {
        const m = grid.get(`${i},${j}`);
        if (m) for (const p of m.values()) found.push(p);
      }
    return found;
  };
  const onEdge = (a, b) => {
    const [ax, ay] = a, [bx, by] = b;
    const dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    if (!len2) return [];
    let cands;
    if (Math.abs(dx) + Math.abs(dy) > 0.2) { // long edges (the 49th parallel): look along them cell by cell
      cands = [];
      const steps = Math.ceil((Math.abs(dx) + Math.abs(dy)) / CELL);
      const seen = new Set();
      for (let s = 0; s <= steps; s++) {
        const x = ax + (dx * s) / steps, y = ay + (dy * s) / steps;
        for (let i = -1; i <= 1; i++)
          for (let j = -1; j <= 1; j++) {
            const c = `${Math.floor(x / CELL) + i},${Math.floor(y / CELL) + j}`;
            if (seen.has(c)) continue;
            seen.add(c);
            const m = grid.get(c);
            if (m) for (const p of m.values()) cands.push(p);
          }
      }
    } else cands = near(ax, ay, bx, by);
    const hits = [];
    for (const p of cands) {
      const t = ((p[0] - ax) * dx + (p[1] - ay) * dy) / len2;
      if (t <= 1e-9 || t >= 1 - 1e-9) continue;
      const ex = ax + t * dx - p[0], ey = ay + t * dy - p[1];
      if (ex * ex + ey * ey < 4e-14) hits.push([t, p]); // within 0.2 millionths of a degree
    }
    return hits.sort((u, v) => u[0] - v[0]).map((h) => h[1]);
  };
  return regions.map((polys) => polys.map((poly) => poly.map((ring) => {
    const out = [ring[0]];
    for (let i = 0; i + 1 < ring.length; i++) {
      out.push(...onEdge(ring[i], ring[i + 1]));
      out.push(ring[i + 1]);
    }
    return out;
  })));
}

// feats: [{ code, country, geom }] (Natural Earth's GeoJSON geometry); census: postal code -> rings (even-odd);
// clip: the polygon-clipping module. The answer: for each feature, its polygons (lists of closed rings).
function onCensusLines(feats, census, clip) {
  const polysOf = (g) => (g.type === 'Polygon' ? [g.coordinates] : g.coordinates);
  const censusOf = new Map();
  for (const f of feats) {
    if (f.country !== 'US') continue;
    const rings = census.get(f.code);
    if (!rings) throw new Error('no Census outline for ' + f.code);
    censusOf.set(f.code, clip.xor(...rings.map((r) => [r]))); // even-odd: holes are rings too
  }
  const boxOf = (polys) => {
    const b = [Infinity, Infinity, -Infinity, -Infinity];
    for (const poly of polys) for (const [x, y] of poly[0]) {
      b[0] = Math.min(b[0], x); b[1] = Math.min(b[1], y); b[2] = Math.max(b[2], x); b[3] = Math.max(b[3], y);
    }
    return b;
  };
  const meet = (a, b) => a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
  const censusBoxes = [...censusOf].map(([code, polys]) => ({ polys, box: boxOf(polys) }));
  const foreign = feats.filter((f) => f.country !== 'US').map((f) => boxOf(polysOf(f.geom)));
  // The clipper fails now and then on near-parallel lines taken together ("Unable to complete output ring"); one
  // operand at a time it gets through.
  const apply = (op, first, rest) => {
    try {
      return op(first, ...rest);
    } catch (e) {
      return rest.reduce((acc, g) => op(acc, g), first);
    }
  };
  const out = new Map();
  const stays = new Map(), slivers = [];
  for (const f of feats) {
    const own = polysOf(f.geom), box = boxOf(own);
    if (f.country === 'US') {
      stays.set(f.code, []);
      // Only a state near a province or a Mexican state has slivers of the old line or the Great Lakes' water.
      if (!foreign.some((b) => meet(b, box))) continue;
    }
    const near = censusBoxes.filter((c) => meet(c.box, box)).map((c) => c.polys);
    const t0 = Date.now();
    const cut = near.length ? apply(clip.difference, own, near) : own;
    if (process.env.CENSUS_LINES_TRACE) process.stderr.write(`${f.code} ${near.length} ${Date.now() - t0} ms\n`);
    if (f.country !== 'US') { out.set(f.code, cut); continue; }
    // Natural Earth's state outside the Census Bureau's US: the Great Lakes' water, a lens of the coast, or a sliver
    // of the old international line.
    for (const piece of cut) slivers.push({ piece, state: f.code });
  }
  // The neighbour a sliver meets most: Natural Earth's old line is on that side, point for point.
  const pointsOf = new Map();
  for (const [code, polys] of out) {
    const s = new Set();
    for (const poly of polys) for (const ring of poly) for (const p of ring) s.add(key([snap(p[0]), snap(p[1])]));
    pointsOf.set(code, s);
  }
  const joins = new Map([...out.keys()].map((c) => [c, []]));
  for (const { piece, state } of slivers) {
    if (polygonArea(piece) >= SLIVER_MAX_AREA) { stays.get(state).push(piece); continue; }
    let best = null, bestCount = 1;
    for (const [code, s] of pointsOf) {
      let n = 0;
      for (const ring of piece) for (const p of ring) if (s.has(key([snap(p[0]), snap(p[1])]))) n++;
      if (n > bestCount) { best = code; bestCount = n; }
    }
    if (best) joins.get(best).push(piece); // else a lens between the two maps' coasts: the Census Bureau's coast holds
  }
  const result = feats.map((f) => {
    if (f.country === 'US') {
      const extra = stays.get(f.code);
      return extra.length ? apply(clip.union, censusOf.get(f.code), extra) : censusOf.get(f.code);
    }
    const extra = joins.get(f.code);
    return extra.length ? apply(clip.union, out.get(f.code), extra) : out.get(f.code);
  });
  return shareVertices(result.map(tidy));
}

module.exports = { onCensusLines, SLIVER_MAX_AREA };
