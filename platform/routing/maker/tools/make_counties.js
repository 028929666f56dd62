// Writes the counties of the United States as rings: "C <tab> state <tab> name", then "R <tab> count" blocks of
// "lon lat" lines in ten-thousandths of a degree. Rings simplified (Douglas-Peucker, 0.003 degree).
'use strict';
const fs = require('fs');
const path = require('path');
const [modules, out] = process.argv.slice(2);
const topojson = require(path.join(modules, 'topojson-client'));
const atlas = JSON.parse(fs.readFileSync(path.join(modules, 'us-atlas', 'counties-10m.json'), 'utf8'));

// State FIPS codes to postal abbreviations.
const states = {
  '01': 'AL', '02': 'AK', '04': 'AZ', '05': 'AR', '06': 'CA', '08': 'CO', '09': 'CT', '10': 'DE', '11': 'DC',
  '12': 'FL', '13': 'GA', '15': 'HI', '16': 'ID', '17': 'IL', '18': 'IN', '19': 'IA', '20': 'KS', '21': 'KY',
  '22': 'LA', '23': 'ME', '24': 'MD', '25': 'MA', '26': 'MI', '27': 'MN', '28': 'MS', '29': 'MO', '30': 'MT',
  '31': 'NE', '32': 'NV', '33': 'NH', '34': 'NJ', '35': 'NM', '36': 'NY', '37': 'NC', '38': 'ND', '39': 'OH',
  '40': 'OK', '41': 'OR', '42': 'PA', '44': 'RI', '45': 'SC', '46': 'SD', '47': 'TN', '48': 'TX', '49': 'UT',
  '50': 'VT', '51': 'VA', '53': 'WA', '54': 'WV', '55': 'WI', '56': 'WY', '72': 'PR',
};

function simplify(points, tolerance) {
  if (points.length < 4) return points;
  const keep = new Uint8Array(points.length);
  keep[0] = keep[points.length - 1] = 1;
  const stack = [[0, points.length - 1]];
  while (stack.length) {
    const [a, b] = stack.pop();
    const [x1, y1] = points[a];
    const [x2, y2] = points[b];
    const dx = x2 - x1, dy = y2 - y1, len = Math.hypot(dx, dy);
    let worst = -1, far = 0;
    for (let i = a + 1; i < b; i++) {
      const [x, y] = points[i];
      const d = len === 0 ? Math.hypot(x - x1, y - y1) : Math.abs(dy * x - dx * y + x2 * y1 - y2 * x1) / len;
      if (d > far) { far = d; worst = i; }
    }
    if (worst >= 0 && far > tolerance) {
      keep[worst] = 1;
      stack.push([a, worst], [worst, b]);
    }
  }
  return points.filter((_, i) => keep[i]);
}

const lines = ['# US counties: U.S. Census Bureau cartographic boundaries through us-atlas 3.0.1 (ISC; data public domain).',
  '# C state name / R count / count lines of longitude latitude in 1e-4 degrees.'];
const features = topojson.feature(atlas, atlas.objects.counties).features
  .filter((f) => f.geometry && states[String(f.id).slice(0, 2)])
  .sort((a, b) => String(a.id).localeCompare(String(b.id)));
for (const f of features) {
  const polygons = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
  const rings = [];
  for (const polygon of polygons)
    for (const ring of polygon) {
      const r = simplify(ring, 0.003);
      if (r.length >= 4) rings.push(r);
    }
  if (!rings.length) continue;
  lines.push(`C\t${states[String(f.id).slice(0, 2)]}\t${f.properties.name}`);
  for (const r of rings) {
    lines.push(`R\t${r.length}`);
    for (const [lon, lat] of r) lines.push(`${Math.round(lon * 1e4)} ${Math.round(lat * 1e4)}`);
  }
}
fs.writeFileSync(out, lines.join('\n') + '\n');
