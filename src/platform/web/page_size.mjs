// What the page costs over the wire: each file of the site and the page in one file, gzipped
// (-9, as scripts/build-web writes the copies that a host sends), against the page's budget.
// scripts/build-web prints it after every build, with what changed since the build before; the
// page's tests fail when the budget is missed.
//
// usage: node page_size.mjs BUILD_DIR   (build/web: its site/ and quor-appgen.html)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

// In bytes, gzipped. The site is every file of build/web/site but the gzip copies; the one file
// carries the WebAssembly gzipped and in base64, which gzips to a little more than the
// WebAssembly's own gzip, and its script and style sheet inlined.
export const BUDGET = { site: 50_000, oneFile: 60_000 };

const KINDS = ['wasm', 'js', 'html', 'css', 'svg'];

const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

export function pageSizes(buildDir) {
  const site = path.join(buildDir, 'site');
  const files = fs.readdirSync(site)
    .filter((name) => !name.endsWith('.gz') && fs.statSync(path.join(site, name)).isFile())
    .sort()
    .map((name) => ({ name, kind: path.extname(name).slice(1), bytes: fs.statSync(path.join(site, name)).size,
                      gzipped: gzipped(path.join(site, name)) }));
  const oneFile = path.join(buildDir, 'quor-appgen.html');
  return {
    files,
    site: files.reduce((sum, file) => sum + file.gzipped, 0),
    oneFile: fs.existsSync(oneFile) ? gzipped(oneFile) : null,
  };
}

const kB = (bytes) => (bytes / 1000).toFixed(1);

// The report's lines; `before` is the sizes of the build before, or null.
export function sizeReport(sizes, before) {
  const change = (now, then) => {
    if (then === undefined || then === null || now === then) return '';
    const sign = now > then ? '+' : '-';
    const bytes = Math.abs(now - then);
    return bytes < 100 ? ` (${sign}${bytes} B)` : ` (${sign}${(bytes / 1000).toFixed(1)})`;
  };
  const was = (kind) => before && before.kinds ? before.kinds[kind] : undefined;
  const kinds = {};
  for (const kind of KINDS) kinds[kind] = 0;
  for (const file of sizes.files) kinds[file.kind] = (kinds[file.kind] || 0) + file.gzipped;
  const lines = ['the page over the wire, gzipped:'];
  for (const [kind, bytes] of Object.entries(kinds)) {
    lines.push(`  ${kind.padEnd(5)} ${kB(bytes).padStart(5)} kB${change(bytes, was(kind))}`);
  }
  const over = (bytes, budget) => (bytes > budget ? '  OVER THE BUDGET' : '');
  lines.push(`  site  ${kB(sizes.site).padStart(5)} kB${change(sizes.site, before && before.site)}` +
             ` of ${kB(BUDGET.site)} kB${over(sizes.site, BUDGET.site)}`);
  if (sizes.oneFile !== null) {
    lines.push(`  the page in one file ${kB(sizes.oneFile)} kB${change(sizes.oneFile, before && before.oneFile)}` +
               ` of ${kB(BUDGET.oneFile)} kB${over(sizes.oneFile, BUDGET.oneFile)}`);
  }
  return { lines, record: { kinds, site: sizes.site, oneFile: sizes.oneFile } };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const buildDir = process.argv[2];
  const recordFile = path.join(buildDir, 'page-size.json');
  let before = null;
  try {
    before = JSON.parse(fs.readFileSync(recordFile, 'utf8'));
  } catch {}
  const { lines, record } = sizeReport(pageSizes(buildDir), before);
  console.log(lines.join('\n'));
  fs.writeFileSync(recordFile, JSON.stringify(record) + '\n');
}
