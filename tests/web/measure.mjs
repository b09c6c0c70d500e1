// Measures the page in headless Chromium: the site's transfer size, the time from navigation to
// the first picture, the CPU of the page's renderer while the program waits on the role menu
// and on a form page, the 64-frame fades, and how soon a key shows on the canvas. Then runs
// scripts/measure-window in the same run, so that the waiting CPU of the window program stands
// beside the page's. Run through scripts/measure-web.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { ROOT, SITE, act, launchBrowser, openPage, serveSite, stopServer, waitForWait } from './support.mjs';

const FRAME_MS = 1000 / 70;
const IDLE_SECONDS = 5;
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

function cpuSeconds(pid) {
  let total = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      } catch {}
    }
  } catch {}
  return total / 1e9;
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

// Percent of one core used by the renderers and by all of Chromium over a stretch of waiting.
async function idleCpu(seconds) {
  const processes = chromiumProcesses();
  const sum = (list) => list.reduce((total, p) => total + cpuSeconds(p.pid), 0);
  const renderers = processes.filter((p) => p.renderer);
  const startRenderer = sum(renderers), startAll = sum(processes), start = performance.now();
  await sleep(seconds * 1000);
  const elapsed = (performance.now() - start) / 1000;
  return {
    renderer: (100 * (sum(renderers) - startRenderer)) / elapsed,
    all: (100 * (sum(processes) - startAll)) / elapsed,
    rendererMb: renderers.reduce((total, p) => total + privateMegabytes(p.pid), 0),
  };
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

function transferSize() {
  const files = fs.readdirSync(SITE).filter((name) => fs.statSync(path.join(SITE, name)).isFile());
  return files.map((name) => {
    const bytes = fs.readFileSync(path.join(SITE, name));
    return { name, bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  });
}

async function main() {
  // First, so that a site not built is told before anything is measured.
  const { server, url } = await serveSite();
  const rows = [];
  const row = (what, value, goal, ok) => rows.push([what, value, goal, ok === undefined ? '' : ok ? 'ok' : 'MISSED']);

  const files = transferSize();
  const total = files.reduce((sum, f) => sum + f.gzipped, 0);
  row('transfer size, every file gzipped',
      `${(total / 1000).toFixed(1)} kB (${files.map((f) => `${f.name} ${(f.gzipped / 1000).toFixed(1)}`).join(', ')})`,
      '<= 150 kB', total <= 150_000);

  const browser = await launchBrowser();
  try {
    // Navigation to the first picture, on fresh pages, the files from the local server.
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const { context, page } = await openPage(browser, url, { query: { log: '1' } });
      const events = await waitForLog(page, (e) => e.find((x) => x[0] === 'present') && e);
      firsts.push(events.find((x) => x[0] === 'present')[1]);
      await context.close();
    }
    row('navigation to the first picture (median of 5)', `${median(firsts).toFixed(0)} ms (${firsts.map((t) => t.toFixed(0)).join(', ')})`,
        '< 300 ms', median(firsts) < 300);

    // A renderer with a page of one line of text, for the memory the program's page adds.
    let blankMb = 0;
    {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(url + 'not-there');
      await sleep(500);
      blankMb = chromiumProcesses().filter((p) => p.renderer)
        .reduce((total, p) => total + privateMegabytes(p.pid), 0);
      await context.close();
    }

    const { context, page } = await openPage(browser, url, { query: { log: '1' } });
    await page.evaluate(() => {
      window.keyTimes = [];
      document.addEventListener('keydown', (e) => window.keyTimes.push(e.timeStamp), true);
    });
    // The title fades in over 10 frames, then the role menu waits.
    // Let the browser finish optimising the program's code in the background first.
    await waitForWait(page);
    await sleep(2000);
    const menuIdle = await idleCpu(IDLE_SECONDS);

    // Key to picture on the role menu: Down moves the bar.
    const latencies = [];
    for (let i = 0; i < 30; ++i) {
      await act(page, () => page.keyboard.press('ArrowDown'));
      await sleep(30);
    }
    {
      const [events, keys] = await Promise.all([log(page), page.evaluate(() => window.keyTimes)]);
      const presents = events.filter((e) => e[0] === 'present').map((e) => e[1]);
      for (const key of keys) {
        const shown = presents.find((t) => t >= key);
        if (shown !== undefined) latencies.push(shown - key);
      }
    }
    // Two more Downs: CODER. Enter: the title panel fades out (64 frames), the form's fades in.
    for (let i = 0; i < 2; ++i) await act(page, () => page.keyboard.press('ArrowDown'));
    const before = (await log(page)).length;
    await act(page, () => page.keyboard.press('Enter'));
    const opening = retraces((await log(page)).slice(before)).slice(0, 74);
    if (opening.length !== 74) fail(`the opening fades took ${opening.length} frames, not 74`);
    await sleep(500);
    const formIdle = await idleCpu(IDLE_SECONDS);

    // Leaving without saving: the closing dissolve (25 frames) and fade to black (64).
    const beforeClosing = (await log(page)).length;
    await act(page, () => page.keyboard.press('Escape'));
    await page.keyboard.press('n');
    await page.waitForFunction(() => window.quorAppgen.ended);
    const closing = retraces((await log(page)).slice(beforeClosing)).slice(-89);
    if (closing.length !== 89) fail('the closing sequence did not run its 89 frames');
    await context.close();

    row(`renderer CPU waiting on the role menu (${IDLE_SECONDS} s)`,
        `${menuIdle.renderer.toFixed(2)} % (all of Chromium ${menuIdle.all.toFixed(2)} %)`, '<= 2 %',
        menuIdle.renderer <= 2);
    row(`renderer CPU waiting on a form page (${IDLE_SECONDS} s)`,
        `${formIdle.renderer.toFixed(2)} % (all of Chromium ${formIdle.all.toFixed(2)} %)`, '<= 2 %',
        formIdle.renderer <= 2);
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
      row(`key to picture on the canvas, role menu (${latencies.length} keys)`,
          `median ${median(latencies).toFixed(2)} ms, max ${Math.max(...latencies).toFixed(2)} ms`,
          '< 14.3 ms', Math.max(...latencies) < FRAME_MS && latencies.length === 30);
    }
    row('renderer memory (private, resident) on the menu',
        `${menuIdle.rendererMb.toFixed(0)} MB, ${(menuIdle.rendererMb - blankMb).toFixed(0)} MB more than a page of text`, '-');
  } finally {
    await browser.close();
    await stopServer(server);
  }

  let windowReport = null;
  if (withWindow) {
    const run = spawnSync(path.join(ROOT, 'scripts', 'measure-window'), [], { encoding: 'utf8' });
    windowReport = run.status === null ? null : run.stdout;
    const lines = (run.stdout || '').split('\n').filter((l) => l.includes('CPU waiting'));
    for (const line of lines) {
      const match = line.trim().match(/^(CPU waiting .*?\))\s+(\S+ %)/);
      if (match) row(`window program: ${match[1]}`, match[2], '<= 2 %');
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
