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
    const handText = (s) => { stringToUTF8(s, page.text, page.textSize); };
    const pressKey = (name) => { handText(name); _web_press_named_key(); };
    const pressScreenKey = (name) => { handText(name); _web_press_screen_key(); };
    const typeText = (s) => { if (s) { handText(s); _web_type_text(); } };
    const pasteText = (s) => { if (s) { handText(s); _web_paste_text(); } };

    // A device that has only a touch screen gets a button for each key the screen takes, and no
    // keyboard offers. They take no focus, so the keyboard's target keeps it.
    const showKeys = () => { if (page.keys) page.keys.hidden = false; };
    page.touch = window.matchMedia('(pointer: coarse)').matches && !window.matchMedia('(any-pointer: fine)').matches;
    if (page.touch) showKeys();
    // After the touch, not at its start: the row takes room from the picture, and the touch
    // must land where it was aimed.
    document.addEventListener('touchend', () => { page.touch = true; showKeys(); },
                              { 'capture': true, 'passive': true });
    const keyboard = page.keyboard;
    document.addEventListener('keydown', (e) => {
      if (e.target !== keyboard && e.key !== 'Unidentified' && page.keys) page.keys.hidden = true;
    }, true);
    if (page.keys) {
      for (const name of keyNames) {
        const button = document.createElement('button');
        button.type = 'button';
        button.tabIndex = -1;
        button.dataset['key'] = name;
        button.textContent = name;
        button.hidden = true;
        button.addEventListener('pointerdown', (e) => e.preventDefault());
        button.addEventListener('mousedown', (e) => e.preventDefault());
        button.addEventListener('click', () => pressScreenKey(name));
        page.keys.appendChild(button);
      }
    }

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
        const kind = e['inputType'] || '';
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
                   : (e.dataTransfer ? e.dataTransfer.getData('text/plain') : ''));
        } else {
          return false;
        }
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
      keyboard.addEventListener('compositionend', (e) => { typeText(e.data); reset(); });
      keyboard.addEventListener('focus', reset);
    }
    // Ctrl+V, Shift+Insert, a menu's Paste: wherever the focus is, the text goes to the program.
    document.addEventListener('paste', (e) => {
      if (e.target === page.again || (e.target && e.target.closest && e.target.closest('a'))) return;
      e.preventDefault();
      pasteText(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
    }, true);

    const focusKeyboard = () => {
      if (keyboard && !page.typingText) keyboard.focus({ 'preventScroll': true });
    };
    page.focusKeyboard = () => { if (keyboard && !page.touch) keyboard.focus({ 'preventScroll': true }); };
    canvas.addEventListener('pointerdown', () => { if (!page.touch) focusKeyboard(); });
    canvas.addEventListener('touchend', () => {
      if (page.typingText && keyboard) keyboard.focus({ 'preventScroll': true });
    });
  },

  // With the keyboard's target in focus a character comes as the text it takes; the key itself
  // says only which key it was.
  page_keyboard_has_focus__deps: ['$QuorPage'],
  page_keyboard_has_focus: function () {
    const page = QuorPage;
    return page.keyboard && document.activeElement === page.keyboard ? 1 : 0;
  },

  // On a touch screen the system's keyboard is up only while an answer is edited: the keyboard's
  // target has the focus only then. Elsewhere it has it all the time.
  page_set_typing_text__deps: ['$QuorPage'],
  page_set_typing_text: function (typing) {
    const page = QuorPage;
    page.typingText = typing !== 0;
    const keyboard = page.keyboard;
    if (!keyboard || !page.touch) return;
    keyboard['inputMode'] = page.typingText ? 'text' : 'none';
    if (page.typingText) {
      keyboard.focus({ 'preventScroll': true });
    } else if (document.activeElement === keyboard) {
      keyboard.blur();
    }
  },
});
