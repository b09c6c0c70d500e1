#include "platform/web/page_dom.h"

#include <emscripten.h>

#include <cstddef>

namespace web {

namespace {

// Where the page's scripts leave a text for the machine (a key's name, typed text) before
// they call it.
char PageText[4096];

static_assert(offsetof(PageStatus, waiting) == 16 && offsetof(PageStatus, textMode) == 21,
              "window.quorAppgen reads these offsets");

// clang-format off
EM_JS(int, SetUpPageScript, (const void* status, char* text, int textSize, int wantsLog,
                             const char* keyNames, const char* colourRules), {
  const canvas = document.getElementById('screen');
  if (!canvas) return 0;
  const page = {
    canvas: canvas,
    context: canvas.getContext('2d', { alpha: false }),
    // The program's 320x200 picture, put here as it is and drawn from here onto the canvas at
    // the size the canvas takes on the screen.
    source: document.createElement('canvas'),
    // The picture enlarged by a whole factor, for the sharp scaling.
    enlarged: document.createElement('canvas'),
    sharp: new URLSearchParams(location.search).get('scaling') !== 'nearest',
    image: null,
    picture: document.getElementById('picture') || canvas,
    textScreen: document.getElementById('text-screen'),
    again: document.getElementById('start-again'),
    download: document.getElementById('download-again'),
    keys: document.getElementById('screen-keys'),
    keyboard: document.getElementById('keyboard'),
    said: document.getElementById('said'),
    typingText: false,
    touch: false,
    wake: null,
    downloadUrl: null,
    log: wantsLog ? [] : null,
  };
  Module.quorPage = page;
  page.source.width = 320;
  page.source.height = 200;
  page.sourceContext = page.source.getContext('2d', { alpha: false });

  // Onto the canvas, whose pixels are the screen's own: sharp, the picture is enlarged by the
  // smallest whole factor that covers the canvas with nearest neighbour, then brought to the
  // canvas's size with linear filtering, so that every pixel of it is as large as every other
  // and its edges are soft over one screen pixel at most; nearest, it is stretched as it is,
  // some pixels a screen pixel larger than others.
  page.draw = () => {
    const width = canvas.width, height = canvas.height;
    const context = page.context;
    if (page.sharp && (width % 320 !== 0 || height % 200 !== 0)) {
      const enlarged = page.enlarged;
      const ew = 320 * Math.ceil(width / 320), eh = 200 * Math.ceil(height / 200);
      if (enlarged.width !== ew || enlarged.height !== eh) {
        enlarged.width = ew;
        enlarged.height = eh;
        page.enlargedContext = enlarged.getContext('2d', { alpha: false });
      }
      page.enlargedContext.imageSmoothingEnabled = false;
      page.enlargedContext.drawImage(page.source, 0, 0, ew, eh);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'low';
      context.drawImage(enlarged, 0, 0, width, height);
    } else {
      context.imageSmoothingEnabled = false;
      context.drawImage(page.source, 0, 0, width, height);
    }
  };
  // The canvas keeps as many pixels as it covers on the screen, so that the browser shows them
  // as they are, and is drawn again whenever that changes.
  new ResizeObserver((entries) => {
    const entry = entries[entries.length - 1];
    const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    const width = box ? box.inlineSize : Math.round(entry.contentRect.width * devicePixelRatio);
    const height = box ? box.blockSize : Math.round(entry.contentRect.height * devicePixelRatio);
    if (width <= 0 || height <= 0 || (width === canvas.width && height === canvas.height)) return;
    canvas.width = width;
    canvas.height = height;
    page.draw();
  }).observe(canvas);

  const word = (i) => HEAPU32[(status >> 2) + i];
  const flag = (i) => HEAPU8[status + 16 + i] !== 0;
  const meanings = ['later', 'esc', 'enter-then-esc', 'nothing'];
  const view = {};
  Object.defineProperties(view, {
    frames: { get: () => word(0), enumerable: true },
    waits: { get: () => word(1), enumerable: true },
    presents: { get: () => word(2), enumerable: true },
    saves: { get: () => word(3), enumerable: true },
    waiting: { get: () => flag(0), enumerable: true },
    ended: { get: () => flag(1), enumerable: true },
    typingText: { get: () => flag(2), enumerable: true },
    unsavedAnswers: { get: () => flag(3), enumerable: true },
    closeMeaning: { get: () => meanings[HEAPU8[status + 20]], enumerable: true },
    textMode: { get: () => flag(5), enumerable: true },
    log: { get: () => (page.log ? page.log.map((e) => e.slice()) : null), enumerable: true },
    // The program's picture as it put it up last, 320x200 RGBA, before it is enlarged.
    picture: { get: () => page.sourceContext.getImageData(0, 0, 320, 200) },
  });
  Object.defineProperty(window, 'quorAppgen', { value: Object.freeze(view), enumerable: true });

  // The text screen's colours as rules of the page's own style sheet: a strict host refuses
  // style attributes, not rules added to a sheet it served.
  const sheet = [...document.styleSheets].find((s) => { try { return s.cssRules; } catch (e) { return null; } });
  if (sheet) {
    for (const rule of UTF8ToString(colourRules).split('\n')) {
      if (rule) sheet.insertRule(rule, sheet.cssRules.length);
    }
  }

  const handText = (s) => { stringToUTF8(s, text, textSize); };
  const pressKey = (name) => { handText(name); _web_press_named_key(); };
  const pressScreenKey = (name) => { handText(name); _web_press_screen_key(); };
  const typeText = (s) => { if (s) { handText(s); _web_type_text(); } };
  const pasteText = (s) => { if (s) { handText(s); _web_paste_text(); } };

  // Over the picture the driver draws the pointer itself; a right click is a button, not a menu.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // A device that has only a touch screen gets a button for each key the screen takes, and no
  // keyboard offers. They take no focus, so the keyboard's target keeps it.
  const showKeys = () => { if (page.keys) page.keys.hidden = false; };
  page.touch = matchMedia('(pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
  if (page.touch) showKeys();
  // After the touch, not at its start: the row takes room from the picture, and the touch
  // must land where it was aimed.
  document.addEventListener('touchend', () => { page.touch = true; showKeys(); },
                            { capture: true, passive: true });
  const keyboard = page.keyboard;
  document.addEventListener('keydown', (e) => {
    if (e.target !== keyboard && e.key !== 'Unidentified' && page.keys) page.keys.hidden = true;
  }, true);
  if (page.keys) {
    for (const name of UTF8ToString(keyNames).split(' ')) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.dataset.key = name;
      button.textContent = name;
      button.hidden = true;
      button.addEventListener('pointerdown', (e) => e.preventDefault());
      button.addEventListener('mousedown', (e) => e.preventDefault());
      button.addEventListener('click', () => pressScreenKey(name));
      page.keys.appendChild(button);
    }
  }

  // The keyboard's target: typed characters come from the text it would take, composed by the
  // system from dead keys, compose sequences and input methods; the program's own keys come
  // from keydown (page_events.cpp), which keeps them from it. Whatever it takes goes on to the
  // program and the target stays as it was: a blank for the phone keyboard's backspace. The
  // blank is kept selected rather than a caret put after it: a caret blinks, invisible or not,
  // and its blinking keeps the browser drawing dozens of times a second while the program
  // waits. What is typed replaces the selection just as well.
  if (keyboard) {
    const reset = () => {
      if (keyboard.textContent !== '\u00A0') keyboard.textContent = '\u00A0';
      if (document.activeElement === keyboard) {
        getSelection().setBaseAndExtent(keyboard.firstChild, 0, keyboard.firstChild, 1);
      }
    };
    reset();
    const take = (e) => {
      const kind = e.inputType || "";
      if (kind.startsWith('insertFrom')) {
        pasteText(e.dataTransfer ? e.dataTransfer.getData('text/plain') : e.data);
      } else if (kind === 'deleteContentBackward' || kind === 'deleteWordBackward' ||
                 kind === 'deleteSoftLineBackward' || kind === 'deleteHardLineBackward') {
        pressKey('Backspace');
      } else if (kind.startsWith('delete')) {
        pressKey('Delete');
      } else if (kind === 'insertLineBreak' || kind === 'insertParagraph') {
        pressKey('Enter');
      } else if (kind === 'insertText' || kind === 'insertReplacementText') {
        typeText(e.data !== null && e.data !== undefined ? e.data
                 : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : ""));
      } else {
        return false;
      }
      return true;
    };
    keyboard.addEventListener('beforeinput', (e) => {
      if (e.isComposing || (e.inputType || "").includes('Composition') || !e.cancelable) return;
      if (take(e)) e.preventDefault();
    });
    // What could not be kept from the target: taken once it is there, then wiped.
    keyboard.addEventListener('input', (e) => {
      if (e.isComposing || (e.inputType || "").includes('Composition')) return;
      take(e);
      reset();
    });
    keyboard.addEventListener('compositionend', (e) => { typeText(e.data); reset(); });
    keyboard.addEventListener('focus', reset);
  }
  // Ctrl+V, Shift+Insert, a menu's Paste: wherever the focus is, the text goes to the program.
  document.addEventListener('paste', (e) => {
    if (e.target === page.again || (e.target && e.target.closest && e.target.closest('a'))) return;
    e.preventDefault();
    pasteText(e.clipboardData ? e.clipboardData.getData('text/plain') : "");
  }, true);

  const focusKeyboard = () => { if (keyboard && !page.typingText) keyboard.focus({ preventScroll: true }); };
  page.focusKeyboard = () => { if (keyboard && !page.touch) keyboard.focus({ preventScroll: true }); };
  canvas.addEventListener('pointerdown', () => { if (!page.touch) focusKeyboard(); });
  canvas.addEventListener('touchend', () => {
    if (page.typingText && keyboard) keyboard.focus({ preventScroll: true });
  });

  // A wait for input has no timer: besides the input events, a page that comes back into view or
  // gets the focus looks again whether anything is to be shown.
  const wake = () => { if (page.wake) page.wake(); };
  document.addEventListener('visibilitychange', wake);
  window.addEventListener('focus', wake);

  window.focus();
  page.focusKeyboard();
  return 1;
});

EM_JS(int, PageWantsLogScript, (), {
  return new URLSearchParams(location.search).get('log') === '1' ? 1 : 0;
});

EM_JS(void, LogPageEventScript, (const char* kind), {
  const page = Module.quorPage;
  if (page && page.log) page.log.push([UTF8ToString(kind), performance.now()]);
});

EM_JS(void, DateParameterScript, (char* text, int size), {
  stringToUTF8(new URLSearchParams(location.search).get('date') || "", text, size);
});

// The link takes the script as it stands when it is clicked, the open last line too.
EM_JS(int, PageWantsRecordingScript, (), {
  if (new URLSearchParams(location.search).get('record') !== '1') return 0;
  const link = document.getElementById('session-script');
  if (link) {
    let url = null;
    link.download = 'quor-appgen-session.script';
    link.href = '#';
    // Its line takes room only on a page that records.
    link.parentElement.hidden = false;
    link.addEventListener('click', () => {
      if (url) URL.revokeObjectURL(url);
      url = URL.createObjectURL(new Blob([UTF8ToString(_web_session_script())], { type: 'text/plain' }));
      link.href = url;
    });
  }
  return 1;
});

EM_JS(void, PutPictureScript, (const void* rgba), {
  const page = Module.quorPage;
  // Memory does not grow, so a view made once stays on the machine's pixels.
  if (!page.image) page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4), 320, 200);
  page.sourceContext.putImageData(page.image, 0, 0);
  page.draw();
});

