// Everyone finishes: the page for a phone and touch alone, for a screen reader, for keyboards
// with dead keys and input methods, for paste, opened from disk as one file, and on a host with
// a strict Content-Security-Policy.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

import {
  ONE_FILE, SITE, TIMEOUT, act, canvasBox, changedWords, collectDownloads, expectedTold,
  focusedForScreenReaders, liveRegionLines, openPage, openTouchPage, parseScript, pasteText,
  pictureDifference, playScript, readCanvas, recordLiveRegion, recordToldWords, replay, saidLines, serveSite,
  siteInChromium, status, stopServer, tapPixel, waitForEnd, waitForWait,
} from './support.mjs';

const DATE = '1996-12-02';
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

const site = siteInChromium();

const press = (page, key) => act(page, () => page.keyboard.press(key));

describe('a screen reader', { timeout: 3 * TIMEOUT }, () => {
  test('hears each screen as the program says it, from the live region', async () => {
    const commands = parseScript('key Down\nkey Enter\nkey Enter\ntype ab\nkey Enter\nkey Down\n' +
                                 'key PgUp\nkey Enter\ntype x\nkey Enter\nkey Esc\nkey y\nkey Enter\n');
    const expected = replay(commands, { date: DATE, screenText: true });
    assert.equal(expected.status, 0, expected.stderr);
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      await recordLiveRegion(context);
      await recordToldWords(context);
      await page.reload();
      await waitForWait(page);
      assert.deepEqual(await focusedForScreenReaders(page),
                       { role: 'application', name: 'QUOR application generator' });
      assert.deepEqual(await saidLines(page), expected.screens[0].lines);
      // What is new is said in the live region, as the accessibility tree has it.
      assert.deepEqual(await liveRegionLines(page), expected.screens[0].lines);
      await playScript(page, commands.slice(0, 4));
      await waitForWait(page);
      // In the editor the answer as it stands, and the letter just typed alone.
      assert.deepEqual(await saidLines(page), expected.screens[4].lines);
      assert.deepEqual(await liveRegionLines(page), ['A']);
      await playScript(page, commands.slice(4));
      await waitForEnd(page);
      const heard = await page.evaluate(() => window.heard);
      assert.deepEqual(heard, changedWords(expected.screens));
      assert.deepEqual(await page.evaluate(() => window.told), expectedTold(expected.screens));
      // The banner as two lines of text.
      assert.deepEqual(await saidLines(page), expected.screens.at(-1).lines);
      assert.equal(heard.at(-1).length, 2);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('axe-core', { timeout: 4 * TIMEOUT }, () => {
  const AXE = fileURLToPath(import.meta.resolve('axe-core/axe.min.js'));
  // The WCAG 2.x rules at levels A and AA, and the best practices, at each kind of screen.
  const violations = async (page) => {
    await page.addScriptTag({ path: AXE });
    return page.evaluate(async () => {
      const found = await window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
      });
      return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
  };
  for (const phone of [false, true]) {
    test(`no violation at the menu, the form, the editor and the prompt${phone ? ', on a phone' : ''}`, async () => {
      const { context, page } = phone ? await openTouchPage(site.browser, site.url, { date: DATE })
                                      : await openPage(site.browser, site.url, { query: { date: DATE } });
      try {
        await waitForWait(page);
        const found = { menu: await violations(page) };
        await press(page, 'Enter');
        found.form = await violations(page);
        if (phone) await tapPixel(page, await canvasBox(page), 150, 31);
        else await press(page, 'Enter');
        found.editor = await violations(page);
        await press(page, 'Enter');
        await press(page, 'Escape');
        found.prompt = await violations(page);
        assert.deepEqual(found, { menu: [], form: [], editor: [], prompt: [] });
      } finally {
        await context.close();
      }
    });
  }
});

describe('touch alone', { timeout: 3 * TIMEOUT }, () => {
  test('an application is saved and downloaded with taps and the on-screen keys', async () => {
    const script = 'mouse 150 112\nclick left\nmouse away\nmouse 150 31\nclick left\nmouse away\n' +
                   'type zero kool\nkey Enter\nkey Esc\nkey Y\nkey Enter\n';
    const expected = replay(parseScript(script), { date: DATE });
    assert.equal(expected.status, 0, expected.stderr);
    assert.ok(expected.files['DISTRO.app']);
    const { context, page, errors } = await openTouchPage(site.browser, site.url, { date: DATE });
    const downloads = collectDownloads(page);
    const screenKey = (name) => act(page, () => page.tap(`#screen-keys [data-key="${name}"]`));
    const shownKeys = () => page.evaluate(() => [...document.querySelectorAll('#screen-keys button')]
      .filter((b) => b.checkVisibility()).map((b) => [b.dataset.key, b.getBoundingClientRect().height]));
    try {
      await waitForWait(page);
      const box = await canvasBox(page);
      assert.deepEqual((await shownKeys()).map(([name]) => name), ['Esc', 'Up', 'Down', 'Enter']);
      await tapPixel(page, box, 150, 112);
      await tapPixel(page, box, 150, 31);
      // Nine keys in the editor, on two rows: the picture keeps its size from screen to screen.
      assert.equal((await shownKeys()).length, 9);
      assert.deepEqual(await canvasBox(page), box);
      await act(page, () => page.keyboard.insertText('zero kool'));
      await screenKey('Enter');
      await screenKey('Esc');
      const keys = await shownKeys();
      assert.deepEqual(keys.map(([name]) => name), ['Y', 'N', 'Esc']);
      assert.deepEqual(await canvasBox(page), box);
      for (const [name, height] of keys) assert.ok(height >= 44, `${name}: ${height} px`);
      await screenKey('Y');
      assert.deepEqual((await shownKeys()).map(([name]) => name), ['Enter']);
      assert.deepEqual(await downloads.first(), expected.files['DISTRO.app']);
      await page.tap('#screen-keys [data-key="Enter"]');
      await waitForEnd(page);
      // Under the banner no key, only the way to start again.
      assert.deepEqual(await shownKeys(), []);
      assert.equal(await page.locator('#start-again').isVisible(), true);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('a finger that has lifted does not outvote the arrow keys; a resting mouse does', async () => {
    const touched = parseScript('key Enter\nmouse 60 47\nclick left\nmouse away\nkey Down\nshot a.png\n');
    const expected = replay(touched, { date: DATE });
    const { context, page } = await openTouchPage(site.browser, site.url, { date: DATE });
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      await tapPixel(page, await canvasBox(page), 60, 47);
      await press(page, 'ArrowDown');
      assert.equal(pictureDifference(await readCanvas(page), expected.shots['a.png']), null);
    } finally {
      await context.close();
    }
    // With a mouse resting on the row, Down changes nothing: the same as the replay tool.
    const rested = parseScript('key Enter\nmouse 60 47\nkey Down\nshot a.png\n');
    const still = replay(rested, { date: DATE });
    const desk = await openPage(site.browser, site.url, { query: { date: DATE } });
    try {
      const shots = await playScript(desk.page, rested);
      assert.equal(pictureDifference(shots['a.png'], still.shots['a.png']), null);
      assert.notEqual(pictureDifference(shots['a.png'], expected.shots['a.png']), null);
    } finally {
      await desk.context.close();
    }
  });
});

describe('opened from disk', { timeout: 2 * TIMEOUT }, () => {
  test('the page in one file runs from a file:// address in an empty folder and saves', async () => {
    const commands = parseScript('key Enter\nkey Enter\ntype neon\nkey Enter\nkey Esc\nkey y\n');
    const expected = replay(commands, { date: DATE });
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-one-file-'));
    fs.copyFileSync(ONE_FILE, path.join(dir, 'quor-appgen.html'));
    const context = await site.browser.newContext({ acceptDownloads: true, viewport: { width: 960, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(TIMEOUT);
    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    const downloads = collectDownloads(page);
    try {
      await page.goto(pathToFileURL(path.join(dir, 'quor-appgen.html')).href + '?date=' + DATE);
      await playScript(page, commands);
      assert.deepEqual(await downloads.first(), expected.files['ARTIST.app']);
      assert.deepEqual(requests.filter((r) => !/^(file|data|blob):/.test(r)), []);
      assert.deepEqual(fs.readdirSync(dir), ['quor-appgen.html']);
    } finally {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the site\'s own page opened from disk says what to do', async () => {
    const context = await site.browser.newContext();
    const page = await context.newPage();
    try {
      await page.goto(pathToFileURL(path.join(SITE, 'index.html')).href);
      await page.locator('#from-file').waitFor({ state: 'visible', timeout: TIMEOUT });
      assert.equal(await page.locator('#cannot-run').isVisible(), false);
    } finally {
      await context.close();
    }
  });
});

describe('a strict host', { timeout: 2 * TIMEOUT }, () => {
  test('under a Content-Security-Policy the site runs to its banner with no violation', async () => {
    const strict = await serveSite({ 'content-security-policy': POLICY });
    const { context, page, errors } = await openPage(site.browser, strict.url, { query: { date: DATE } });
    try {
      await context.addInitScript(() => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation',
                                  (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
      });
      await page.reload();
      await playScript(page, parseScript('key Enter\nkey Enter\ntype ab\nkey Enter\nkey Esc\nkey y\nkey Enter\n'));
      await waitForEnd(page);
      const look = await page.evaluate(() => ({
        violations: window.violations,
        background: getComputedStyle(document.body).backgroundColor,
        rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
        // The banner's rule characters in colour 9, light blue.
        banner: getComputedStyle(document.querySelector('#text-screen .f9')).color,
      }));
      assert.deepEqual(look, { violations: [], background: 'rgb(0, 0, 0)', rendering: 'pixelated',
                               banner: 'rgb(85, 85, 255)' });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await stopServer(strict.server);
    }
  });
});

describe('other keyboards', { timeout: 3 * TIMEOUT }, () => {
  // On page 2, whose first row takes the apostrophe: an answer typed with dead keys and an
  // input method, as the system composes it.
  test('dead keys and input methods type what they compose', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const cdp = await context.newCDPSession(page);
    const downloads = collectDownloads(page);
    // A dead key starts a composition; the key after it ends it with what the two make.
    const deadKey = async (accent, composed, code) => {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Dead', code: 'Quote' });
      await cdp.send('Input.imeSetComposition', { text: accent, selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: 'Quote' });
      await cdp.send('Input.dispatchKeyEvent',
                     { type: 'rawKeyDown', key: 'Process', code, windowsVirtualKeyCode: 229 });
      await act(page, () => cdp.send('Input.insertText', { text: composed }));
    };
    try {
      await waitForWait(page);
      for (const key of ['ArrowDown', 'ArrowDown', 'Enter', 'PageUp', 'Enter']) await press(page, key);
      await deadKey('\u00B4', "'", 'Space');
      await deadKey('\u00B4', '\u00E9', 'KeyE');
      await press(page, 'x');
      await deadKey('\u00A8', '\u00FC', 'KeyU');
      const lines = await saidLines(page);
      assert.equal(lines.at(-2), "SPECIALTY (LOADERS/DEMOS/INTROS/ETC.): 'EXU");
      await press(page, 'Enter');
      await press(page, 'Escape');
      await press(page, 'y');
      const file = (await downloads.first()).toString('latin1');
      assert.match(file, /\r\nspecialty \(loaders\/demos\/intros\/etc\.\)\r\n 'EXU\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('marked letters go in as plain ones where the row takes only those', async () => {
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const downloads = collectDownloads(page);
    try {
      await waitForWait(page);
      for (const key of ['Enter', 'ArrowDown', 'ArrowDown', 'Enter']) await press(page, key);
      for (const c of 'J\u00E9r\u00F4me M\u00FCller \u00DF') await act(page, () => page.keyboard.insertText(c));
      for (const key of ['Enter', 'Escape', 'y']) await press(page, key);
      assert.match((await downloads.first()).toString('latin1'), /\r\nreal name {6}- JEROME MULLER SS\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('paste', { timeout: 3 * TIMEOUT }, () => {
  test('Ctrl+V, Shift+Insert and a phone\'s paste go into the open editor, none lost', async () => {
    const long = 'zero kool of the mighty quor crew';
    const commands = parseScript(`key Enter\npaste ignored\nkey Enter\npaste ${long}\nkey Enter\n` +
                                 'key Down\nkey Down\nkey Enter\npaste J\u00F6rg\nkey Enter\n' +
                                 'key Down\nkey Enter\nkey Backspace\npaste 12\nkey Enter\nkey Esc\n' +
                                 'key y\n');
    const expected = replay(commands, { date: DATE });
    assert.ok(expected.files['ARTIST.app'], expected.stderr);
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const downloads = collectDownloads(page);
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      // Outside the editor a paste does nothing.
      await act(page, () => pasteText(page, 'ignored'));
      await press(page, 'Enter');
      await act(page, () => pasteText(page, long));
      await press(page, 'Enter');
      for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await press(page, key);
      await page.evaluate(() => navigator.clipboard.writeText('J\u00F6rg'));
      await act(page, () => page.keyboard.press('Shift+Insert'));
      await press(page, 'Enter');
      for (const key of ['ArrowDown', 'Enter', 'Backspace']) await press(page, key);
      // A phone's keyboard pastes by inserting into the focused field.
      await act(page, () => page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', '12');
        document.getElementById('keyboard').dispatchEvent(new InputEvent('beforeinput', {
          inputType: 'insertFromPaste', dataTransfer: data, cancelable: true, bubbles: true }));
      }));
      for (const key of ['Enter', 'Escape', 'y']) await press(page, key);
      assert.deepEqual(await downloads.first(), expected.files['ARTIST.app']);
      const file = expected.files['ARTIST.app'].toString('latin1');
      assert.match(file, /handle {9}- ZERO KOOL OF THE MIGHTY QUOR CREW\r\n/);
      assert.match(file, /real name {6}- JORG\r\nage {12}- 12\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe('leaving', { timeout: 2 * TIMEOUT }, () => {
  test('an answer being typed counts as unsaved: reload asks first', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const dialogs = [];
    let dismissed = () => {};
    page.on('dialog', async (dialog) => {
      dialogs.push(dialog.type());
      await dialog.dismiss();
      dismissed();
    });
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      await press(page, 'Enter');
      assert.equal((await status(page)).unsavedAnswers, false);
      await press(page, 'a');
      assert.deepEqual([(await status(page)).typingText, (await status(page)).unsavedAnswers], [true, true]);
      const asked = new Promise((resolve) => { dismissed = resolve; });
      await page.close({ runBeforeUnload: true });
      await asked;
      assert.deepEqual(dialogs, ['beforeunload']);
      // Told to stay: the answer is still being typed.
      await press(page, 'b');
      assert.equal((await saidLines(page)).at(-2), 'HANDLE: AB');
    } finally {
      await context.close();
    }
  });
});
