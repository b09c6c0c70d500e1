// What the browser tests and the measurement share: Debian's chromium driven by playwright-core,
// the site served on 127.0.0.1, the page's own states to wait on, the canvas read back, and the
// replay tool run with the same script for the pictures and the file to compare with.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

import { startServer, stopServer } from './static_server.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const SITE = process.env.QUOR_WEB_SITE || path.join(ROOT, 'build', 'web', 'site');
export const REPLAY =
  process.env.QUOR_REPLAY || path.join(ROOT, 'build', 'default', 'bin', 'quor-appgen-replay');
export const DATA = path.join(ROOT, 'tests', 'data');
// Generous: CI may be a loaded 2-core machine running everything at once.
export const TIMEOUT = 60_000;
export const WIDTH = 320;
export const HEIGHT = 200;

// ---- The browser and the page ---------------------------------------------------------------

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  return null;
}

export function findChromium() {
  const found = onPath('chromium') || onPath('chromium-browser');
  if (!found) throw new Error('no chromium on PATH (scripts/install-deps --for-tests)');
  return found;
}

// extraArgs: more of Chromium's switches.
export async function launchBrowser(extraArgs = []) {
  const args = [
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    ...extraArgs,
  ];
  // Chromium's sandbox refuses to run as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

// headers: more response headers for every file (a Content-Security-Policy).
export async function serveSite(headers = {}) {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    throw new Error(`${SITE} has no page (scripts/build-web)`);
  }
  return startServer(SITE, 0, headers);
}

// For a file of tests in Chromium: the site served and the browser started before its tests,
// both stopped after them. The object's browser and url are there once the tests run.
export function siteInChromium() {
  const site = { browser: null, server: null, url: null };
  before(async () => {
    Object.assign(site, await serveSite());
    site.browser = await launchBrowser();
  });
  after(async () => {
    await site.browser?.close();
    if (site.server) await stopServer(site.server);
  });
  return site;
}

// The page in one file, beside the site.
export const ONE_FILE = path.join(SITE, '..', 'quor-appgen.html');

// The live region's lines as the accessibility tree gives them to a screen reader.
export async function liveRegionLines(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const region = nodes.find((n) => (n.properties || []).some(
      (p) => p.name === 'live' && p.value.value === 'polite'));
    if (!region) return null;
    const text = (node) => node.role?.value === 'StaticText' ? node.name.value
      : (node.childIds || []).map((id) => text(byId.get(id))).join('');
    return (region.childIds || []).map((id) => text(byId.get(id)));
  } finally {
    await cdp.detach();
  }
}

// The screen's words as they stand, a paragraph a line: the keyboard target's description.
export function saidLines(page) {
  return page.evaluate(() => [...document.getElementById('said').children].map((p) => p.textContent));
}

// What the live region says as the program goes, from the page's start, one entry a change:
// in the page, window.told.
export function recordToldWords(context) {
  return context.addInitScript(() => {
    window.told = [];
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('told');
      new MutationObserver(() => {
        window.told.push([...region.children].map((p) => p.textContent).join(' / '));
      }).observe(region, { childList: true });
    });
  });
}

// What the live region should say at each of the replay tool's changes: the remark alone, or
// the lines that changed since the change before.
export function expectedTold(screens) {
  const told = [];
  let before = [];
  for (const { lines, remark } of screens) {
    const changed = lines.filter((line, i) => line !== before[i] && line);
    if (remark) told.push(remark);
    else if (changed.length) told.push(changed.join(' / '));
    before = lines;
  }
  return told;
}

// The screens at which the words changed, as a page's region sees them: a change that only
// brought a remark leaves the words as they were.
export function changedWords(screens) {
  return screens.map((s) => s.lines).filter((lines, i, all) =>
    i === 0 || lines.join('\n') !== all[i - 1].join('\n'));
}

// What the focused element is to a screen reader: its role and name.
export async function focusedForScreenReaders(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const focused = nodes.filter((n) => n.role?.value !== 'RootWebArea' && (n.properties || []).some(
      (p) => p.name === 'focused' && p.value.value === true)).at(-1);
    return focused ? { role: focused.role?.value, name: focused.name?.value } : null;
  } finally {
    await cdp.detach();
  }
}

