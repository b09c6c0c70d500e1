// The page in WebKit, the engine of every iPhone's browsers: Debian's WebKitGTK driven through
// its WebDriver (webkit2gtk-driver) by selenium-webdriver, under a virtual X server. The page's
// core: a whole application to the file against the replay tool's pictures, file and words,
// the page in one file from disk, and a strict host. (Its automation sends no touch and shows no
// question before leaving; those are tested in Chromium.)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { Builder, Key, Origin } from 'selenium-webdriver';

import {
  ONE_FILE, TIMEOUT, changedWords, coderKeysWithShots, pagePoint, parseScript, pictureDifference,
  replay, serveSite, stopServer,
} from './support.mjs';

const DATE = '1996-12-02';
const DRIVER = process.env.QUOR_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const BROWSER = process.env.QUOR_WEBKIT_BROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

let server, url, xvfb, webDriver, port;
before(async () => {
  for (const file of [DRIVER, BROWSER]) {
    if (!fs.existsSync(file)) throw new Error(`no ${file} (scripts/install-deps --for-tests)`);
  }
  ({ server, url } = await serveSite());
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
               { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });
  webDriver = spawn(DRIVER, [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, DISPLAY: display } });
  // The driver is up once it answers.
  const end = Date.now() + TIMEOUT;
  for (;;) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) break;
    if (Date.now() > end) throw new Error('WebKitWebDriver did not start');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
});
after(async () => {
  webDriver?.kill();
  xvfb?.kill();
  if (server) await stopServer(server);
});

async function openPage(address) {
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: BROWSER, args: ['--automation'] },
  }).build();
  await driver.manage().setTimeouts({ script: TIMEOUT });
  await driver.manage().window().setRect({ width: 960, height: 800 });
  await driver.get(address);
  return driver;
}

const evaluate = (driver, f, ...args) => driver.executeScript(`return (${f})(...arguments)`, ...args);

async function waitForWait(driver, after = -1) {
  await driver.wait(() => evaluate(driver, (n) => !!(window.quorAppgen && window.quorAppgen.waiting &&
                                                     window.quorAppgen.waits > n), after), TIMEOUT);
}

