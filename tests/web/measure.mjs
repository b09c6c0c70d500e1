// Measures the page in headless Chromium: the site's transfer size, the program's first picture
// beside a blank page's first contentful paint and where its time goes, the time from navigation
// to the first picture, how often the page's renderer wakes and how much CPU it uses while the
// program waits on the role menu and on a form page, beside a page of text measured at the same
// time, and how many waits for input the program begins meanwhile; the 64-frame fades, and how
// soon a key shows on the canvas. Then runs scripts/measure-window in the same run, so that the
// window program's waiting stands beside the page's. Run through scripts/measure-web.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { BUDGET } from '../../src/platform/web/page_size.mjs';
import { ROOT, SITE, act, launchBrowser, openPage, serveSite, stopServer, waitForWait } from './support.mjs';

const FRAME_MS = 1000 / 70;
const secondsArgument = process.argv.indexOf('--seconds');
const IDLE_SECONDS = secondsArgument > 0 ? Number(process.argv[secondsArgument + 1]) : 20;
const withWindow = !process.argv.includes('--no-window');

function fail(message) {
  console.error('measure-web: ' + message);
  process.exit(1);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Processes ------------------------------------------------------------------------------

function children() {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {}
  }
  return parents;
}

// Chromium's processes under this one, and which of them are renderers.
function chromiumProcesses() {
  const parents = children();
  const mine = [];
  for (const [pid] of parents) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p === process.pid) {
        mine.push(pid);
        break;
      }
    }
  }
  return mine.map((pid) => {
    let command = '';
    try {
      command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch {}
    return { pid, renderer: command.includes('--type=renderer') };
  });
}

// CPU seconds and voluntary context switches of all of a process's threads, and the switches of
// its main thread alone, where a renderer runs the page's scripts.
function processCounts(pid) {
  let cpu = 0, switches = 0, main = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        cpu += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        const line = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8').split('\n')
          .find((l) => l.startsWith('voluntary_ctxt_switches:'));
        const count = Number(line.split(/\s+/)[1]);
        switches += count;
        if (Number(task) === pid) main += count;
      } catch {}
    }
  } catch {}
  return { cpu: cpu / 1e9, switches, main };
}

function renderers() {
  return new Set(chromiumProcesses().filter((p) => p.renderer).map((p) => p.pid));
}

// The process's own memory: resident anonymous pages, without the shared libraries and fonts
// every renderer maps.
function privateMegabytes(pid) {
  try {
    const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('RssAnon:'));
    return Number(line.split(/\s+/)[1]) / 1024;
  } catch {
    return 0;
  }
}

// While nothing happens, for each group of processes: wake-ups a second of all their threads and
// of their main threads, percent of one core.
async function waiting(groups, seconds) {
  const sum = (pids) => [...pids].reduce((total, pid) => {
    const counts = processCounts(pid);
    return { cpu: total.cpu + counts.cpu, switches: total.switches + counts.switches,
             main: total.main + counts.main };
  }, { cpu: 0, switches: 0, main: 0 });
  const start = groups.map(sum), began = performance.now();
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - began) / 1000;
  return groups.map((pids, i) => {
    const end = sum(pids);
    return { wakes: (end.switches - start[i].switches) / elapsed,
             mainWakes: (end.main - start[i].main) / elapsed,
             cpu: (100 * (end.cpu - start[i].cpu)) / elapsed };
  });
}

// ---- The page's frame log -------------------------------------------------------------------

// Empty until the program has started and set up window.quorAppgen, which is after the page's
// load event.
const log = (page) => page.evaluate(() => (window.quorAppgen ? window.quorAppgen.log : []));
const retraces = (events) => events.filter((e) => e[0] === 'retrace');

async function waitForLog(page, predicate) {
  const until = performance.now() + 60_000;
  for (;;) {
    const events = await log(page);
    const found = predicate(events);
    if (found) return found;
    if (performance.now() > until) fail('the page did not get where it was expected');
    await sleep(20);
  }
}

function fadeReport(waits) {
  const intervals = waits.slice(1).map((e, i) => e[1] - waits[i][1]);
  const mean = intervals.reduce((a, b) => a + b, 0) / intervals.length;
  return { total: 64 * mean, shortest: Math.min(...intervals), longest: Math.max(...intervals) };
}

// ---- Measurements ---------------------------------------------------------------------------