// Collects the live region's whole text each time it changes, from the page's start.
export function recordLiveRegion(context) {
  return context.addInitScript(() => {
    window.heard = [];
    const start = () => {
      const region = document.getElementById('said');
      if (!region) return;
      new MutationObserver(() => {
        const lines = [...region.children].map((p) => p.textContent);
        const last = window.heard.at(-1);
        if (!last || last.join('\n') !== lines.join('\n')) window.heard.push(lines);
      }).observe(region, { childList: true, subtree: true, characterData: true });
    };
    document.addEventListener('DOMContentLoaded', start);
  });
}

export { stopServer };

// The page's downloads as they come. The browser reports a download on its own time, after the
// program has handed it the file and gone on, so a test waits for the one it expects with
// arrived(count), or for the bytes of the first with first(), and counts the program's saves
// to know that no other one is coming.
export function collectDownloads(page) {
  const downloads = [];
  const waiting = [];
  page.on('download', (download) => {
    downloads.push(download);
    for (const wake of waiting.splice(0)) wake();
  });
  downloads.arrived = async (count) => {
    while (downloads.length < count) await new Promise((wake) => waiting.push(wake));
    return downloads;
  };
  downloads.first = async () => fs.readFileSync(await (await downloads.arrived(1))[0].path());
  return downloads;
}

// The session of tests/data/coder-keys.script with a shot of the title, of both pages and of
// the save prompt, as the browsers' core checks play it.
export function coderKeysWithShots() {
  const commands = parseScript(fs.readFileSync(path.join(DATA, 'coder-keys.script'), 'utf8'));
  commands.unshift({ kind: 'shot', name: 'title.png' });
  const pgUp = commands.findIndex((c) => c.kind === 'key' && c.key === 'PgUp');
  commands.splice(pgUp, 0, { kind: 'shot', name: 'page-1.png' });
  commands.splice(pgUp + 2, 0, { kind: 'shot', name: 'page-2.png' });
  commands.splice(commands.findIndex((c) => c.kind === 'key' && c.key === 'y'), 0,
                  { kind: 'shot', name: 'save-prompt.png' });
  return commands;
}

// A fresh page on the site; query: the page's parameters (date, log); init: a function run in
// the page before its own scripts. The viewport gives the canvas whole CSS pixels per Screen
// column.
export async function openPage(browser, url, { query = {}, context = {}, init = null } = {}) {
  const browserContext = await browser.newContext({
    viewport: { width: 960, height: 800 },
    acceptDownloads: true,
    permissions: ['clipboard-read', 'clipboard-write'],
    ...context,
  });
  if (init) await browserContext.addInitScript(init);
  const page = await browserContext.newPage();
  page.setDefaultTimeout(TIMEOUT);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  const search = new URLSearchParams(query).toString();
  await page.goto(url + 'index.html' + (search ? '?' + search : ''));
  return { context: browserContext, page, errors };
}

// A fresh page as a phone shows it: narrow, upright, touched rather than pointed at.
export function openTouchPage(browser, url, query = {}) {
  return openPage(browser, url, {
    query,
    context: { viewport: { width: 480, height: 760 }, hasTouch: true, isMobile: true },
  });
}

export function status(page) {
  return page.evaluate(() => {
    const s = window.quorAppgen;
    return {
      frames: s.frames, waits: s.waits, presents: s.presents, saves: s.saves,
      waiting: s.waiting, ended: s.ended, typingText: s.typingText,
      unsavedAnswers: s.unsavedAnswers, closeMeaning: s.closeMeaning, textMode: s.textMode,
    };
  });
}

// Until the program waits for input in a wait that began after `after` waits, with its picture
// on the canvas.
export async function waitForWait(page, after = -1) {
  await page.waitForFunction(
    (n) => window.quorAppgen && window.quorAppgen.waiting && window.quorAppgen.waits > n,
    after, { polling: 'raf', timeout: TIMEOUT });
}

export async function waitForEnd(page) {
  await page.waitForFunction(() => window.quorAppgen && window.quorAppgen.ended, null,
                             { timeout: TIMEOUT });
}

// Does something to the page, then waits until the program has reacted and waits again.
export async function act(page, action) {
  const before = await page.evaluate(() => window.quorAppgen.waits);
  await action();
  await waitForWait(page, before);
}

export async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

// The middle of Screen pixel (x, y) in the page's coordinates.
export function pagePoint(box, x, y) {
  return {
    x: box.left + ((x + 0.5) * box.width) / WIDTH,
    y: box.top + ((y + 0.5) * box.height) / HEIGHT,
  };
}

