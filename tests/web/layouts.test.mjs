// Real keyboard layouts with dead keys, typed through a virtual X server into Chromium as it
// runs on a desktop: the browser composes what the keys make, as for an applicant, and the page
// types it. (Firefox on a bare X server, without an input method, composes no dead keys even in
// a plain text field, so it is not typed into here.)
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { TIMEOUT, findChromium, serveSite, stopServer } from './support.mjs';

const DATE = '1996-12-02';

let server, url, xvfb, display;
before(async () => {
  ({ server, url } = await serveSite());
  // Xvfb picks a free display and says which on the descriptor it is given.
  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
               { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(':' + text.trim());
    });
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
});
after(async () => {
  xvfb?.kill();
  if (server) await stopServer(server);
});

function x(command, ...args) {
  const run = spawnSync(command, args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
}

// On CODER's page 2, first row, which takes the apostrophe and the back-quote.
async function typeWithLayouts(evaluate, windowClass) {
  const said = () => evaluate(() => document.getElementById('said').lastElementChild.previousElementSibling.textContent);
  const waitForAnswer = async (answer) => {
    const end = Date.now() + TIMEOUT;
    while (Date.now() < end) {
      if ((await said()) === `SPECIALTY (LOADERS/DEMOS/INTROS/ETC.):${answer ? ' ' + answer : ''}`) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(await said(), `SPECIALTY (LOADERS/DEMOS/INTROS/ETC.): ${answer}`);
  };
  const waitForWords = async (words) => {
    const end = Date.now() + TIMEOUT;
    while (Date.now() < end && !(await evaluate(() => document.getElementById('said').textContent)).includes(words)) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.match(await evaluate(() => document.getElementById('said').textContent), new RegExp(words.replace(/[[\]()]/g, '\\$&')));
  };
  await waitForWords('ARTIST (1 OF ');
  x('setxkbmap', '-layout', 'us', '-variant', 'intl');
  // With no window manager the keyboard's focus goes where it is put.
  x('xdotool', 'search', '--sync', '--onlyvisible', '--class', windowClass, 'windowfocus', '--sync');
  for (const key of ['Down', 'Down', 'Return']) x('xdotool', 'key', key);
  await waitForWords('PAGE [1 OF 2]');
  x('xdotool', 'key', 'Prior');
  await waitForWords('PAGE [2 OF 2]');
  x('xdotool', 'key', 'Return');
  await waitForWords('0 of 25 characters');
  // ' then Space is an apostrophe; ' then e an e acute, which the row takes as E; " then u a
  // u with diaeresis, as U.
  x('xdotool', 'key', 'dead_acute', 'space');
  await waitForAnswer("'");
  x('xdotool', 'key', 'dead_acute', 'e', 'dead_diaeresis', 'u');
  await waitForAnswer("'EU");
  // French: ^ then e is e circumflex.
  x('setxkbmap', '-layout', 'fr');
  x('xdotool', 'key', 'dead_circumflex', 'e');
  await waitForAnswer("'EUE");
}

describe('dead keys on real layouts', { timeout: 2 * TIMEOUT }, () => {
  test('US international and French, in Chromium', async () => {
    const browser = await chromium.launch({
      executablePath: findChromium(), headless: false, env: { ...process.env, DISPLAY: display },
      args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run'],
    });
    try {
      const page = await browser.newPage();
      page.setDefaultTimeout(TIMEOUT);
      await page.goto(url + 'index.html?date=' + DATE);
      await page.waitForFunction(() => window.quorAppgen && window.quorAppgen.waiting);
      await page.bringToFront();
      await typeWithLayouts((f) => page.evaluate(f), 'chromium');
    } finally {
      await browser.close();
    }
  });
});