EM_JS(void, CanvasBoxScript, (double* box), {
  const rect = Module.quorPage.canvas.getBoundingClientRect();
  HEAPF64[box >> 3] = rect.left;
  HEAPF64[(box >> 3) + 1] = rect.top;
  HEAPF64[(box >> 3) + 2] = rect.width;
  HEAPF64[(box >> 3) + 3] = rect.height;
});

EM_JS(void, ShowTextScreenScript, (const char* html), {
  const page = Module.quorPage;
  page.textScreen.innerHTML = UTF8ToString(html);
  page.textScreen.hidden = false;
  page.canvas.hidden = true;
  page.picture.hidden = true;
});

EM_JS(void, ShowCanvasScript, (), {
  const page = Module.quorPage;
  page.textScreen.hidden = true;
  page.canvas.hidden = false;
  page.picture.hidden = false;
  page.focusKeyboard();
});

// The screen's words into the live region, a paragraph a line; only the lines that changed are
// touched, so that a screen reader announces what is new. The keys' buttons follow the screen.
EM_JS(void, SayScreenScript, (const char* words, const char* keys), {
  const page = Module.quorPage;
  if (page.said) {
    const lines = UTF8ToString(words).split('\n');
    const shown = page.said.children;
    for (let i = 0; i < lines.length; ++i) {
      if (i < shown.length) {
        if (shown[i].textContent !== lines[i]) shown[i].textContent = lines[i];
      } else {
        const line = document.createElement('p');
        line.textContent = lines[i];
        page.said.appendChild(line);
      }
    }
    while (shown.length > lines.length) page.said.lastChild.remove();
  }
  if (page.keys) {
    const taken = new Set(UTF8ToString(keys).split(' '));
    for (const button of page.keys.children) button.hidden = !taken.has(button.dataset.key);
  }
});

