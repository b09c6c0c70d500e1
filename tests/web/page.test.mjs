// The page in a real Chromium: whole applications typed and clicked in, the download against
// the replay tool's file, the canvas against the replay tool's shots, the banner, touch, and
// the question before a page with unsaved answers is left.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  DATA, HEIGHT, TIMEOUT, WIDTH, act, canvasBox, collectDownloads, decodePng, openPage, openTouchPage,
  pagePoint, parseScript, pictureDifference, playScript, readCanvas, replay, siteInChromium, status,
  tapPixel, waitForEnd, waitForWait,
} from './support.mjs';

const DATE = '1996-12-02';

const site = siteInChromium();

// Puts a shot into the commands at the first command that matches, before or after it.
function withShot(commands, name, where, matches) {
  const i = commands.findIndex(matches);
  assert.ok(i >= 0, `no place for ${name}`);
  commands.splice(where === 'before' ? i : i + 1, 0, { kind: 'shot', name });
}
const isKey = (key) => (c) => c.kind === 'key' && c.key === key;

// Before the page's own scripts: window.pendingTimers() says how many timers are set and have
// not yet run or been cleared.
function countTimers() {
  const pending = new Set();
  const set = window.setTimeout.bind(window);
  const clear = window.clearTimeout.bind(window);
  window.setTimeout = (callback, ms, ...rest) => {
    const id = set((...args) => {
      pending.delete(id);
      if (typeof callback === 'function') callback(...args);
    }, ms, ...rest);
    pending.add(id);
    return id;
  };
  window.clearTimeout = (id) => {
    pending.delete(id);
    clear(id);
  };
  window.pendingTimers = () => pending.size;
}

function assertSamePictures(pageShots, replayShots) {
  assert.deepEqual(Object.keys(pageShots).sort(), Object.keys(replayShots).sort());
  for (const name of Object.keys(replayShots)) {
    const difference = pictureDifference(pageShots[name], replayShots[name]);
    assert.equal(difference, null, `${name}: ${difference}`);
  }
}

// Plays a script on a fresh page and with the replay tool; the saved file, if any, comes as the
// page's download.
async function playBoth(commands, options = {}) {
  const expected = replay(commands, { date: DATE });
  const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE }, ...options });
  const downloads = collectDownloads(page);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  // The page loaded before the handler was there; its files count too.
  requests.push(...(await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name))));
  await waitForWait(page);
  const boxAtStart = await canvasBox(page);
  const shots = await playScript(page, commands);
  return { expected, context, page, errors, shots, downloads, requests, boxAtStart };
}

async function downloadedBytes(download) {
  return fs.readFileSync(await download.path());
}

// The program saved once, and the browser got that one file: name, holding bytes.
async function assertOneDownload(page, downloads, name, bytes) {
  assert.equal((await status(page)).saves, 1);
  await downloads.arrived(1);
  assert.equal(downloads.length, 1);
  assert.equal(downloads[0].suggestedFilename(), name);
  assert.deepEqual(await downloadedBytes(downloads[0]), bytes);
}

