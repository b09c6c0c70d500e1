// The page on phones, in Chromium as a phone shows it: words composed by a predictive keyboard,
// the keyboard each row asks for, the layout upright and on its side, two fingers, the
// instructions kept at the end, the answers kept over a reload, and Tab through the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

import {
  ONE_FILE, TIMEOUT, act, canvasBox, collectDownloads, liveRegionLines, openPage, openTouchPage, pagePoint,
  parseScript, replay, saidLines, siteInChromium, status, tapPixel, waitForEnd, waitForWait,
} from './support.mjs';

const DATE = '1996-12-02';

const site = siteInChromium();

const press = (page, key) => act(page, () => page.keyboard.press(key));
const screenKey = (page, name) => act(page, () => page.tap(`#screen-keys [data-key="${name}"]`));
const shownKeys = (page) => page.evaluate(() => [...document.querySelectorAll('#screen-keys button')]
  .filter((b) => b.checkVisibility()).map((b) => {
    const r = b.getBoundingClientRect();
    return { key: b.dataset.key, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }));

// ARTIST's form, a phone's way: Enter on the menu, then a tap on the row's answer.
async function editRow(page, row) {
  await tapPixel(page, await canvasBox(page), 150, 9 * row + 22);
  assert.equal((await status(page)).typingText, true);
}

describe('a word being composed', { timeout: 4 * TIMEOUT }, () => {
  // A predictive keyboard composes a word before it commits it; Enter, Esc or Down tapped on
  // the page's own keys mid-word find the word in the answer first, and it goes in once.
  test('shows at the cursor and is taken once before an on-screen key acts', async () => {
    const { context, page, errors } = await openTouchPage(site.browser, site.url, { date: DATE });
    const cdp = await context.newCDPSession(page);
    const compose = (text) => cdp.send('Input.imeSetComposition',
                                       { text, selectionStart: text.length, selectionEnd: text.length });
    const downloads = collectDownloads(page);
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      await editRow(page, 1);
      await compose('ze');
      await compose('zer');
      const shown = await page.evaluate(() => {
        const target = document.getElementById('keyboard');
        const style = getComputedStyle(target);
        return { text: target.textContent, composing: target.classList.contains('composing'),
                 color: style.color, left: parseFloat(style.paddingLeft), width: target.clientWidth };
      });
      assert.equal(shown.text, 'zer');
      assert.equal(shown.composing, true);
      assert.equal(shown.color, 'rgb(255, 255, 255)');
      // At the field's first cell, which starts at Screen column 133.
      assert.ok(Math.abs(shown.left - (133 * shown.width) / 320) < 1, JSON.stringify(shown));
      await screenKey(page, 'Enter');
      assert.equal((await saidLines(page)).at(-1), 'HANDLE: ZER');
      assert.equal((await status(page)).typingText, false);

      // Esc mid-word: the word went in and Esc dropped it with the rest of the edit.
      await editRow(page, 3);
      await compose('kim');
      await screenKey(page, 'Esc');
      assert.equal((await saidLines(page)).at(-1), 'REAL NAME:');

      // Down pressed mid-word, a key of the page's own: the editor ignores it, the word stays
      // in, and the word composed on after it adds only what is new.
      await editRow(page, 3);
      await compose('jo');
      await press(page, 'ArrowDown');
      await compose('jon');
      await act(page, () => cdp.send('Input.insertText', { text: 'jon' }));
      assert.equal((await saidLines(page)).at(-2), 'REAL NAME: JON');
      await screenKey(page, 'Enter');
      // Nothing of the words reached the form page after its editor closed.
      assert.equal((await saidLines(page)).at(-1), 'REAL NAME: JON');
      await screenKey(page, 'Esc');
      await screenKey(page, 'Y');
      const file = (await downloads.first()).toString('latin1');
      assert.match(file, /\r\nhandle {9}- ZER\r\n/);
      assert.match(file, /\r\nreal name {6}- JON\r\n/);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  // The focus leaving, or the page being hidden, may be the last the page sees of a phone
  // that puts the tab away: the word is in the answer by then.
  test('is taken when the focus leaves and when the page is hidden', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const cdp = await context.newCDPSession(page);
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      await press(page, 'Enter');
      await cdp.send('Input.imeSetComposition', { text: 'neo', selectionStart: 3, selectionEnd: 3 });
      await act(page, () => page.evaluate(() => document.getElementById('keyboard').blur()));
      assert.equal((await saidLines(page)).at(-2), 'HANDLE: NEO');
      await page.evaluate(() => document.getElementById('keyboard').focus());
      await cdp.send('Input.imeSetComposition', { text: 'n', selectionStart: 1, selectionEnd: 1 });
      await act(page, () => page.evaluate(() => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
      }));
      assert.equal((await saidLines(page)).at(-2), 'HANDLE: NEON');
    } finally {
      await context.close();
    }
  });

  // Chromium with some input methods deletes once more right after a composition ends, with no
  // key pressed for it: that is no Backspace. After a phone keyboard's own key it is.
  test('a delete is a Backspace only after a Backspace or a phone keyboard\'s key', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const cdp = await context.newCDPSession(page);
    const deleteBackward = () => page.evaluate(() => document.getElementById('keyboard').dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'deleteContentBackward', cancelable: true, bubbles: true })));
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      await press(page, 'Enter');
      await cdp.send('Input.imeSetComposition', { text: '\u00B4', selectionStart: 1, selectionEnd: 1 });
      await act(page, () => cdp.send('Input.insertText', { text: '\u00E9' }));
      await act(page, () => cdp.send('Input.insertText', { text: 'x' }));
      await deleteBackward();
      await press(page, 'End');
      assert.equal((await saidLines(page)).at(-2), 'HANDLE: EX');
      await cdp.send('Input.dispatchKeyEvent',
                     { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await act(page, deleteBackward);
      assert.equal((await saidLines(page)).at(-2), 'HANDLE: E');
    } finally {
      await context.close();
    }
  });
});