EM_ASYNC_JS(void, AwaitStartAgainScript, (), {
  const page = Module.quorPage;
  page.again.hidden = false;
  page.again.focus({ preventScroll: true });
  await new Promise((resolve) => page.again.addEventListener('click', resolve, { once: true }));
  page.again.hidden = true;
});

EM_JS(int, OfferDownloadScript, (const char* nameText, const uint8_t* bytes, int count), {
  const page = Module.quorPage;
  const name = UTF8ToString(nameText);
  try {
    const blob = new Blob([HEAPU8.slice(bytes, bytes + count)], { type: 'application/octet-stream' });
    const url = URL.createObjectURL(blob);
    const start = document.createElement('a');
    start.href = url;
    start.download = name;
    start.hidden = true;
    document.body.appendChild(start);
    start.click();
    start.remove();
    if (page.downloadUrl) URL.revokeObjectURL(page.downloadUrl);
    page.downloadUrl = url;
    if (page.download) {
      page.download.href = url;
      page.download.download = name;
      page.download.textContent = 'Download ' + name + ' again';
      page.download.hidden = false;
    }
    return 1;
  } catch (e) {
    console.error(e);
    return 0;
  }
});

// On a touch screen the system's keyboard is up only while an answer is edited: the keyboard's
// target has the focus only then. Elsewhere it has it all the time.
EM_JS(void, SetTypingTextScript, (int typing), {
  const page = Module.quorPage;
  page.typingText = typing !== 0;
  const keyboard = page.keyboard;
  if (!keyboard || !page.touch) return;
  keyboard.inputMode = page.typingText ? 'text' : 'none';
  if (page.typingText) {
    keyboard.focus({ preventScroll: true });
  } else if (document.activeElement === keyboard) {
    keyboard.blur();
  }
});

