// The page in Firefox (Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi):
// a whole application against the replay tool's pictures and file, what a screen reader hears,
// marked letters, the one file from disk, and a strict host. What only Chromium's DevTools
// protocol can do (the accessibility tree, input methods, touch, the clipboard) is tested there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import {
  HEIGHT, ONE_FILE, TIMEOUT, WIDTH, changedWords, coderKeysWithShots, pagePoint, parseScript,
  pictureDifference, replay, serveSite, stopServer,
} from './support.mjs';

const DATE = '1996-12-02';
const FIREFOX = process.env.QUOR_FIREFOX || '/usr/bin/firefox-esr';
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

let browser, server, url;
before(async () => {
  if (!fs.existsSync(FIREFOX)) throw new Error(`no ${FIREFOX} (scripts/install-deps --for-tests)`);
  ({ server, url } = await serveSite());
  browser = await puppeteer.launch({ browser: 'firefox', executablePath: FIREFOX, headless: true,
                                     protocolTimeout: TIMEOUT });
});
after(async () => {
  await browser?.close();
  if (server) await stopServer(server);
});

// A fresh page that keeps what the program hands to the browser as a download, and the live
// region's whole text each time it changes.
async function openPage(address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.setDefaultTimeout(TIMEOUT);
  await page.setViewport({ width: 960, height: 800 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.evaluateOnNewDocument(() => {
    window.downloads = [];
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      blob.arrayBuffer().then((bytes) => window.downloads.push(Array.from(new Uint8Array(bytes))));
      return createObjectURL(blob);
    };
    window.heard = [];
    window.violations = [];
    document.addEventListener('securitypolicyviolation',
                              (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    document.addEventListener('DOMContentLoaded', () => {
      const region = document.getElementById('said');
      new MutationObserver(() => {
        const lines = [...region.children].map((p) => p.textContent);
        const last = window.heard.at(-1);
        if (!last || last.join('\n') !== lines.join('\n')) window.heard.push(lines);
      }).observe(region, { childList: true, subtree: true, characterData: true });
    });
  });
  await page.goto(address);
  return { context, page, errors };
}

function waitForWait(page, after = -1) {
  return page.waitForFunction(
    (n) => window.quorAppgen && window.quorAppgen.waiting && window.quorAppgen.waits > n,
    { polling: 'raf', timeout: TIMEOUT }, after);
}

async function readCanvas(page) {
  const base64 = await page.evaluate(() => {
    // The program's own 320x200 picture, before the page enlarges it onto the canvas.
    const data = window.quorAppgen.picture.data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

const DOM_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab', Space: ' ', Up: 'ArrowUp',
  Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End',
  PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};

// As the Chromium tests play a script: at each wait the commands up to the next input one.
async function playScript(page, commands) {
  const shots = {};
  let waits = -1;
  let atWait = false;
  let box = null;
  for (const command of commands) {
    if (!atWait) {
      await waitForWait(page, waits);
      waits = await page.evaluate(() => window.quorAppgen.waits);
      atWait = true;
      box ??= await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
    }
    if (command.kind === 'shot') {
      shots[command.name] = await readCanvas(page);
      continue;
    }
    atWait = false;
    if (command.kind === 'key') {
      const key = DOM_KEYS[command.key] || command.key;
      if ([...key].length === 1 && !DOM_KEYS[command.key]) {
        await page.keyboard.sendCharacter(key === ' ' ? ' ' : key);
      } else {
        await page.keyboard.press(key);
      }
    } else if (command.kind === 'mouse') {
      const point = pagePoint(box, command.x, command.y);
      await page.mouse.move(point.x, point.y);
    } else if (command.kind === 'click') {
      await page.mouse.down({ button: command.button });
      await page.mouse.up({ button: command.button });
    } else {
      throw new Error(`no ${command.kind} here`);
    }
  }
  return shots;
}

async function downloaded(page) {
  await page.waitForFunction(() => window.downloads.length > 0, { timeout: TIMEOUT });
  return Buffer.from(await page.evaluate(() => window.downloads[0]));
}

describe('Firefox', { timeout: 4 * TIMEOUT }, () => {
  test('typed in: the pictures, the file and what a screen reader hears are the replay tool\'s', async () => {
    const commands = coderKeysWithShots();
    const expected = replay(commands, { date: DATE, screenText: true });
    assert.equal(expected.status, 0, expected.stderr);
    const { context, page, errors } = await openPage(url + 'index.html?date=' + DATE);
    try {
      const shots = await playScript(page, commands);
      for (const name of Object.keys(expected.shots)) {
        assert.equal(pictureDifference(shots[name], expected.shots[name]), null, name);
      }
      assert.deepEqual(await downloaded(page), expected.files['CODER.app']);
      await page.waitForFunction(() => window.quorAppgen.ended, { timeout: TIMEOUT });
      assert.deepEqual(await page.evaluate(() => window.heard), changedWords(expected.screens));
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('marked letters go in as plain ones', async () => {
    const { context, page, errors } = await openPage(url + 'index.html?date=' + DATE);
    try {
      await playScript(page, parseScript('key Enter\nkey Down\nkey Down\nkey Enter\n'));
      for (const c of 'J\u00E9r\u00F4me M\u00FCller') {
        const waits = await page.evaluate(() => window.quorAppgen.waits);
        await page.keyboard.sendCharacter(c);
        await waitForWait(page, waits);
      }
      await playScript(page, parseScript('key Enter\nkey Esc\nkey y\n'));
      assert.match((await downloaded(page)).toString('latin1'), /\r\nreal name {6}- JEROME MULLER\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  // Firefox's own composition events, as an input method sends them: the word goes in once,
  // before the key of the page pressed mid-word acts.
  test('a word being composed is taken once, before Enter, Esc or Down acts', async () => {
    const { context, page, errors } = await openPage(url + 'index.html?date=' + DATE);
    const compose = (type, data) => page.evaluate(([type, data]) => document.getElementById('keyboard')
      .dispatchEvent(new CompositionEvent(type, { data, bubbles: true })), [type, data]);
    const key = async (name) => {
      const waits = await page.evaluate(() => window.quorAppgen.waits);
      await page.keyboard.press(name);
      await waitForWait(page, waits);
    };
    try {
      await playScript(page, parseScript('key Enter\nkey Enter\n'));
      await compose('compositionstart', '');
      await compose('compositionupdate', 'ze');
      await compose('compositionupdate', 'zer');
      await key('Enter');
      for (const name of ['ArrowDown', 'ArrowDown', 'Enter']) await key(name);
      await compose('compositionend', 'zer');
      await compose('compositionstart', '');
      await compose('compositionupdate', 'kim');
      await key('Escape');
      await compose('compositionend', 'kim');
      await key('Enter');
      await compose('compositionstart', '');
      await compose('compositionupdate', 'jo');
      await key('ArrowDown');
      await compose('compositionupdate', 'jon');
      const waits = await page.evaluate(() => window.quorAppgen.waits);
      await compose('compositionend', 'jon');
      await waitForWait(page, waits);
      await playScript(page, parseScript('key Enter\nkey Esc\nkey y\n'));
      const file = (await downloaded(page)).toString('latin1');
      assert.match(file, /\r\nhandle {9}- ZER\r\n/);
      assert.match(file, /\r\nreal name {6}- JON\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('the page in one file runs from a file:// address and saves', async () => {
    const commands = parseScript('key Enter\nkey Enter\ntype neon\nkey Enter\nkey Esc\nkey y\n');
    const expected = replay(commands, { date: DATE });
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-one-file-'));
    fs.copyFileSync(ONE_FILE, path.join(dir, 'quor-appgen.html'));
    const { context, page, errors } =
      await openPage(pathToFileURL(path.join(dir, 'quor-appgen.html')).href + '?date=' + DATE);
    try {
      await playScript(page, commands);
      assert.deepEqual(await downloaded(page), expected.files['ARTIST.app']);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('under a strict Content-Security-Policy, no violation', async () => {
    const strict = await serveSite({ 'content-security-policy': POLICY });
    const { context, page, errors } = await openPage(strict.url + 'index.html?date=' + DATE);
    try {
      // Laid out by the style sheet: 4:3, as wide as the 960-pixel window.
      await waitForWait(page);
      const size = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return [Math.round(box.width), Math.round(box.height)];
      });
      await playScript(page, parseScript('key Enter\nkey Enter\ntype ab\nkey Enter\nkey Esc\nkey y\nkey Enter\n'));
      await page.waitForFunction(() => window.quorAppgen.ended, { timeout: TIMEOUT });
      const look = await page.evaluate(() => ({
        violations: window.violations,
        background: getComputedStyle(document.body).backgroundColor,
        banner: getComputedStyle(document.querySelector('#text-screen .f9')).color,
      }));
      assert.deepEqual({ ...look, size }, { violations: [], background: 'rgb(0, 0, 0)',
                                            banner: 'rgb(85, 85, 255)', size: [960, 720] });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await stopServer(strict.server);
    }
  });
});