// How the screen shows the Screen pixels that stand out from both their neighbours along a row
// (or, across, a column) of the picture, such as a glyph's strokes: how many screen pixels each
// covers, a pixel blended with a neighbour counting by its share, and how many screen pixels
// between two Screen pixels' middles are blends rather than either colour. Colours that differ
// only a little are left out: their blends cannot say their shares finely enough.
function measureEvenness(shown, picture, expected, across) {
  const screen = across ? HEIGHT : WIDTH, lines = across ? WIDTH : HEIGHT;
  const size = (across ? picture.height : picture.width) / screen;
  const lineSize = (across ? picture.width : picture.height) / lines;
  const middle = (j) => Math.floor((j + 0.5) * size);
  const found = { smallest: Infinity, largest: 0, mostSoftPixels: 0, softPixels: 0, unexplained: 0 };
  const rgb = (buffer, width, x, y) => [...buffer.subarray((y * width + x) * 4, (y * width + x) * 4 + 3)];
  const same = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];
  const apart = (a, b) => Math.max(...a.map((v, c) => Math.abs(v - b[c])));
  const share = (got, from, to) => {
    let widest = 0;
    for (let c = 0; c < 3; ++c) {
      if (got[c] < Math.min(from[c], to[c]) || got[c] > Math.max(from[c], to[c])) return -1;
      if (Math.abs(to[c] - from[c]) > Math.abs(to[widest] - from[widest])) widest = c;
    }
    return (got[widest] - from[widest]) / (to[widest] - from[widest]);
  };
  for (let line = 0; line < lines; ++line) {
    const lineAt = Math.floor((line + 0.5) * lineSize);
    const colour = (j) => (across ? rgb(expected, WIDTH, line, j) : rgb(expected, WIDTH, j, line));
    const at = (i) => (across ? rgb(shown.rgba, shown.width, picture.x + lineAt, picture.y + i)
                              : rgb(shown.rgba, shown.width, picture.x + i, picture.y + lineAt));
    for (let j = 1; j + 1 < screen; ++j) {
      const before = colour(j - 1), here = colour(j), after = colour(j + 1);
      if (apart(here, before) < 64 || apart(here, after) < 64) continue;
      let covered = same(at(middle(j)), here) ? 1 : 0;
      for (const [from, to, neighbour] of [[middle(j - 1), middle(j), before], [middle(j), middle(j + 1), after]]) {
        let soft = 0;
        for (let i = from + 1; i < to; ++i) {
          const got = at(i);
          if (same(got, here)) {
            covered += 1;
          } else if (!same(got, neighbour)) {
            const part = share(got, neighbour, here);
            if (part < 0) ++found.unexplained;
            covered += Math.max(part, 0);
            ++soft;
          }
        }
        found.mostSoftPixels = Math.max(found.mostSoftPixels, soft);
        found.softPixels += soft;
      }
      found.smallest = Math.min(found.smallest, covered);
      found.largest = Math.max(found.largest, covered);
    }
  }
  return found;
}

describe('whole applications', { timeout: 5 * TIMEOUT }, () => {
  test('typed in: the pictures, the download and the banner are the replay tool\'s', async () => {
    const commands = parseScript(fs.readFileSync(path.join(DATA, 'coder-keys.script'), 'utf8'));
    withShot(commands, 'title.png', 'before', () => true);
    withShot(commands, 'page-1.png', 'before', isKey('PgUp'));
    withShot(commands, 'page-2.png', 'after', isKey('PgUp'));
    // the editor of page 2's first row, three letters into its answer
    const firstAnswer = commands.findIndex(isKey('PgUp')) + 5;
    commands.splice(firstAnswer, 0, { kind: 'shot', name: 'editor.png' });
    withShot(commands, 'save-prompt.png', 'before', isKey('y'));
    const run = await playBoth(commands);
    try {
      assert.equal(run.expected.status, 0, run.expected.stderr);
      assertSamePictures(run.shots, run.expected.shots);
      const elsewhere = run.requests.filter((r) => !r.startsWith(site.url) && !r.startsWith('data:') &&
                                                  !r.startsWith('blob:'));
      assert.deepEqual(elsewhere, []);

      await assertOneDownload(run.page, run.downloads, 'CODER.app', run.expected.files['CODER.app']);
      assert.equal(await run.page.locator("#screen-keys").isVisible(), false);
      // The link came and the picture kept its place and size.
      assert.deepEqual(await canvasBox(run.page), run.boxAtStart);
      const link = run.page.locator('#download-again');
      assert.equal(await link.textContent(), 'Download CODER.app again');
      assert.equal(await link.isVisible(), true);

      await waitForEnd(run.page);
      await assertBanner(run.page, run.expected.stdout);
      // The link stays to the end and downloads the same file again.
      const again = run.page.waitForEvent('download');
      await link.click();
      const second = await again;
      assert.equal(second.suggestedFilename(), 'CODER.app');
      assert.deepEqual(await downloadedBytes(second), run.expected.files['CODER.app']);
      assert.deepEqual(run.errors, []);
    } finally {
      await run.context.close();
    }
  });

  test('clicked in: the pictures and the download are the replay tool\'s', async () => {
    const commands = parseScript(fs.readFileSync(path.join(DATA, 'distro-pointer.script'), 'utf8'));
    withShot(commands, 'menu-pointer.png', 'after', (c) => c.kind === 'mouse');
    withShot(commands, 'first-page.png', 'before', isKey('z'));
    withShot(commands, 'second-page.png', 'after', isKey('Q'));
    withShot(commands, 'save-prompt.png', 'after', isKey('x'));
    withShot(commands, 'instructions.png', 'after', isKey('y'));
    const run = await playBoth(commands);
    try {
      assert.equal(run.expected.status, 0, run.expected.stderr);
      assertSamePictures(run.shots, run.expected.shots);
      await assertOneDownload(run.page, run.downloads, 'DISTRO.app', run.expected.files['DISTRO.app']);
      assert.deepEqual(run.errors, []);
    } finally {
      await run.context.close();
    }
  });
});