// Put into every page before its own scripts: the time stamps, on the page's clock, of where the
// way to the program's first picture goes. Its WebAssembly compiled and instantiated, the first
// picture put up (the program's own first present), and the frame that paints it.
function firstFrameProbe() {
  const marks = {};
  window.firstFrameMarks = marks;
  const mark = (name) => { if (!(name in marks)) marks[name] = performance.now(); };
  for (const name of ['instantiateStreaming', 'instantiate']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      mark('compile');
      return original.apply(this, args).then((result) => { mark('instantiated'); return result; });
    };
  }
  // The frame after the first present shows the picture once the page's work in it is done:
  // its callbacks, its layout and its resize observers (the page may draw the picture onto its
  // canvas only there, once the canvas knows its size). An observer made now comes last among
  // them; what is left then is the browser's own painting.
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (!('present' in marks)) {
      mark('present');
      const last = new ResizeObserver(() => {
        marks.painted = performance.now();
        last.disconnect();
      });
      last.observe(document.documentElement);
    }
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) marks[entry.name] = entry.startTime;
  }).observe({ type: 'paint', buffered: true });
}

// The program's first picture beside a blank page's first contentful paint, both fresh pages of
// the same browser in turn, and where the program's time goes. The goal is held to the median
// of each pair's ratio: on a shared machine the load drifts between pairs, far less within one.
const FIRST_FRAME_RUNS = 11;
async function firstFrame(browser, url, row) {
  const runs = [];
  for (let i = 0; i < FIRST_FRAME_RUNS; ++i) {
    const blank = await browser.newContext();
    await blank.addInitScript(firstFrameProbe);
    const blankPage = await blank.newPage();
    await blankPage.goto(url + 'not-there');
    await blankPage.waitForFunction(() => 'first-contentful-paint' in window.firstFrameMarks);
    const blankFcp = await blankPage.evaluate(() => window.firstFrameMarks['first-contentful-paint']);
    await blank.close();

    const { context, page } = await openPage(browser, url, { query: { log: '1' }, init: firstFrameProbe });
    await page.waitForFunction(() => window.firstFrameMarks && 'painted' in window.firstFrameMarks &&
                                     'first-contentful-paint' in window.firstFrameMarks);
    const run = await page.evaluate(() => {
      const resources = performance.getEntriesByType('resource');
      const done = (file) => (resources.find((e) => e.name.endsWith(file)) || {}).responseEnd;
      const events = window.quorAppgen.log;
      const at = (kind) => (events.find((e) => e[0] === kind) || [])[1];
      return {
        ...window.firstFrameMarks,
        html: performance.getEntriesByType('navigation')[0].responseEnd,
        js: done('quor-appgen.js'),
        wasm: done('quor-appgen.wasm'),
        start: at('start'),
        retrace: at('retrace'),
      };
    });
    run.blank = blankFcp;
    runs.push(run);
    await context.close();
  }
  const m = (key) => median(runs.map((r) => r[key]));
  const ms = (value) => `${value.toFixed(0)} ms`;
  const ratio = median(runs.map((r) => r.painted / r.blank));
  row(`first picture painted (median of ${FIRST_FRAME_RUNS})`,
      `${ms(m('painted'))}, ${ratio.toFixed(2)}x a blank page's first paint (${ms(m('blank'))}; ` +
      `the page's own ${ms(m('first-contentful-paint'))})`, '<= 1.50x', ratio <= 1.5);
  row('  on the way: page, script, WebAssembly fetched',
      `${ms(m('html'))}, ${ms(m('js'))}, ${ms(m('wasm'))}`, '-');
  row('  compiling and instantiating it', `${ms(m('compile'))} to ${ms(m('instantiated'))}`, '-');
  row('  the program starts, its first retrace, its first picture',
      `${ms(m('start'))}, ${ms(m('retrace'))}, ${ms(m('present'))}`, '-');
}

// The site's files and the gzip copies that build-web writes beside them, as the server sends
// them to a browser that takes gzip.
function transferSize() {
  const files = fs.readdirSync(SITE).filter((name) => !name.endsWith('.gz') &&
                                                      fs.statSync(path.join(SITE, name)).isFile());
  return files.map((name) => {
    const bytes = fs.readFileSync(path.join(SITE, name));
    const copy = path.join(SITE, name + '.gz');
    return { name, bytes: bytes.length, gzipped: fs.existsSync(copy) ? fs.statSync(copy).size : null };
  });
}