// Taps Screen pixel (x, y) of the canvas at box and waits until the program has reacted.
export function tapPixel(page, box, x, y) {
  const point = pagePoint(box, x, y);
  return act(page, () => page.touchscreen.tap(point.x, point.y));
}

// The program's 320x200 RGBA picture as it last put it on the page, before the canvas enlarges
// it, as getImageData gives it.
export async function readCanvas(page) {
  const base64 = await page.evaluate(() => {
    const data = window.quorAppgen.picture.data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// Pastes the text as the system's clipboard gives it with Ctrl+V, into whatever has the focus.
export async function pasteText(page, text) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.press('Control+v');
}

// ---- Replay scripts ---------------------------------------------------------------------------

const DOM_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Space: 'Space',
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home',
  End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
const BUTTONS = { left: 'left', right: 'right', middle: 'middle' };

function domKey(name) {
  if (DOM_KEYS[name]) return DOM_KEYS[name];
  if ([...name].length === 1) return name === ' ' ? 'Space' : name;
  throw new Error(`no key ${name}`);
}

// The replay tool's script as a list of commands: { kind, ... }.
export function parseScript(text) {
  const commands = [];
  for (const raw of text.split('\n')) {
    const line = raw.replace(/\r$/, '');
    if (line.trim() === '' || line.startsWith('#')) continue;
    const space = line.indexOf(' ');
    const word = space < 0 ? line : line.slice(0, space);
    const rest = space < 0 ? '' : line.slice(space + 1);
    if (word === 'type') {
      for (const c of rest) commands.push({ kind: 'key', key: c });
    } else if (word === 'key') {
      commands.push({ kind: 'key', key: rest });
    } else if (word === 'keys') {
      commands.push({ kind: 'keys', keys: rest.split(/\s+/) });
    } else if (word === 'mouse' && rest.trim() === 'away') {
      commands.push({ kind: 'away' });
    } else if (word === 'mouse') {
      const [x, y] = rest.split(/\s+/).map(Number);
      commands.push({ kind: 'mouse', x, y });
    } else if (word === 'paste') {
      commands.push({ kind: 'paste', text: rest });
    } else if (word === 'press' || word === 'release' || word === 'click') {
      commands.push({ kind: word, button: BUTTONS[rest.trim()] });
    } else if (word === 'shot') {
      commands.push({ kind: 'shot', name: rest.trim() });
    } else if (word === 'close') {
      commands.push({ kind: 'close' });
    } else {
      throw new Error(`cannot play "${line}"`);
    }
  }
  return commands;
}

export function scriptText(commands) {
  return commands.map((c) => {
    switch (c.kind) {
      case 'key': return c.key === ' ' ? 'key Space' : `key ${c.key}`;
      case 'keys': return `keys ${c.keys.join(' ')}`;
      case 'mouse': return `mouse ${c.x} ${c.y}`;
      case 'away': return 'mouse away';
      case 'paste': return `paste ${c.text}`;
      case 'shot': return `shot ${c.name}`;
      case 'close': return 'close';
      default: return `${c.kind} ${c.button}`;
    }
  }).join('\n') + '\n';
}

// Plays the commands on the page as the replay tool plays them: at each wait the lines up to
// and including the next input line take effect, and a shot among them reads the canvas.
// A click is a press and a release that arrive together, as from a real mouse.
export async function playScript(page, commands, shots = {}) {
  let box = null;
  let waits = -1;
  let atWait = false;
  for (const command of commands) {
    if (!atWait) {
      await waitForWait(page, waits);
      waits = await page.evaluate(() => window.quorAppgen.waits);
      atWait = true;
      // Once the program runs, the page has its final layout.
      box ??= await canvasBox(page);
    }
    if (command.kind === 'shot') {
      shots[command.name] = await readCanvas(page);
      continue;
    }
    atWait = false;
    switch (command.kind) {
      case 'key':
        await page.keyboard.press(domKey(command.key));
        break;
      case 'keys':
        for (const key of command.keys) await page.keyboard.press(domKey(key));
        break;
      case 'mouse': {
        const point = pagePoint(box, command.x, command.y);
        await page.mouse.move(point.x, point.y);
        break;
      }
      case 'press':
        await page.mouse.down({ button: command.button });
        break;
      case 'release':
        await page.mouse.up({ button: command.button });
        break;
      case 'click':
        await page.mouse.down({ button: command.button });
        await page.mouse.up({ button: command.button });
        break;
      case 'paste':
        await pasteText(page, command.text);
        break;
      default:
        throw new Error(`the page has no ${command.kind}`);
    }
  }
  return shots;
}

// Runs the replay tool on the commands in a scratch directory: its shots as RGBA, the files
// the program wrote, its console output and exit status.
// prepare(dir) may put things in the directory first. script: a script's text to run as it is,
// with the date it names, in place of the commands, which then only name its shots.
// With screenText, `screens` holds what the program said at each change of its screen:
// { header, lines, remark } as --screen-text writes them.
export function replay(commands,
                       { date = '1996-12-02', prepare = null, screenText = false, script = null } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-web-replay-'));
  try {
    if (prepare) prepare(dir);
    fs.writeFileSync(path.join(dir, 'run.script'), script ?? scriptText(commands));
    const saidFile = path.join(os.tmpdir(), path.basename(dir) + '.said');
    const args = [...(script === null ? ['--date', date] : []),
                  ...(screenText ? ['--screen-text', saidFile] : []), 'run.script'];
    const run = spawnSync(REPLAY, args, { cwd: dir });
    let screens = null;
    if (screenText) {
      screens = fs.readFileSync(saidFile, 'utf8').split('\n\n').filter((b) => b).map((block) => {
        const [header, ...lines] = block.split('\n');
        const remark = lines.at(-1)?.startsWith('said: ') ? lines.pop().slice(6) : '';
        return { header, lines, remark };
      });
      fs.rmSync(saidFile, { force: true });
    }
    if (run.error) throw new Error(`${REPLAY}: ${run.error.message} (cmake --build --preset default)`);
    const shots = {};
    const files = {};
    for (const name of fs.readdirSync(dir)) {
      if (name === 'run.script' || !fs.statSync(path.join(dir, name)).isFile()) continue;
      const bytes = fs.readFileSync(path.join(dir, name));
      if (commands.some((c) => c.kind === 'shot' && c.name === name)) {
        shots[name] = decodeIndexedPng(bytes);
      } else {
        files[name] = bytes;
      }
    }
    return { status: run.status, stdout: run.stdout.toString(), stderr: run.stderr.toString(),
             shots, files, screens };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The replay tool's shots: 8-bit indexed PNGs with the whole palette, as RGBA.
export function decodeIndexedPng(bytes) {
  const image = decodePng(bytes);
  if (image.colourType !== 3) throw new Error('not an 8-bit indexed PNG');
  return image.rgba;
}

// An 8-bit PNG, indexed, RGB or RGBA (as the replay tool and the browser's screenshots write
// them), without interlacing: { width, height, colourType, rgba }.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0, height = 0, colourType = -1, palette = null;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || ![2, 3, 6].includes(colourType) || body[12] !== 0) {
        throw new Error('not an 8-bit PNG of palette indices, RGB or RGBA');
      }
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[colourType];
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const left = i >= channels ? row[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      row[i] = (row[i] + predictor) & 255;
    }
    previous = row;
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      if (colourType === 3) {
        palette.copy(rgba, i, row[x] * 3, row[x] * 3 + 3);
        rgba[i + 3] = 255;
      } else {
        rgba[i] = row[x * channels];
        rgba[i + 1] = row[x * channels + 1];
        rgba[i + 2] = row[x * channels + 2];
        rgba[i + 3] = channels === 4 ? row[x * channels + 3] : 255;
      }
    }
  }
  return { width, height, colourType, rgba };
}

// Null when the two pictures are the same colour for colour, else where and how they differ.
export function pictureDifference(actual, expected) {
  if (actual.length !== expected.length) return `sizes ${actual.length} and ${expected.length}`;
  let count = 0, first = null;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] ||
        actual[i + 2] !== expected[i + 2]) {
      if (!first) {
        const p = i / 4;
        const hex = (b, j) => [b[j], b[j + 1], b[j + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
        first = `(${p % WIDTH}, ${Math.floor(p / WIDTH)}) page ${hex(actual, i)} replay ${hex(expected, i)}`;
      }
      ++count;
    }
  }
  return count === 0 ? null : `${count} pixels differ, first at ${first}`;
}