async function readCanvas(driver) {
  const base64 = await evaluate(driver, () => {
    const data = window.quorAppgen.picture.data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// What the page offered as a download, read back from its link.
async function downloaded(driver) {
  await driver.wait(() => evaluate(driver, () => !document.getElementById('download-again').hidden), TIMEOUT);
  const bytes = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    fetch(document.getElementById('download-again').href).then((r) => r.arrayBuffer())
      .then((b) => done(Array.from(new Uint8Array(b))));`);
  return Buffer.from(bytes);
}

const KEYS = {
  Enter: Key.ENTER, Esc: Key.ESCAPE, Backspace: Key.BACK_SPACE, Up: Key.ARROW_UP, Down: Key.ARROW_DOWN,
  Left: Key.ARROW_LEFT, Right: Key.ARROW_RIGHT, Home: Key.HOME, End: Key.END, PgUp: Key.PAGE_UP,
  PgDn: Key.PAGE_DOWN, Ins: Key.INSERT, Del: Key.DELETE, Space: ' ',
};

// As the other browsers play a script: at each wait the commands up to the next input one.
async function playScript(driver, commands) {
  const shots = {};
  let waits = -1;
  let atWait = false;
  let box = null;
  for (const command of commands) {
    if (!atWait) {
      await waitForWait(driver, waits);
      waits = await evaluate(driver, () => window.quorAppgen.waits);
      atWait = true;
      box ??= await evaluate(driver, () => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
      });
    }
    if (command.kind === 'shot') {
      shots[command.name] = await readCanvas(driver);
      continue;
    }
    atWait = false;
    const actions = driver.actions();
    if (command.kind === 'key') {
      await actions.sendKeys(KEYS[command.key] || command.key).perform();
    } else if (command.kind === 'mouse') {
      const point = pagePoint(box, command.x, command.y);
      await actions.move({ x: Math.floor(point.x), y: Math.floor(point.y), origin: Origin.VIEWPORT }).perform();
    } else if (command.kind === 'click') {
      await actions.press().release().perform();
    } else {
      throw new Error(`no ${command.kind} here`);
    }
  }
  return shots;
}

// The live region's lines each time they changed, from the page's start: the page has begun
// before a script can watch, so the words so far count as the first change.
async function watchWords(driver) {
  await evaluate(driver, () => {
    const region = document.getElementById('said');
    const lines = () => [...region.children].map((p) => p.textContent);
    window.heard = [lines()];
    new MutationObserver(() => {
      if (window.heard.at(-1).join('\n') !== lines().join('\n')) window.heard.push(lines());
    }).observe(region, { childList: true, subtree: true, characterData: true });
  });
}

describe('WebKit', { timeout: 6 * TIMEOUT }, () => {
  test('typed in: the pictures, the file and the words are the replay tool\'s', async () => {
    const commands = coderKeysWithShots();
    const expected = replay(commands, { date: DATE, screenText: true });
    assert.equal(expected.status, 0, expected.stderr);
    const driver = await openPage(url + 'index.html?date=' + DATE);
    try {
      await waitForWait(driver);
      await watchWords(driver);
      const shots = await playScript(driver, commands);
      for (const name of Object.keys(expected.shots)) {
        assert.equal(pictureDifference(shots[name], expected.shots[name]), null, name);
      }
      assert.deepEqual(await downloaded(driver), expected.files['CODER.app']);
      await driver.wait(() => evaluate(driver, () => window.quorAppgen.ended), TIMEOUT);
      assert.deepEqual(await evaluate(driver, () => window.heard), changedWords(expected.screens));
    } finally {
      await driver.quit();
    }
  });

  // After the question before leaving is answered "stay", WebKit gives the target that kept its
  // focus no text any more; the keys still come, and their text is taken from them.
  test('keys whose text never comes to the target still type', async () => {
    const driver = await openPage(url + 'index.html?date=' + DATE);
    try {
      await playScript(driver, parseScript('key Enter\nkey Enter\n'));
      await waitForWait(driver);
      await evaluate(driver, () => { document.getElementById('keyboard').contentEditable = 'false'; });
      await playScript(driver, parseScript('type ab\nkey Left\ntype c\n'));
      await waitForWait(driver);
      const words = await evaluate(driver, () => [...document.getElementById('said').children].map((p) => p.textContent));
      assert.equal(words.at(-2), 'HANDLE: ACB');
      // The answers it keeps are no other test's.
      await evaluate(driver, () => localStorage.clear());
    } finally {
      await driver.quit();
    }
  });

  test('the page in one file runs from a file:// address and saves', async () => {
    const commands = parseScript('key Enter\nkey Enter\ntype neon\nkey Enter\nkey Esc\nkey y\n');
    const expected = replay(commands, { date: DATE });
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-one-file-'));
    fs.copyFileSync(ONE_FILE, path.join(dir, 'quor-appgen.html'));
    const driver = await openPage(pathToFileURL(path.join(dir, 'quor-appgen.html')).href + '?date=' + DATE);
    try {
      await playScript(driver, commands);
      assert.deepEqual(await downloaded(driver), expected.files['ARTIST.app']);
    } finally {
      await driver.quit();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('under a strict Content-Security-Policy, no violation, to the banner', async () => {
    const strict = await serveSite({ 'content-security-policy': POLICY });
    const driver = await openPage(strict.url + 'index.html?date=' + DATE);
    try {
      await waitForWait(driver);
      // The page loaded before the test could listen: a violation since would be reported.
      await evaluate(driver, () => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective));
      });
      await playScript(driver, parseScript('key Enter\nkey Enter\ntype ab\nkey Enter\nkey Esc\nkey y\nkey Enter\n'));
      await driver.wait(() => evaluate(driver, () => window.quorAppgen.ended), TIMEOUT);
      const look = await evaluate(driver, () => ({
        violations: window.violations,
        banner: getComputedStyle(document.querySelector('#text-screen .f9')).color,
        link: !document.getElementById('download-again').hidden,
      }));
      assert.deepEqual(look, { violations: [], banner: 'rgb(85, 85, 255)', link: true });
    } finally {
      await driver.quit();
      await stopServer(strict.server);
    }
  });
});