describe('a session as a script', { timeout: 3 * TIMEOUT }, () => {
  // The link, clicked without moving the pointer, which would be the program's input too.
  async function sessionScript(page) {
    const download = page.waitForEvent('download');
    await page.locator('#session-script').dispatchEvent('click');
    const got = await download;
    assert.equal(got.suggestedFilename(), 'quor-appgen-session.script');
    return (await downloadedBytes(got)).toString('utf8');
  }

  // The script with a shot after it, or before its last command.
  function withShotAtEnd(script, name) {
    return script.replace(/\n?$/, '\n') + `shot ${name}\n`;
  }
  function withShotBeforeLast(script, name) {
    const lines = script.replace(/\n$/, '').split('\n');
    lines.splice(lines.length - 1, 0, `shot ${name}`);
    return lines.join('\n') + '\n';
  }

  test('?record=1: the link downloads the session so far, and the replay tool plays it the same',
       async () => {
    const { context, page, errors } =
      await openPage(site.browser, site.url, { query: { date: DATE, record: '1' } });
    const downloads = collectDownloads(page);
    try {
      await waitForWait(page);
      assert.equal(await page.locator('#session-script').isVisible(), true);
      const box = await canvasBox(page);
      const pointAt = async (x, y) => {
        const point = pagePoint(box, x, y);
        await act(page, () => page.mouse.move(point.x, point.y));
      };
      const click = async () => {
        await act(page, async () => { await page.mouse.down(); await page.mouse.up(); });
      };
      const key = (name) => act(page, () => page.keyboard.press(name));
      // A role by a click, a row typed after a click, the editor's keys, the other page.
      await pointAt(160, 96);
      await click();
      await pointAt(150, 32);
      await click();
      for (const c of 'neon') await key(c);
      await key('Home');
      await key('Delete');
      await key('Enter');
      await key('PageUp');

      // Mid-way: the replay is cut off where the page waits now, on the same picture.
      const now = await readCanvas(page);
      const midway = await sessionScript(page);
      assert.match(midway, /^date 1996-12-02\n/);
      const cut = replay([{ kind: 'shot', name: 'now.png' }],
                         { script: withShotAtEnd(midway, 'now.png') });
      assert.equal(cut.status, 3, cut.stderr);
      // Every line is a line of the replay tool's, and each was used, as with the window's.
      assert.match(cut.stderr, / left=0\n$/);
      assert.equal(pictureDifference(now, cut.shots['now.png']), null);

      await key('Enter');
      for (const c of 'asm') await key(c);
      await key('Enter');
      await key('Escape');
      await key('y');
      const instructions = await readCanvas(page);
      // The program ends: it waits no more.
      await page.keyboard.press('Enter');
      await waitForEnd(page);
      // The session's first download, then the application's.
      await downloads.arrived(2);
      assert.equal(downloads[1].suggestedFilename(), 'CODER.app');
      const saved = await downloadedBytes(downloads[1]);

      // After the end: the whole session, which saves the same file and shows the same last
      // screen.
      const whole = await sessionScript(page);
      const run = replay([{ kind: 'shot', name: 'last.png' }],
                         { script: withShotBeforeLast(whole, 'last.png') });
      assert.equal(run.status, 0, run.stderr);
      assert.match(run.stderr, / left=0\n$/);
      assert.deepEqual(run.files['CODER.app'], saved);
      assert.match(saved.toString('latin1'), /- EON\r\n/);
      assert.equal(pictureDifference(instructions, run.shots['last.png']), null);
      await assertBanner(page, run.stdout);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('without ?record=1 there is no link', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await waitForWait(page);
      assert.equal(await page.locator('#session-script').isVisible(), false);
    } finally {
      await context.close();
    }
  });
});

describe('saving', { timeout: 2 * TIMEOUT }, () => {
  test('a download the browser refuses is a failed save, and the retry saves', async () => {
    const start = parseScript('key Enter\nkey Enter\ntype ab\nkey Enter\nkey Esc\nkey y\n');
    const failing = [...start, { kind: 'shot', name: 'cannot-save.png' }, { kind: 'key', key: 'n' }];
    // The window program's failure: a directory in the file's place.
    const failed = replay(failing, {
      date: DATE, prepare: (dir) => fs.mkdirSync(path.join(dir, 'ARTIST.app')) });
    assert.match(failed.stderr, /directory/i);
    const saved = replay([...start, { kind: 'key', key: ' ' }], { date: DATE });
    assert.ok(saved.files['ARTIST.app']);

    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const downloads = collectDownloads(page);
    try {
      await page.evaluate(() => {
        window.createObjectURLBefore = URL.createObjectURL;
        URL.createObjectURL = () => { throw new Error('refused'); };
      });
      const shots = await playScript(page, [...start, { kind: 'shot', name: 'cannot-save.png' }]);
      assert.equal(pictureDifference(shots['cannot-save.png'], failed.shots['cannot-save.png']), null);
      assert.equal((await status(page)).saves, 0);
      // The failed-save line takes R, N and Esc, and its reason is said.
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#screen-keys button')]
        .filter((b) => !b.hidden).map((b) => b.dataset.key)), ['R', 'N', 'Esc']);
      assert.equal(await page.evaluate(() => document.getElementById('said').lastElementChild.textContent),
                   'The browser refused the download');
      assert.equal(await page.locator('#download-again').isVisible(), false);

      await page.evaluate(() => { URL.createObjectURL = window.createObjectURLBefore; });
      await act(page, () => page.keyboard.press('r'));
      await assertOneDownload(page, downloads, 'ARTIST.app', saved.files['ARTIST.app']);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

// ---- The banner ---------------------------------------------------------------------------------

const SGR_COLOUR = { 30: 0, 34: 1, 32: 2, 36: 3, 31: 4, 35: 5, 33: 6, 37: 7,
                     90: 8, 94: 9, 92: 10, 96: 11, 91: 12, 95: 13, 93: 14, 97: 15 };
const VGA = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
             '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];

// The replay tool's console output as lines of [character, colour, blink].
function terminalCells(text) {
  const lines = [[]];
  let colour = 7, blink = false;
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\x1b') {
      const end = text.indexOf('m', i);
      for (const p of text.slice(i + 2, end).split(';').map(Number)) {
        if (p in SGR_COLOUR) colour = SGR_COLOUR[p];
        else if (p === 5) blink = true;
        else if (p === 25) blink = false;
        else if (p === 0) { colour = 7; blink = false; }
      }
      i = end;
    } else if (text[i] === '\n') {
      lines.push([]);
    } else if (text[i] !== '\r') {
      lines.at(-1).push([text[i], colour, blink]);
    }
  }
  return lines;
}

async function assertBanner(page, terminal) {
  const screen = await page.evaluate(() => {
    const pre = document.getElementById('text-screen');
    const hex = (c) => c.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0')).join('');
    const lines = [[]];
    for (const span of pre.childNodes) {
      const parts = span.textContent.split('\n');
      parts.forEach((part, k) => {
        if (k > 0) lines.push([]);
        for (const c of part) {
          lines.at(-1).push([c, span.nodeType === 1 ? hex(getComputedStyle(span).color) : null,
                             span.nodeType === 1 && span.classList.contains('blink'),
                             span.nodeType === 1 ? hex(getComputedStyle(span).backgroundColor) : null]);
        }
      });
    }
    return { visible: pre.checkVisibility(), canvasHidden: document.getElementById('screen').hidden,
             lines, text: pre.textContent, again: document.getElementById('start-again').checkVisibility() };
  });
  assert.equal(screen.visible, true);
  assert.equal(screen.canvasHidden, true);
  assert.equal(screen.again, true);
  assert.equal(screen.lines.length, 25);
  for (const line of screen.lines) assert.equal(line.length, 80);
  const expected = terminalCells(terminal);
  for (let row = 0; row < 25; ++row) {
    const want = expected[row] || [];
    for (let column = 0; column < 80; ++column) {
      const [c, colour, blink, background] = screen.lines[row][column];
      assert.equal(background, '000000', `background at ${row},${column}`);
      if (column < want.length) {
        assert.equal(c, want[column][0], `character at ${row},${column}`);
        if (c !== ' ') {
          assert.equal(colour, VGA[want[column][1]], `colour of "${c}" at ${row},${column}`);
          assert.equal(blink, want[column][2], `blink at ${row},${column}`);
        }
      } else {
        assert.equal(c, ' ', `blank at ${row},${column}`);
      }
    }
  }
}

// ---- Keys, touch, the end ---------------------------------------------------------------------

describe('the page', { timeout: 3 * TIMEOUT }, () => {
  test('takes the focus and keeps the program\'s keys from the browser, not its shortcuts', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await waitForWait(page);
      // The keyboard's target over the picture, named for what it is.
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id,
                                                  document.activeElement.getAttribute('role')]),
                       ['keyboard', 'application']);
      await page.evaluate(() => {
        window.keptFromBrowser = [];
        window.addEventListener('keydown', (e) => window.keptFromBrowser.push([e.key, e.defaultPrevented]));
      });
      const kept = ['ArrowDown', 'ArrowUp', 'PageDown', 'PageUp', 'Home', 'End', 'Backspace',
                    'Delete', 'Insert'];
      // Typed characters reach the program as the text the target would take, which it keeps.
      const typed = ['Space', 'Slash', 'Quote'];
      const left = ['Control+f', 'Alt+ArrowLeft', 'Meta+ArrowLeft', 'F5', 'F12', 'Control+Shift+i'];
      for (const key of [...kept, ...typed, ...left]) await page.keyboard.press(key);
      const seen = await page.evaluate(() => window.keptFromBrowser);
      assert.deepEqual(seen.filter(([key]) => !['Control', 'Shift', 'Alt', 'Meta'].includes(key))
                           .map(([, prevented]) => prevented),
                       [...kept.map(() => true), ...typed.map(() => false), ...left.map(() => false)]);
      assert.equal(await page.evaluate(() => document.getElementById('keyboard').textContent), '\u00a0');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    } finally {
      await context.close();
    }
  });

  test('the picture: 4:3, as large as fits, sharp, black around, no system pointer over it', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await waitForWait(page);
      for (const [width, height] of [[960, 800], [1400, 600], [500, 900]]) {
        await page.setViewportSize({ width, height });
        const look = await page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const stage = document.getElementById('stage').getBoundingClientRect();
          const box = canvas.getBoundingClientRect();
          const style = getComputedStyle(canvas);
          return { box: { width: box.width, height: box.height }, stage: { width: stage.width, height: stage.height },
                   rendering: style.imageRendering, cursor: style.cursor,
                   background: getComputedStyle(document.body).backgroundColor,
                   smallPrint: document.getElementById('below').getBoundingClientRect().height,
                   helpCut: (() => { const help = document.getElementById('help');
                                     return help.scrollWidth > help.clientWidth + 1 ||
                                            help.getBoundingClientRect().bottom > innerHeight; })() };
        });
        assert.ok(Math.abs(look.box.width * 3 - look.box.height * 4) <= 4, JSON.stringify(look));
        assert.ok(Math.abs(look.box.width - look.stage.width) < 1 ||
                  Math.abs(look.box.height - look.stage.height) < 1, JSON.stringify(look));
        // The help line wraps on a narrow screen rather than being cut.
        assert.ok(look.smallPrint < (width >= 900 ? 60 : 120), JSON.stringify(look));
        assert.equal(look.helpCut, false, JSON.stringify(look));
        assert.equal(look.rendering, 'pixelated');
        assert.equal(look.cursor, 'none');
        assert.equal(look.background, 'rgb(0, 0, 0)');
      }
    } finally {
      await context.close();
    }
  });

  test('waiting, the page sleeps with no timer and puts up nothing until something changes', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE }, init: countTimers });
    try {
      await waitForWait(page);
      // The program sleeps in its wait for input: nothing is set to wake it but the page's events.
      assert.equal(await page.evaluate(() => window.pendingTimers()), 0);
      // Nor does a caret blink in the keyboard's target, which would keep the browser drawing.
      assert.deepEqual(
        await page.evaluate(() => [document.activeElement.id, getSelection().isCollapsed]),
        ['keyboard', false]);
      const start = await status(page);
      await page.evaluate(() => new Promise((resolve) => window.setTimeout(resolve, 500)));
      const end = await status(page);
      assert.deepEqual([end.waits, end.presents, end.frames], [start.waits, start.presents, start.frames]);
      // A move of the pointer is a change: one picture, and one wait for the next input.
      const box = await canvasBox(page);
      const point = pagePoint(box, 10, 190);
      await act(page, () => page.mouse.move(point.x, point.y));
      const moved = await status(page);
      assert.equal(moved.presents, end.presents + 1);
      assert.equal(await page.evaluate(() => window.pendingTimers()), 0);
      // The page coming back into view wakes the program, which finds nothing new and sleeps on.
      await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
      await waitForWait(page, moved.waits);
      assert.equal((await status(page)).presents, moved.presents);
    } finally {
      await context.close();
    }
  });

  // In a 1280x800 window the canvas covers about 1000x750 screen pixels: a Screen pixel is about
  // 3.1 of them wide and 3.75 tall, no whole number either way. Sharp, each covers as much as
  // the next within a quarter of a screen pixel, between two of them one screen pixel at most is
  // a blend of both, and the middle of each shows its colour exactly; nearest, the old look,
  // shows only the Screen's colours, in blocks of two sizes a whole screen pixel apart.
  test('the picture is enlarged sharply, every pixel as large as the next; ?scaling=nearest as before', async () => {
    const expected = replay([{ kind: 'shot', name: 'menu.png' }], { date: DATE });
    assert.equal(expected.status, 3, expected.stderr);
    for (const scaling of ['sharp', 'nearest']) {
      const query = scaling === 'nearest' ? { date: DATE, scaling } : { date: DATE };
      const { context, page } = await openPage(site.browser, site.url, { query, context: { viewport: { width: 1280, height: 800 } } });
      try {
        await waitForWait(page);
        const canvas = await page.evaluate(() => {
          const element = document.getElementById('screen');
          const box = element.getBoundingClientRect();
          return { x: Math.round(box.left), y: Math.round(box.top), width: element.width, height: element.height };
        });
        const wide = canvas.width / WIDTH, tall = canvas.height / HEIGHT;
        assert.ok(canvas.width > 3 * WIDTH && canvas.height > 3 * HEIGHT && !Number.isInteger(wide) &&
                  !Number.isInteger(tall), `${scaling}: ${JSON.stringify(canvas)}`);
        const shown = decodePng(await page.screenshot());
        let wrongMiddles = 0;
        for (let y = 0; y < HEIGHT; ++y) {
          for (let x = 0; x < WIDTH; ++x) {
            const i = ((canvas.y + Math.floor((y + 0.5) * tall)) * shown.width + canvas.x + Math.floor((x + 0.5) * wide)) * 4;
            const j = (y * WIDTH + x) * 4;
            if (shown.rgba.compare(expected.shots['menu.png'], j, j + 3, i, i + 3) !== 0) ++wrongMiddles;
          }
        }
        assert.equal(wrongMiddles, 0, scaling);
        for (const across of [false, true]) {
          const size = across ? tall : wide;
          const found = measureEvenness(shown, canvas, expected.shots['menu.png'], across);
          const what = `${scaling}, ${across ? 'down the columns' : 'along the rows'}: ${JSON.stringify(found)}`;
          assert.equal(found.unexplained, 0, what);
          if (scaling === 'nearest') {
            assert.equal(found.softPixels, 0, what);
            assert.deepEqual([found.smallest, found.largest], [Math.floor(size), Math.ceil(size)], what);
          } else {
            assert.ok(found.softPixels > 0 && found.mostSoftPixels <= 1, what);
            assert.ok(Math.abs(found.smallest - size) <= 0.25 && Math.abs(found.largest - size) <= 0.25, what);
            assert.ok(found.largest - found.smallest < 0.5, what);
          }
        }
      } finally {
        await context.close();
      }
    }
  });

  test('a browser that cannot run the program is told so under the picture', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    try {
      await page.route('**/quor-appgen.wasm', (route) => route.fulfill({ status: 404, body: '' }));
      await page.goto(site.url + 'index.html');
      await page.locator('#cannot-run').waitFor({ state: 'visible', timeout: TIMEOUT });
    } finally {
      await context.close();
    }
  });

  test('three buttons: the middle one is the driver\'s, the right one no menu', async () => {
    const commands = parseScript('mouse 150 112\nclick middle\nshot middle.png\nclick right\n' +
                                 'shot right.png\nkey Esc\n');
    const expected = replay(commands, { date: DATE });
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await page.evaluate(() => {
        window.menus = [];
        window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
      });
      const shots = await playScript(page, commands);
      assertSamePictures(shots, expected.shots);
      assert.deepEqual(await page.evaluate(() => window.menus), [true]);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('touch: a tap is a left click where it lands, and the on-screen keys are keys', async () => {
    const commands = [
      { kind: 'shot', name: 'menu.png' },
      { kind: 'mouse', x: 150, y: 112 }, { kind: 'click', button: 'left' }, { kind: 'away' },
      { kind: 'shot', name: 'form.png' },
      { kind: 'mouse', x: 150, y: 31 }, { kind: 'click', button: 'left' }, { kind: 'away' },
      { kind: 'key', key: 'Enter' },
      { kind: 'key', key: 'PgUp' },
      { kind: 'shot', name: 'second-page.png' },
      { kind: 'key', key: 'Esc' },
      { kind: 'shot', name: 'save-prompt.png' },
    ];
    const expected = replay(commands, { date: DATE });
    const { context, page, errors } = await openTouchPage(site.browser, site.url, { date: DATE });
    try {
      await waitForWait(page);
      const box = await canvasBox(page);
      const screenKey = (name) => act(page, () => page.tap(`#screen-keys [data-key="${name}"]`));
      const shownKeys = () => page.evaluate(() => [...document.querySelectorAll('#screen-keys button')]
        .filter((b) => b.checkVisibility()).map((b) => b.dataset.key));
      const shots = {};
      shots['menu.png'] = await readCanvas(page);
      await tapPixel(page, box, 150, 112);
      assert.equal(await page.locator('#screen-keys').isVisible(), true);
      shots['form.png'] = await readCanvas(page);
      assert.deepEqual(await shownKeys(), ['Esc', 'Up', 'Down', 'PgUp', 'Enter']);
      await tapPixel(page, box, 150, 31);
      assert.deepEqual(await shownKeys(),
                       ['Esc', 'Home', 'Left', 'Right', 'End', 'Ins', 'Del', 'Backspace', 'Enter']);
      await screenKey('Enter');
      await screenKey('PgUp');
      shots['second-page.png'] = await readCanvas(page);
      await screenKey('Esc');
      assert.deepEqual(await shownKeys(), ['Y', 'N', 'Esc']);
      shots['save-prompt.png'] = await readCanvas(page);
      assertSamePictures(shots, expected.shots);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the end: the banner in place of the picture, and a button that starts again', async () => {
    const commands = [{ kind: 'shot', name: 'title.png' }, { kind: 'key', key: 'Esc' }];
    const expected = replay(commands, { date: DATE });
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await waitForWait(page);
      await page.keyboard.press('Escape');
      await waitForEnd(page);
      assert.equal((await status(page)).textMode, true);
      await assertBanner(page, expected.stdout);
      await page.click('#start-again');
      await page.waitForFunction(() => !window.quorAppgen.ended);
      await waitForWait(page, (await status(page)).waits);
      assert.equal(await page.locator('#text-screen').isVisible(), false);
      assert.equal(await page.locator('#start-again').isVisible(), false);
      assert.equal(pictureDifference(await readCanvas(page), expected.shots['title.png']), null);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('in the background', { timeout: 2 * TIMEOUT }, () => {
  // A browser slows a page in a background tab: its timers come late, its events wait. The
  // page's thread held for a stretch does the same to the program.
  test('a page held up goes on where it was: no burst of frames, no key lost', async () => {
    const commands = [{ kind: 'key', key: 'Enter' }, { kind: 'key', key: 'Down' },
                      { kind: 'key', key: 'Down' }, { kind: 'shot', name: 'form.png' },
                      { kind: 'key', key: 'Esc' }];
    const expected = replay(commands, { date: DATE });
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE, log: '1' } });
    const holdUp = (ms) => page.evaluate((length) => {
      const end = performance.now() + length;
      while (performance.now() < end) {}
    }, ms);
    // On a busy machine the test's messages reach the page late, later than the fades last; a
    // timer of the page's own looks between the program's frames and holds it up in time.
    const holdUpAtFrame = (frame, ms) => page.evaluate(([frame, length]) => {
      window.heldUp = new Promise((resolve) => {
        const look = () => {
          if (window.quorAppgen.frames < frame) return setTimeout(look, 1);
          const end = performance.now() + length;
          while (performance.now() < end) {}
          resolve();
        };
        look();
      });
    }, [frame, ms]);
    try {
      await waitForWait(page);
      // Held up in the middle of the fades that open the form.
      const start = (await page.evaluate(() => window.quorAppgen.log)).length;
      let waits = (await status(page)).waits;
      await holdUpAtFrame((await status(page)).frames + 20, 400);
      await page.keyboard.press('Enter');
      await page.evaluate(() => window.heldUp);
      await waitForWait(page, waits);
      const frames = (await page.evaluate(() => window.quorAppgen.log)).slice(start)
        .filter((e) => e[0] === 'retrace').map((e) => e[1]);
      assert.equal(frames.length, 74);
      const intervals = frames.slice(1).map((t, i) => t - frames[i]);
      const gap = intervals.indexOf(Math.max(...intervals));
      assert.ok(intervals[gap] >= 300, 'the page was not held up during the fades');
      // The frames after the hold-up keep to the 70 Hz grid, however late each one comes: no
      // catching up on the frames the hold-up took.
      const afterwards = frames.slice(gap + 1);
      assert.ok(afterwards.at(-1) - afterwards[0] >= (afterwards.length - 2) * (1000 / 70),
                `${afterwards.length} frames in ${(afterwards.at(-1) - afterwards[0]).toFixed(1)} ms`);

      // Keys typed while it is held up reach the program when it goes on.
      waits = (await status(page)).waits;
      const held = holdUp(400);
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await held;
      await page.waitForFunction((n) => window.quorAppgen.waits >= n + 2 && window.quorAppgen.waiting, waits);
      assert.equal(pictureDifference(await readCanvas(page), expected.shots['form.png']), null);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

// ---- What the program says about closing ------------------------------------------------------

describe('the program\'s states', { timeout: 2 * TIMEOUT }, () => {
  test('touch: the system\'s keyboard types while an answer is edited', async () => {
    const commands = parseScript('mouse 150 112\nclick left\nmouse away\nmouse 150 31\nclick left\nmouse away\n' +
                                 'type zero kool\nkey Enter\nshot answered.png\nkey Esc\n');
    const expected = replay(commands, { date: DATE });
    const { context, page, errors } = await openTouchPage(site.browser, site.url, { date: DATE });
    try {
      await waitForWait(page);
      const box = await canvasBox(page);
      await tapPixel(page, box, 150, 112);
      assert.equal((await status(page)).typingText, false);
      await tapPixel(page, box, 150, 31);
      assert.equal((await status(page)).typingText, true);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
      await act(page, () => page.keyboard.insertText('zero kool'));
      await act(page, () => page.tap('#screen-keys [data-key="Enter"]'));
      assert.equal((await status(page)).typingText, false);
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'keyboard');
      assert.equal(pictureDifference(await readCanvas(page), expected.shots['answered.png']), null);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('leaving asks only while the form holds answers that were not saved', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const dialogs = [];
    let dismissed = () => {};
    page.on('dialog', async (dialog) => {
      dialogs.push(dialog.type());
      await dialog.dismiss();
      dismissed();
    });
    try {
      const press = (key) => act(page, () => page.keyboard.press(key));
      await waitForWait(page);
      // On the role menu nothing would be lost: the page reloads without asking.
      assert.equal((await status(page)).closeMeaning, 'esc');
      await page.reload();
      await waitForWait(page);
      assert.deepEqual(dialogs, []);

      await press('Enter');
      await press('Enter');
      assert.equal((await status(page)).closeMeaning, 'enter-then-esc');
      for (const key of ['a', 'b', 'Enter']) await press(key);
      assert.equal((await status(page)).unsavedAnswers, true);
      // Asked, and told to stay: the page and its answers are still there.
      // The question comes on the browser's own time: wait for it, not for the page.
      const asked = new Promise((resolve) => { dismissed = resolve; });
      await page.close({ runBeforeUnload: true });
      await asked;
      assert.deepEqual(dialogs, ['beforeunload']);
      assert.equal((await status(page)).unsavedAnswers, true);

      // Saved: nothing left to lose.
      await press('Escape');
      assert.equal((await status(page)).closeMeaning, 'nothing');
      await press('y');
      assert.equal((await status(page)).unsavedAnswers, false);
      await page.reload();
      await waitForWait(page);
      assert.deepEqual(dialogs, ['beforeunload']);
    } finally {
      await context.close();
    }
  });
});
