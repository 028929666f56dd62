// Reads the U.S. Census Bureau's cartographic boundary file of the states at 1:500,000 (cb_2018_us_state_500k,
// public domain), whose lines follow the legal state lines along rivers, from a pinned commit of a public git
// repository that holds the Census Bureau's zip unchanged. The zip's SHA-256 is checked, so the same commit (or a
// copy of the same file) gives the same bytes.
'use strict';
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const zlib = require('zlib');

const CENSUS = {
  repo: 'github.com/Joadm973/Maths-',
  commit: '994b8a7ebfd6bc25d52bd4c5dcf30ffcc727962d',
  path: 'cb_2018_us_state_500k.zip',
  sha256: 'bf33025730178e877efb7bf4e728614aa983213f3b26f98ccfc760b1781f6afa',
  shp: 'cb_2018_us_state_500k/cb_2018_us_state_500k.shp',
  dbf: 'cb_2018_us_state_500k/cb_2018_us_state_500k.dbf',
};

// The named entry of a zip archive, found through its central directory (stored or deflated).
function zipEntry(zip, name) {
  let eocd = -1;
  for (let i = zip.length - 22; i >= Math.max(0, zip.length - 65557); i--)
    if (zip.readUInt32LE(i) === 0x06054b50) { eocd = i; break; }
  if (eocd < 0) throw new Error('not a zip archive');
  const entries = zip.readUInt16LE(eocd + 10);
  let at = zip.readUInt32LE(eocd + 16);
  for (let e = 0; e < entries; e++) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error('bad zip directory');
    const method = zip.readUInt16LE(at + 10), size = zip.readUInt32LE(at + 20);
    const nameLen = zip.readUInt16LE(at + 28), extraLen = zip.readUInt16LE(at + 30), noteLen = zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    if (zip.toString('utf8', at + 46, at + 46 + nameLen) === name) {
      const start = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
      const data = zip.subarray(start, start + size);
      if (method === 0) return data;
      if (method === 8) return zlib.inflateRawSync(data);
      throw new Error(`zip method ${method} of ${name}`);
    }
    at += 46 + nameLen + extraLen + noteLen;
  }
  throw new Error(`no ${name} in the zip`);
}

// The records of a dBASE table, each an object of its trimmed text fields.
function dbfRecords(dbf) {
  const count = dbf.readUInt32LE(4), headLen = dbf.readUInt16LE(8), recLen = dbf.readUInt16LE(10);
  const fields = [];
  for (let at = 32; dbf[at] !== 0x0d; at += 32)
    fields.push({ name: dbf.toString('latin1', at, at + 11).replace(/\0.*$/, ''), len: dbf[at + 16] });
  const rows = [];
  for (let r = 0; r < count; r++) {
    let at = headLen + r * recLen + 1; // past the deletion flag
    const row = {};
    for (const f of fields) { row[f.name] = dbf.toString('latin1', at, at + f.len).trim(); at += f.len; }
    rows.push(row);
  }
  return rows;
}

// The rings of each polygon record of a shapefile, closed, as [longitude, latitude].
function shpRings(shp) {
  const records = [];
  for (let at = 100; at + 8 <= shp.length;) {
    const len = shp.readInt32BE(at + 4) * 2, c = at + 8;
    const type = shp.readInt32LE(c);
    const rings = [];
    if (type === 5) {
      const parts = shp.readInt32LE(c + 36), points = shp.readInt32LE(c + 40);
      const starts = [];
      for (let p = 0; p < parts; p++) starts.push(shp.readInt32LE(c + 44 + 4 * p));
      starts.push(points);
      const pts = c + 44 + 4 * parts;
      for (let p = 0; p < parts; p++) {
        const ring = [];
        for (let i = starts[p]; i < starts[p + 1]; i++)
          ring.push([shp.readDoubleLE(pts + 16 * i), shp.readDoubleLE(pts + 16 * i + 8)]);
        rings.push(ring);
      }
    } else if (type !== 0) throw new Error(`shape type ${type}`);
    records.push(rings);
    at = c + len;
  }
  return records;
}

// The states by postal code ("MI"), each a list of closed rings (outer rings clockwise, holes anticlockwise).
function censusStates(gitDir) {
  const zip = execFileSync('git', ['-C', gitDir, 'show', `${CENSUS.commit}:${CENSUS.path}`],
    { maxBuffer: 1 << 28 });
  const sum = crypto.createHash('sha256').update(zip).digest('hex');
  if (sum !== CENSUS.sha256) throw new Error(`${CENSUS.path} at ${CENSUS.commit}: SHA-256 ${sum}, not ${CENSUS.sha256}`);
  const rows = dbfRecords(zipEntry(zip, CENSUS.dbf));
  const shapes = shpRings(zipEntry(zip, CENSUS.shp));
  if (rows.length !== shapes.length) throw new Error('the shapefile and its table differ in length');
  const states = new Map();
  rows.forEach((row, i) => states.set(row.STUSPS, shapes[i]));
  return states;
}

module.exports = { CENSUS, censusStates };