async function main() {
  // First, so that a site not built is told before anything is measured.
  const { server, url } = await serveSite();
  const rows = [];
  const row = (what, value, goal, ok) => rows.push([what, value, goal, ok === undefined ? '' : ok ? 'ok' : 'MISSED']);

  if (process.argv.includes('--first-frame')) {
    const browser = await launchBrowser(['--disable-features=SpareRendererForSitePerProcess']);
    try {
      await firstFrame(browser, url, row);
    } finally {
      await browser.close();
      await stopServer(server);
    }
    for (const [what, value, goal, verdict] of rows) console.log(`  ${what.padEnd(58)}  ${value.padEnd(60)} goal ${goal.padEnd(10)} ${verdict}`);
    return rows.every((r) => r[3] !== 'MISSED') ? 0 : 1;
  }

  const files = transferSize();
  const missing = files.filter((f) => f.gzipped === null).map((f) => f.name);
  const total = files.reduce((sum, f) => sum + (f.gzipped ?? f.bytes), 0);
  row('transfer size, every file gzipped',
      `${(total / 1000).toFixed(1)} kB (${files.map((f) => `${f.name} ${((f.gzipped ?? f.bytes) / 1000).toFixed(1)}`).join(', ')})` +
      (missing.length ? `; no gzip copy of ${missing.join(', ')}` : ''),
      `<= ${BUDGET.site / 1000} kB`, total <= BUDGET.site && missing.length === 0);

  // Without a spare renderer kept ready, each page's renderer is the one that appears with it.
  const browser = await launchBrowser(['--disable-features=SpareRendererForSitePerProcess']);
  try {
    await firstFrame(browser, url, row);
    // Navigation to the first picture, on fresh pages, the files from the local server.
    const firsts = [];
    let sent = 0;
    for (let i = 0; i < 5; ++i) {
      const { context, page } = await openPage(browser, url, { query: { log: '1' } });
      const events = await waitForLog(page, (e) => e.find((x) => x[0] === 'present') && e);
      firsts.push(events.find((x) => x[0] === 'present')[1]);
      sent = await page.evaluate(() => performance.getEntriesByType('navigation').concat(
        performance.getEntriesByType('resource')).reduce((sum, e) => sum + e.encodedBodySize, 0));
      await context.close();
    }
    row('sent by scripts/serve-web to the page', `${(sent / 1000).toFixed(1)} kB`, `<= ${BUDGET.site / 1000} kB`,
        sent <= BUDGET.site);
    row('navigation to the first picture (median of 5)', `${median(firsts).toFixed(0)} ms (${firsts.map((t) => t.toFixed(0)).join(', ')})`,
        '< 300 ms', median(firsts) < 300);

    // A page of one line of text beside the program's, in a renderer of its own: what a page
    // that does nothing costs, and the memory the program's page adds.
    const beforeBlank = renderers();
    const blank = await browser.newContext();
    const blankPage = await blank.newPage();
    await blankPage.goto(url + 'not-there');
    await sleep(500);
    const blankRenderers = new Set([...renderers()].filter((pid) => !beforeBlank.has(pid)));
    const blankMb = [...blankRenderers].reduce((total, pid) => total + privateMegabytes(pid), 0);

    const withBlank = renderers();
    const opened = performance.now();
    const { context, page } = await openPage(browser, url, { query: { log: '1' } });
    await page.evaluate(() => {
      window.keyTimes = [];
      document.addEventListener('keydown', (e) => window.keyTimes.push(e.timeStamp), true);
    });
    const pageRenderers = new Set([...renderers()].filter((pid) => !withBlank.has(pid)));
    if (blankRenderers.size === 0 || pageRenderers.size === 0) {
      fail('could not tell the renderers of the two pages apart');
    }
    // The title fades in over 10 frames, then the role menu waits.
    // Let the browser finish optimising the program's code in the background first.
    await waitForWait(page);
    await sleep(2000);
    const waitsBefore = async () => page.evaluate(() => window.quorAppgen.waits);
    const measureWaiting = async () => {
      const startWaits = await waitsBefore();
      const [program, text] = await waiting([pageRenderers, blankRenderers], IDLE_SECONDS);
      return { program, text, waits: (await waitsBefore()) - startWaits };
    };
    const menuIdle = await measureWaiting();
    const rendererMb = [...pageRenderers].reduce((total, pid) => total + privateMegabytes(pid), 0);

    // Key to picture on the role menu: Down moves the bar.
    const latencies = [];
    for (let i = 0; i < 30; ++i) {
      await act(page, () => page.keyboard.press('ArrowDown'));
      await sleep(30);
    }
    let lostKeys = 0;
    {
      // A key is lost only when the program put up no new picture before the next key came.
      const [events, keys] = await Promise.all([log(page), page.evaluate(() => window.keyTimes)]);
      const presents = events.filter((e) => e[0] === 'present').map((e) => e[1]);
      keys.forEach((key, i) => {
        const until = i + 1 < keys.length ? keys[i + 1] : Infinity;
        const shown = presents.find((t) => t >= key && t < until);
        if (shown === undefined) ++lostKeys;
        else latencies.push(shown - key);
      });
    }
    // Two more Downs; Enter takes whichever role the bar is on: the title panel fades out (64
    // frames), the form's fades in.
    for (let i = 0; i < 2; ++i) await act(page, () => page.keyboard.press('ArrowDown'));
    const before = (await log(page)).length;
    await act(page, () => page.keyboard.press('Enter'));
    const opening = retraces((await log(page)).slice(before)).slice(0, 74);
    if (opening.length !== 74) fail(`the opening fades took ${opening.length} frames, not 74`);
    // About half a minute after a page has loaded, Chromium's renderers do housekeeping of their
    // own for some seconds, this page's and the page of text's alike, but not in step: the form
    // page is measured once that is over.
    await sleep(Math.max(500, opened + 55_000 - performance.now()));
    const formIdle = await measureWaiting();

    // Leaving without saving: the closing dissolve (25 frames) and fade to black (64).
    const beforeClosing = (await log(page)).length;
    await act(page, () => page.keyboard.press('Escape'));
    await page.keyboard.press('n');
    await page.waitForFunction(() => window.quorAppgen.ended);
    const closing = retraces((await log(page)).slice(beforeClosing)).slice(-89);
    if (closing.length !== 89) fail('the closing sequence did not run its 89 frames');
    await context.close();
    await blank.close();

    for (const [where, idle] of [['the role menu', menuIdle], ['a form page', formIdle]]) {
      row(`renderer wake-ups waiting on ${where} (${IDLE_SECONDS} s), all threads`,
          `${idle.program.wakes.toFixed(2)} /s (page of text ${idle.text.wakes.toFixed(2)} /s)`, '-');
      row(`renderer wake-ups waiting on ${where}, main thread`,
          `${idle.program.mainWakes.toFixed(2)} /s (page of text ${idle.text.mainWakes.toFixed(2)} /s)`, '-');
      row(`renderer CPU waiting on ${where}`,
          `${idle.program.cpu.toFixed(3)} % (page of text ${idle.text.cpu.toFixed(3)} %)`,
          '<= text + 0.05 %', idle.program.cpu <= idle.text.cpu + 0.05);
      row(`waits for input begun meanwhile on ${where}`, `${idle.waits}`, '0', idle.waits === 0);
    }
    for (const [name, waitsOfFade] of [['title panel fade-out', opening.slice(0, 64)],
                                       ['closing fade to black', closing.slice(25, 89)]]) {
      const fade = fadeReport(waitsOfFade);
      row(`${name}: 64 x mean frame`,
          `${fade.total.toFixed(1)} ms (frames ${fade.shortest.toFixed(2)}..${fade.longest.toFixed(2)} ms)`,
          '914 ms +- 1 %', Math.abs(fade.total - 64 * FRAME_MS) <= 0.01 * 64 * FRAME_MS);
    }
    if (latencies.length === 0) {
      row('key to picture, role menu', 'no change seen', '< 14.3 ms', false);
    } else {
      row(`key to picture on the canvas, role menu (${latencies.length + lostKeys} keys)`,
          `median ${median(latencies).toFixed(2)} ms, max ${Math.max(...latencies).toFixed(2)} ms` +
          (lostKeys ? `, ${lostKeys} lost` : ''),
          '< 14.3 ms', Math.max(...latencies) < FRAME_MS && lostKeys === 0);
    }
    row('renderer memory (private, resident) on the menu',
        `${rendererMb.toFixed(0)} MB, ${(rendererMb - blankMb).toFixed(0)} MB more than a page of text`, '-');
  } finally {
    await browser.close();
    await stopServer(server);
  }

  let windowReport = null;
  if (withWindow) {
    const run = spawnSync(path.join(ROOT, 'scripts', 'measure-window'),
                          ['--seconds', String(IDLE_SECONDS)], { encoding: 'utf8' });
    windowReport = run.status === null ? null : run.stdout;
    const lines = (run.stdout || '').split('\n').filter((l) => /^\s+(wake-ups|CPU) waiting/.test(l));
    for (const line of lines) {
      const match = line.trim().match(/^((?:wake-ups|CPU) waiting .*?\))\s+(.*?)\s+goal\s+(.*?)\s+(ok|MISSED)$/);
      if (match) row(`window program: ${match[1]}`, match[2], match[3], match[4] === 'ok');
    }
    if (lines.length === 0) row('window program', 'not measured: ' + (run.stderr || '').trim().split('\n').pop(), '-');
  }

  console.log(`quor-appgen's page in headless Chromium (${os.cpus().length} cores), viewport 960x800`);
  const width = Math.max(...rows.map((r) => r[0].length));
  for (const [what, value, goal, verdict] of rows) {
    console.log(`  ${what.padEnd(width)}  ${value.padEnd(48)} goal ${goal.padEnd(14)} ${verdict}`);
  }
  if (windowReport && process.argv.includes('--verbose')) console.log('\n' + windowReport);
  return rows.every((r) => r[3] !== 'MISSED') ? 0 : 1;
}

process.exitCode = await main();