describe('a phone', { timeout: 5 * TIMEOUT }, () => {
  test('each row asks for the keyboard its characters need', async () => {
    const { context, page } = await openTouchPage(site.browser, site.url, { date: DATE });
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      const modes = [];
      for (const row of [1, 4, 5, 7]) {
        await editRow(page, row);
        modes.push(await page.evaluate(() => document.getElementById('keyboard').inputMode));
        await screenKey(page, 'Enter');
      }
      assert.deepEqual(modes, ['text', 'numeric', 'tel', 'email']);
    } finally {
      await context.close();
    }
  });

  // Upright at 320 and 360 px the editor's nine keys take two rows and the picture stays where
  // it was; on its side the picture takes the height, the keys beside it.
  for (const [width, height] of [[320, 640], [360, 740], [412, 915], [844, 390]]) {
    test(`at ${width}x${height} the picture keeps its place, the keys fit, no text is small`, async () => {
      const { context, page } = await openPage(site.browser, site.url, {
        query: { date: DATE },
        context: { viewport: { width, height }, hasTouch: true, isMobile: true },
      });
      try {
        await waitForWait(page);
        await press(page, 'Enter');
        await tapPixel(page, await canvasBox(page), 10, 190);
        const box = await canvasBox(page);
        await editRow(page, 1);
        assert.deepEqual(await canvasBox(page), box);
        const keys = await shownKeys(page);
        assert.equal(keys.length, 9);
        if (width > height) {
          assert.ok(box.height >= 280, JSON.stringify(box));
          for (const key of keys) assert.ok(key.left >= box.left + box.width, JSON.stringify(key));
        } else {
          assert.ok(new Set(keys.map((k) => Math.round(k.top))).size <= 2, JSON.stringify(keys));
        }
        for (const key of keys) assert.ok(key.right <= width && key.bottom <= height, JSON.stringify(key));
        if (width < height) {
          // The system's keyboard up, taking 45 % of the screen, as interactive-widget asks:
          // the page fits above it, the keys in sight and the field too.
          await page.setViewportSize({ width, height: Math.round(height * 0.55) });
          await page.waitForFunction((h) => innerHeight === h, Math.round(height * 0.55));
          const small = await canvasBox(page);
          const field = small.top + (31 / 200) * small.height;
          assert.ok(field > 0 && field < Math.round(height * 0.55), JSON.stringify(small));
          for (const key of await shownKeys(page)) {
            assert.ok(key.bottom <= Math.round(height * 0.55) && key.top >= small.top + small.height - 1,
                      JSON.stringify(key));
          }
          await page.setViewportSize({ width, height });
        }
        const small = await page.evaluate(() => [...document.querySelectorAll('body *')]
          .filter((e) => e.checkVisibility() && [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()))
          .filter((e) => parseFloat(getComputedStyle(e).fontSize) < 12).map((e) => e.id || e.tagName));
        assert.deepEqual(small, []);
      } finally {
        await context.close();
      }
    });
  }

  test('two fingers are the browser\'s zoom, not a tap; the help speaks of taps', async () => {
    const { context, page } = await openTouchPage(site.browser, site.url, { date: DATE });
    const cdp = await context.newCDPSession(page);
    try {
      await waitForWait(page);
      await press(page, 'Enter');
      const box = await canvasBox(page);
      const a = pagePoint(box, 150, 31), b = pagePoint(box, 200, 60);
      const before = (await status(page)).waits;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [a] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [a, b] });
      await cdp.send('Input.dispatchTouchEvent',
                     { type: 'touchMove', touchPoints: [{ x: a.x - 20, y: a.y - 20 }, { x: b.x + 20, y: b.y + 20 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await waitForWait(page, before);
      assert.equal((await status(page)).typingText, false);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).touchAction),
                   'pinch-zoom');
      // The browser's own pinch zooms the page.
      await cdp.send('Input.synthesizePinchGesture', { x: a.x, y: a.y, scaleFactor: 2 });
      await page.waitForFunction(() => visualViewport.scale > 1.5);
      assert.equal((await status(page)).typingText, false);
      assert.match(await page.locator('#help').textContent(), /Tap a role or a row/);
    } finally {
      await context.close();
    }
  });

  test('after the end the instructions stay as text with the link to the file', async () => {
    const { context, page } = await openPage(site.browser, site.url, {
      query: { date: DATE }, context: { viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true },
    });
    const downloads = collectDownloads(page);
    try {
      await waitForWait(page);
      for (const key of ['Enter', 'Enter', 'n', 'Enter', 'Escape', 'y']) await press(page, key);
      await downloads.first();
      await page.keyboard.press('Enter');
      await waitForEnd(page);
      const kept = await page.locator('#kept').textContent();
      for (const words of ['KESTRIM@QUOR.EXAMPLE.NET', 'VANTABLUE@QUOR.EXAMPLE.NET', 'ARTIST.app',
                           '(612) 555-0147']) {
        assert.ok(kept.includes(words), words);
      }
      assert.equal(await page.locator('#kept').isVisible(), true);
      assert.equal(await page.locator('#download-again').textContent(), 'Download ARTIST.app again');
      assert.equal(await page.locator('#download-again').isVisible(), true);
      const smallest = await page.evaluate(() => Math.min(...[...document.querySelectorAll('#text-screen span, #kept p')]
        .filter((e) => e.textContent.trim()).map((e) => parseFloat(getComputedStyle(e).fontSize))));
      assert.ok(smallest >= 12, String(smallest));
    } finally {
      await context.close();
    }
  });
});

