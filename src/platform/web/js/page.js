// The page's document as the machine sees it (page_dom.h declares these to C++): its elements,
// the canvas the picture goes into and the text screen that takes its place in the text mode,
// window.quorAppgen for tests and measurements, the page's parameters, and the sleep that gives
// the browser its turn. The keyboard, the screen's words and the downloads have files of their
// own.
//
// Closure compiles the page's scripts (ADVANCED): it renames every property whose name its own
// list of the browser's names (from early 2022) lacks, and knows no global that is not on that
// list. So a name that the outside world reads or writes is written in quotes, obj['name'] and
// { 'name': value }: window.quorAppgen's members, the keys of an option object, a property of
// the browser newer than the compiler; the browser's globals are named through window
// (window.matchMedia). The page's tests run against the compiled file.
mergeInto(LibraryManager.library, {
  // What every script of the page shares: its elements and its state, filled by page_set_up.
  $QuorPage: {},

  page_set_up__deps: ['$QuorPage', '$quorSetUpKeyboard'],
  page_set_up: function (status, text, textSize, wantsLog, keyNames) {
    const canvas = document.getElementById('screen');
    if (!canvas) return 0;
    const page = QuorPage;
    Object.assign(page, {
      canvas: canvas,
      context: canvas.getContext('2d', { 'alpha': false }),
      // The program's 320x200 picture, put here as it is and drawn from here onto the canvas
      // at the size the canvas takes on the screen.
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
      told: document.getElementById('told'),
      help: document.getElementById('help'),
      kept: document.getElementById('kept'),
      // What the screen said after the application was saved: where to send it, kept under
      // the banner at the end.
      instructions: null,
      saved: false,
      // Where the page's scripts leave a text for the machine (a key's name, typed text) before
      // they call it.
      text: text,
      textSize: textSize,
      typingText: false,
      touch: false,
      wake: null,
      downloadUrl: null,
      log: wantsLog ? [] : null,
    });
    page.source.width = 320;
    page.source.height = 200;
    page.sourceContext = page.source.getContext('2d', { 'alpha': false });

    // Onto the canvas, whose pixels are the screen's own: sharp, the picture is enlarged by the
    // smallest whole factor that covers the canvas with nearest neighbour, then brought to the
    // canvas's size with linear filtering, so that every pixel of it is as large as every other
    // and its edges are soft over one screen pixel at most; nearest, it is stretched as it is,
    // some pixels a screen pixel larger than others. The very first picture is stretched, as
    // nearest does: the sharp way's first use sets up a second canvas the size of the screen and
    // costs the browser two first draws, which would hold the first frame up by several
    // milliseconds. It is drawn sharp as soon as that frame is over (page.finishSetUp), and the
    // next picture, a frame later, is drawn sharp in any case.
    page.drawn = false;
    page.draw = () => {
      const width = canvas.width, height = canvas.height;
      const context = page.context;
      const first = !page.drawn;
      page.drawn = true;
      if (page.sharp && !first && (width % 320 !== 0 || height % 200 !== 0)) {
        const enlarged = page.enlarged;
        const ew = 320 * Math.ceil(width / 320), eh = 200 * Math.ceil(height / 200);
        if (enlarged.width !== ew || enlarged.height !== eh) {
          enlarged.width = ew;
          enlarged.height = eh;
          page.enlargedContext = enlarged.getContext('2d', { 'alpha': false });
        }
        page.enlargedContext.imageSmoothingEnabled = false;
        page.enlargedContext.drawImage(page.source, 0, 0, ew, eh);
        context.imageSmoothingEnabled = true;
        context['imageSmoothingQuality'] = 'low';
        context.drawImage(enlarged, 0, 0, width, height);
      } else {
        context.imageSmoothingEnabled = false;
        context.drawImage(page.source, 0, 0, width, height);
      }
    };
    // The canvas keeps as many pixels as it covers on the screen, so that the browser shows
    // them as they are, and is drawn again whenever that changes. Until the browser has first
    // said how large it is (in the frame that shows the first picture), a picture put up is
    // drawn only then, at its size.
    new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const box = entry['devicePixelContentBoxSize'] && entry['devicePixelContentBoxSize'][0];
      const width = box ? box['inlineSize'] : Math.round(entry.contentRect.width * devicePixelRatio);
      const height = box ? box['blockSize'] : Math.round(entry.contentRect.height * devicePixelRatio);
      const same = width === canvas.width && height === canvas.height;
      if (width <= 0 || height <= 0 || (page.sized && same)) return;
      page.sized = true;
      canvas.width = width;
      canvas.height = height;
      page.draw();
    }).observe(canvas);

    // window.quorAppgen reads the machine's PageStatus straight from its memory, so keeping it
    // up to date costs the program nothing.
    const word = (i) => HEAPU32[(status >> 2) + i];
    const flag = (i) => HEAPU8[status + 16 + i] !== 0;
    const meanings = ['later', 'esc', 'enter-then-esc', 'nothing'];
    const view = {};
    Object.defineProperties(view, {
      'frames': { get: () => word(0), enumerable: true },
      'waits': { get: () => word(1), enumerable: true },
      'presents': { get: () => word(2), enumerable: true },
      'saves': { get: () => word(3), enumerable: true },
      'waiting': { get: () => flag(0), enumerable: true },
      'ended': { get: () => flag(1), enumerable: true },
      'typingText': { get: () => flag(2), enumerable: true },
      'unsavedAnswers': { get: () => flag(3), enumerable: true },
      'closeMeaning': { get: () => meanings[HEAPU8[status + 20]], enumerable: true },
      'textMode': { get: () => flag(5), enumerable: true },
      'log': { get: () => (page.log ? page.log.map((e) => e.slice()) : null), enumerable: true },
      // The program's picture as it put it up last, 320x200 RGBA, before it is enlarged.
      'picture': { get: () => page.sourceContext.getImageData(0, 0, 320, 200) },
    });
    Object.defineProperty(window, 'quorAppgen', { value: Object.freeze(view), enumerable: true });

    // Over the picture the driver draws the pointer itself; a right click is a button, not a
    // menu.
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());

    quorSetUpKeyboard(page, UTF8ToString(keyNames).split(' '));

    // A wait for input has no timer: besides the input events, a page that comes back into view
    // or gets the focus looks again whether anything is to be shown.
    const wake = () => { if (page.wake) page.wake(); };
    document.addEventListener('visibilitychange', wake);
    window.addEventListener('focus', wake);

    // Where the system's keyboard covers the bottom of the screen without the page being made
    // smaller for it, the page fits itself above it: the keys stay in sight, and the field.
    const viewport = window['visualViewport'];
    if (viewport) {
      const fit = () => {
        const covered = viewport['scale'] < 1.01 && viewport['height'] < window.innerHeight - 1;
        document.body.style.height = covered ? viewport['height'] + 'px' : '';
        document.body.style.transform =
          covered && viewport['offsetTop'] ? 'translateY(' + viewport['offsetTop'] + 'px)' : '';
      };
      viewport.addEventListener('resize', fit);
      viewport.addEventListener('scroll', fit);
    }

    // What waits until the frame that paints the first picture is over: the keys' buttons and
    // the focus for the keyboard's target, for which the browser would lay the page out there
    // and then. A key pressed sooner still reaches the program, through the document.
    page.pictureShown = false;
    page.finishSetUp = () => {
      if (page.pictureShown) return;
      page.pictureShown = true;
      if (page.sized) page.draw();
      page.makeKeyButtons();
      window.focus();
      // The offer of a kept session may have the focus by now.
      const active = document.activeElement;
      if (!active || active === document.body) page.focusKeyboard();
    };
    return 1;
  },

  page_first_picture_shown__deps: ['$QuorPage'],
  page_first_picture_shown: function () {
    return QuorPage.pictureShown ? 1 : 0;
  },

  // The text screen's colours as rules of the page's own style sheet, once, before the text
  // screen first shows (not sooner: a rule added restyles the whole page). A strict host refuses
  // style attributes, not rules added to a sheet it served.
  page_add_text_colours: function (colourRules) {
    const sheet = [...document.styleSheets].find((s) => {
      try { return s.cssRules; } catch (e) { return null; }
    });
    if (sheet) {
      for (const rule of UTF8ToString(colourRules).split('\n')) {
        if (rule) sheet.insertRule(rule, sheet.cssRules.length);
      }
    }
  },

  page_wants_log: function () {
    return new URLSearchParams(location.search).get('log') === '1' ? 1 : 0;
  },

  page_log_event__deps: ['$QuorPage'],
  page_log_event: function (kind) {
    if (QuorPage.log) QuorPage.log.push([UTF8ToString(kind), performance.now()]);
  },

  page_date_parameter: function (text, size) {
    stringToUTF8(new URLSearchParams(location.search).get('date') || '', text, size);
  },

  page_put_picture__deps: ['$QuorPage'],
  page_put_picture: function (rgba) {
    const page = QuorPage;
    // Memory does not grow, so a view made once stays on the machine's pixels.
    if (!page.image) {
      page.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4), 320, 200);
    }
    page.sourceContext.putImageData(page.image, 0, 0);
    if (page.sized) page.draw();
    if (!page.finishQueued) {
      page.finishQueued = true;
      // A frame's callbacks come just before it paints, and what they queue after it has; a
      // hidden page paints no frames.
      if (document.hidden) {
        setTimeout(page.finishSetUp, 0);
      } else {
        requestAnimationFrame(() => setTimeout(page.finishSetUp, 0));
      }
    }
  },

  page_canvas_box__deps: ['$QuorPage'],
  page_canvas_box: function (box) {
    const rect = QuorPage.canvas.getBoundingClientRect();
    HEAPF64[box >> 3] = rect.left;
    HEAPF64[(box >> 3) + 1] = rect.top;
    HEAPF64[(box >> 3) + 2] = rect.width;
    HEAPF64[(box >> 3) + 3] = rect.height;
  },

  page_show_text_screen__deps: ['$QuorPage'],
  page_show_text_screen: function (html) {
    const page = QuorPage;
    page.textScreen.innerHTML = UTF8ToString(html);
    page.textScreen.hidden = false;
    page.canvas.hidden = true;
    page.picture.hidden = true;
    document.documentElement.classList.add('ended');
    // The instructions went with the first key, as on the screen; the page keeps them.
    if (page.kept && page.instructions && page.kept.hidden) {
      const words = document.getElementById('kept-words');
      for (const text of page.instructions) {
        const line = document.createElement('p');
        line.textContent = text;
        words.appendChild(line);
      }
      page.kept.hidden = false;
    }
  },

  page_show_canvas__deps: ['$QuorPage'],
  page_show_canvas: function () {
    const page = QuorPage;
    document.documentElement.classList.remove('ended');
    if (page.kept) {
      page.kept.hidden = true;
      document.getElementById('kept-words')['replaceChildren']();
    }
    page.instructions = null;
    page.saved = false;
    page.textScreen.hidden = true;
    page.canvas.hidden = false;
    page.picture.hidden = false;
    // The first run's focus comes with its first picture (page.finishSetUp).
    if (page.pictureShown) page.focusKeyboard();
  },

  // Offers the way to start again, and returns once the applicant takes it.
  page_await_start_again__deps: ['$QuorPage'],
  page_await_start_again: function () {
    const page = QuorPage;
    return Asyncify.handleAsync(async () => {
      page.again.hidden = false;
      page.again.focus({ 'preventScroll': true });
      await new Promise((resolve) => page.again.addEventListener('click', resolve, { 'once': true }));
      page.again.hidden = true;
    });
  },

  // Until about the deadline of performance.now() (the browser's timers may end it a little
  // early or late), or, with wakeOnInput, until an input event calls page_wake_from_sleep, or
  // the page comes back into view or gets the focus. An infinite deadline sets no timer at all.
  // Nothing else in the program sleeps. The program goes on once the call that woke it (an
  // event handler in the program) has returned, never inside it.
  page_sleep_until__deps: ['$QuorPage'],
  page_sleep_until: function (deadline, wakeOnInput) {
    const page = QuorPage;
    return Asyncify.handleAsync(() => new Promise((resolve) => {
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
    }));
  },

  page_report_error: function (line) {
    console.error(UTF8ToString(line));
  },

  page_wake_from_sleep__deps: ['$QuorPage'],
  page_wake_from_sleep: function () {
    if (QuorPage.wake) QuorPage.wake();
  },
});
