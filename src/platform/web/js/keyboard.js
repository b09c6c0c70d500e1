// The keyboard on the page: the keyboard's target, which takes the text that the system types
// (composed from dead keys, compose sequences and input methods), pastes, the on-screen keys of
// a device without a keyboard, and the system's own on-screen keyboard while an answer is
// edited. The program's own keys come from keydown (page_events.cpp), which keeps them from the
// target.
//
// Closure compiles the page's scripts (ADVANCED): it renames every property whose name its own
// list of the browser's names (from early 2022) lacks, and knows no global that is not on that
// list. So a name that the outside world reads or writes is written in quotes, obj['name'] and
// { 'name': value }: window.quorAppgen's members, the keys of an option object, a property of
// the browser newer than the compiler; the browser's globals are named through window
// (window.matchMedia). The page's tests run against the compiled file.
mergeInto(LibraryManager.library, {
  // Called by page_set_up with the names of every key a screen can take.
  $quorSetUpKeyboard: function (page, keyNames) {
    const canvas = page.canvas;
    const keyboard = page.keyboard;
    const handText = (s) => { stringToUTF8(s, page.text, page.textSize); };
    const typeText = (s) => { if (s) { handText(s); _web_type_text(); } };
    const pasteText = (s) => { if (s) { handText(s); _web_paste_text(); } };

    // A word being composed (a phone's predictive keyboard, an input method) is the
    // applicant's answer as much as a typed one: it goes to the program exactly once, before
    // anything else acts, an on-screen key, a key of the page, the focus leaving or the page
    // being hidden, whichever comes first. `taken` is what of it has gone already, so that the
    // composition's own end adds only what came after.
    const composition = { on: false, text: '', taken: '' };
    page.composition = composition;
    const takeComposition = () => {
      if (!composition.on) return;
      const text = composition.text;
      if (text.startsWith(composition.taken)) typeText(text.slice(composition.taken.length));
      composition.taken = text;
    };
    page.takeComposition = takeComposition;

    const pressKey = (name) => { takeComposition(); handText(name); _web_press_named_key(); };
    const pressScreenKey = (name) => { takeComposition(); handText(name); _web_press_screen_key(); };

    // A device that has only a touch screen gets a button for each key the screen takes, and no
    // keyboard offers. They take no focus, so the keyboard's target keeps it.
    const showKeys = () => {
      if (page.keys) page.keys.hidden = false;
      if (page.help && page.help.dataset['touch']) page.help.textContent = page.help.dataset['touch'];
    };
    page.touch = window.matchMedia('(pointer: coarse)').matches && !window.matchMedia('(any-pointer: fine)').matches;
    if (page.touch) showKeys();
    // After the touch, not at its start: the row takes room from the picture, and the touch
    // must land where it was aimed.
    document.addEventListener('touchend', () => { page.touch = true; showKeys(); },
                              { 'capture': true, 'passive': true });
    // The key last pressed on the keyboard's target: a delete it did not ask for is no
    // Backspace (some input methods send one of their own right after a composition ends).
    let lastKey = '';
    // A typed character that never came as text (WebKit stops giving text to a target that
    // kept its focus through the question before leaving), and a Shift+Insert that brought no
    // paste (WebKit has no such key): the key's own text is taken as it is let go.
    let untyped = '';
    let unpasted = false;
    const plain = (e) => !e.ctrlKey && !e.metaKey && (!e.altKey || e['getModifierState']('AltGraph'));
    document.addEventListener('keydown', (e) => {
      if (e.target === keyboard) lastKey = e.key;
      untyped = e.target === keyboard && !e['isComposing'] && e.keyCode !== 229 && [...e.key].length === 1 &&
                plain(e) ? e.key : '';
      unpasted = e.key === 'Insert' && e.shiftKey && !e.ctrlKey;
      if (e.target !== keyboard && e.key !== 'Unidentified' && page.keys) page.keys.hidden = true;
      // A key of the page's own (not one the input method composes with) comes after the word.
      if (!e['isComposing'] && e.keyCode !== 229) takeComposition();
    }, true);
    document.addEventListener('keyup', (e) => {
      if (untyped && e.key === untyped && document.activeElement === keyboard) typeText(untyped);
      const clipboard = window.navigator['clipboard'];
      if (unpasted && e.key === 'Insert' && clipboard && clipboard['readText']) {
        clipboard['readText']().then(pasteText, () => {});
      }
      untyped = '';
      unpasted = false;
    }, true);
    // Short labels keep the editor's nine keys on two rows of the narrowest phone; the names
    // stay theirs for those who cannot see them.
    const labels = { 'Up': '\u2191', 'Down': '\u2193', 'Left': '\u2190', 'Right': '\u2192',
                     'Backspace': '\u232B' };
    // Made once the first picture is on the screen (page.finishSetUp), not before it: nobody
    // can press them sooner, and the picture is what the applicant waits for.
    page.makeKeyButtons = () => {
      if (!page.keys) return;
      for (const name of keyNames) {
        const button = document.createElement('button');
        button.type = 'button';
        button.tabIndex = -1;
        button.dataset['key'] = name;
        button.textContent = labels[name] || name;
        if (labels[name]) button.setAttribute('aria-label', name);
        button.hidden = !page.keysTaken || !page.keysTaken.has(name);
        button.addEventListener('pointerdown', (e) => e.preventDefault());
        button.addEventListener('mousedown', (e) => e.preventDefault());
        button.addEventListener('click', () => pressScreenKey(name));
        page.keys.appendChild(button);
      }
    };

    // Whatever the target takes goes on to the program and the target stays as it was: a blank
    // for the phone keyboard's backspace. The blank is kept selected rather than a caret put
    // after it: a caret blinks, invisible or not, and its blinking keeps the browser drawing
    // dozens of times a second while the program waits. What is typed replaces the selection
    // just as well.
    if (keyboard) {
      const reset = () => {
        if (keyboard.textContent !== '\u00A0') keyboard.textContent = '\u00A0';
        if (document.activeElement === keyboard) {
          window.getSelection().setBaseAndExtent(keyboard.firstChild, 0, keyboard.firstChild, 1);
        }
      };
      reset();
      const take = (e) => {
        untyped = '';
        const kind = e['inputType'] || '';
        if (kind.startsWith('insertFrom')) {
          pasteText(e.dataTransfer ? e.dataTransfer.getData('text/plain') : e.data);
        } else if (kind === 'deleteContentBackward' || kind === 'deleteWordBackward' ||
                   kind === 'deleteSoftLineBackward' || kind === 'deleteHardLineBackward') {
          if (lastKey === 'Backspace' || lastKey === 'Unidentified') pressKey('Backspace');
        } else if (kind.startsWith('delete')) {
          pressKey('Delete');
        } else if (kind === 'insertLineBreak' || kind === 'insertParagraph') {
          pressKey('Enter');
        } else if (kind === 'insertText' || kind === 'insertReplacementText') {
          takeComposition();
          typeText(e.data !== null && e.data !== undefined ? e.data
                   : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : ''));
        } else {
          return false;
        }
        lastKey = '';
        return true;
      };
      keyboard.addEventListener('beforeinput', (e) => {
        if (e['isComposing'] || (e['inputType'] || '').includes('Composition') || !e.cancelable) return;
        if (take(e)) e.preventDefault();
      });
      // What could not be kept from the target: taken once it is there, then wiped.
      keyboard.addEventListener('input', (e) => {
        if (e['isComposing'] || (e['inputType'] || '').includes('Composition')) return;
        take(e);
        reset();
      });
      // The word shows where the answer's cursor stands as it grows (page.css).
      keyboard.addEventListener('compositionstart', () => {
        untyped = '';
        Object.assign(composition, { on: true, text: '', taken: '' });
        keyboard.classList.add('composing');
      });
      keyboard.addEventListener('compositionupdate', (e) => { composition.text = e.data || ''; });
      keyboard.addEventListener('compositionend', (e) => {
        composition.text = e.data || '';
        takeComposition();
        composition.on = false;
        keyboard.classList.remove('composing');
        reset();
      });
      keyboard.addEventListener('focus', reset);
      keyboard.addEventListener('blur', takeComposition);
      // Back from a question of the browser's own, the target is seated afresh, so that an
      // engine that lost track of it while the question stood gives it text again.
      window.addEventListener('focus', () => {
        if (document.activeElement === keyboard && !page.touch) {
          keyboard.blur();
          keyboard.focus({ 'preventScroll': true });
        }
      });
    }
    // The page hidden (another app, a phone that puts the tab away) may never come back.
    document.addEventListener('visibilitychange', () => { if (document.hidden) takeComposition(); });
    window.addEventListener('pagehide', takeComposition);
    // Ctrl+V, Shift+Insert, a menu's Paste: wherever the focus is, the text goes to the program.
    document.addEventListener('paste', (e) => {
      unpasted = false;
      if (e.target === page.again || (e.target && e.target.closest && e.target.closest('a, button'))) return;
      e.preventDefault();
      takeComposition();
      pasteText(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
    }, true);

    page.focusKeyboard = () => { if (keyboard && !page.touch) keyboard.focus({ 'preventScroll': true }); };
    // A click or a tap on the picture gives the program the keys again, wherever the focus was.
    canvas.addEventListener('pointerdown', () => {
      if (keyboard && (!page.touch || page.typingText)) keyboard.focus({ 'preventScroll': true });
    });
    canvas.addEventListener('touchend', () => {
      if (page.typingText && keyboard) keyboard.focus({ 'preventScroll': true });
    });
  },

  page_control_has_focus: function () {
    const active = document.activeElement;
    return active && active.closest && active.closest('a, button, input, select, textarea') ? 1 : 0;
  },

  // With the keyboard's target in focus a character comes as the text it takes; the key itself
  // says only which key it was.
  page_keyboard_has_focus__deps: ['$QuorPage'],
  page_keyboard_has_focus: function () {
    const page = QuorPage;
    return page.keyboard && document.activeElement === page.keyboard ? 1 : 0;
  },

  // On a touch screen the system's keyboard is up only while an answer is edited, the one its
  // characters need: the keyboard's target has the focus only then. Elsewhere it has it all
  // the time. The cursor's place, in Screen pixels, is where a word being composed shows.
  page_set_typing_text__deps: ['$QuorPage'],
  page_set_typing_text: function (modeText, cursorX, cursorY) {
    const page = QuorPage;
    const mode = UTF8ToString(modeText);
    const keyboard = page.keyboard;
    if (!keyboard) return;
    keyboard.style.setProperty('--x', String(cursorX));
    keyboard.style.setProperty('--y', String(cursorY));
    const typing = mode !== '';
    const opened = typing && !page.typingText;
    page.typingText = typing;
    // A word still being composed when the editor closes by itself was not meant for what
    // follows.
    if (!typing) page.composition.taken = page.composition.text;
    if (!page.touch) return;
    keyboard['inputMode'] = typing ? mode : 'none';
    if (opened) {
      keyboard.focus({ 'preventScroll': true });
    } else if (!typing && document.activeElement === keyboard) {
      keyboard.blur();
    }
  },
});