describe('answers kept over a reload', { timeout: 4 * TIMEOUT }, () => {
  // The answers so far, a reload, "Go on": the same form, the same file in the end as the same
  // keys give the replay tool in one go.
  test('a reload offers to go on with them, and the file is the same as without it', async () => {
    const first = 'key Down\nkey Enter\nkey Enter\ntype neon\nkey Enter\nkey Down\nkey Enter\ntype nx\n';
    const then = 'key Enter\nkey PgUp\nkey Enter\ntype asm\nkey Enter\nkey Esc\nkey y\n';
    const expected = replay(parseScript(first + then), { date: DATE });
    assert.ok(expected.files['WRITER.app'], expected.stderr);
    const { context, page, errors } = await openPage(site.browser, site.url, { query: { date: DATE } });
    const downloads = collectDownloads(page);
    page.on('dialog', (dialog) => dialog.accept());
    const keys = async (script) => {
      for (const c of parseScript(script)) await press(page, { Down: 'ArrowDown', PgUp: 'PageUp', Esc: 'Escape' }[c.key] || c.key);
    };
    try {
      await waitForWait(page);
      await keys(first);
      assert.equal(await page.locator('#draft-note').isVisible(), true);
      await page.reload();
      await page.locator('#draft').waitFor({ state: 'visible', timeout: TIMEOUT });
      assert.match(await page.locator('#draft').textContent(), /this device only/);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'draft-go-on');
      // Taken with the keyboard alone: Enter presses the button and is no key of the program.
      await page.keyboard.press('Enter');
      await waitForWait(page);
      // Back in the editor of the second row, as it was left.
      assert.deepEqual((await saidLines(page)).slice(-2), ['ABBREVIATION: NX', '2 of 2 characters']);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
      await keys(then);
      assert.deepEqual(await downloads.first(), expected.files['WRITER.app']);
      // Saved: nothing is kept any more.
      assert.equal(await page.evaluate(() => localStorage.getItem('quor-appgen-draft')), null);
      await page.reload();
      await waitForWait(page);
      assert.equal(await page.locator('#draft').isVisible(), false);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('"Start afresh" forgets them; the page in one file from disk keeps them too', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-one-file-'));
    fs.copyFileSync(ONE_FILE, path.join(dir, 'quor-appgen.html'));
    const context = await site.browser.newContext({ viewport: { width: 960, height: 800 } });
    const page = await context.newPage();
    page.setDefaultTimeout(TIMEOUT);
    page.on('dialog', (dialog) => dialog.accept());
    try {
      await page.goto(pathToFileURL(path.join(dir, 'quor-appgen.html')).href + '?date=' + DATE);
      await waitForWait(page);
      for (const key of ['Enter', 'Enter', 'k', 'Enter']) await press(page, key);
      await page.reload();
      await page.locator('#draft').waitFor({ state: 'visible', timeout: TIMEOUT });
      await page.click('#draft-go-on');
      await waitForWait(page);
      assert.equal((await saidLines(page)).at(-1), 'HANDLE: K');
      await page.reload();
      await page.locator('#draft').waitFor({ state: 'visible', timeout: TIMEOUT });
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'draft-afresh');
      await page.keyboard.press('Enter');
      await waitForWait(page);
      assert.equal((await saidLines(page)).at(-1), 'ARTIST (1 OF 6)');
      await page.reload();
      await waitForWait(page);
      assert.equal(await page.locator('#draft').isVisible(), false);
    } finally {
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('the keyboard beyond the picture', { timeout: 2 * TIMEOUT }, () => {
  test('Tab and Shift+Tab move through the page; a click on the picture gives the keys back', async () => {
    const { context, page } = await openPage(site.browser, site.url, { query: { date: DATE, record: '1' } });
    try {
      await waitForWait(page);
      const focused = () => page.evaluate(() => document.activeElement.id);
      await page.keyboard.press('Tab');
      assert.equal(await focused(), 'session-script');
      assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');
      await page.keyboard.press('Shift+Tab');
      assert.equal(await focused(), 'keyboard');
      assert.equal(await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle), 'solid');
      await press(page, 'ArrowDown');
      assert.equal(await liveRegionLines(page).then((l) => l.at(-1)), 'WRITER (2 OF 6)');
      await page.keyboard.press('Tab');
      const box = await canvasBox(page);
      const point = pagePoint(box, 10, 190);
      await act(page, () => page.mouse.click(point.x, point.y));
      assert.equal(await focused(), 'keyboard');
      await press(page, 'ArrowDown');
      assert.equal((await saidLines(page)).at(-1), 'CODER (3 OF 6)');
    } finally {
      await context.close();
    }
  });
});