EM_ASYNC_JS(void, SleepUntilScript, (double deadline, int wakeOnInput), {
  const page = Module.quorPage;
  await new Promise((resolve) => {
    let timer = 0;
    const finish = () => {
      clearTimeout(timer);
      page.wake = null;
      resolve();
    };
    if (deadline !== Infinity) {
      timer = setTimeout(finish, Math.max(0, Math.ceil(deadline - performance.now())));
    }
    page.wake = wakeOnInput ? finish : null;
  });
});

EM_JS(void, WakeFromSleepScript, (), {
  const page = Module.quorPage;
  if (page && page.wake) page.wake();
});
// clang-format on

}  // namespace

bool SetUpPage(const PageStatus* status, bool wantsLog, const char* keyNames,
               const char* colourRules) {
  return SetUpPageScript(status, PageText, sizeof PageText, wantsLog ? 1 : 0, keyNames,
                         colourRules) != 0;
}

void SayScreen(const char* words, const char* keys) {
  SayScreenScript(words, keys);
}

bool PageWantsLog() {
  return PageWantsLogScript() != 0;
}

void LogPageEvent(const char* kind) {
  LogPageEventScript(kind);
}

void DateParameter(char* text, int size) {
  DateParameterScript(text, size);
}

bool PageWantsRecording() {
  return PageWantsRecordingScript() != 0;
}

void PutPicture(const uint32_t* rgba) {
  PutPictureScript(rgba);
}

void CanvasBox(double& left, double& top, double& width, double& height) {
  double box[4] = {};
  CanvasBoxScript(box);
  left = box[0];
  top = box[1];
  width = box[2];
  height = box[3];
}

void ShowTextScreen(const char* html) {
  ShowTextScreenScript(html);
}

void ShowCanvas() {
  ShowCanvasScript();
}

void AwaitStartAgain() {
  AwaitStartAgainScript();
}

bool OfferDownload(const char* name, const uint8_t* bytes, std::size_t count) {
  return OfferDownloadScript(name, bytes, static_cast<int>(count)) != 0;
}

void SetTypingText(bool typing) {
  SetTypingTextScript(typing ? 1 : 0);
}

void SleepUntil(double deadline, bool wakeOnInput) {
  SleepUntilScript(deadline, wakeOnInput ? 1 : 0);
}

void WakeFromSleep() {
  WakeFromSleepScript();
}

const char* PageScriptText() {
  return PageText;
}

}  // namespace web
