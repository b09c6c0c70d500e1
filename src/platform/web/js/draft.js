// The answers kept in the browser as they are given, as the session's script, so that a
// reload, or a phone that puts the tab away, loses nothing: after it the page offers to go on
// with them or start afresh. Only this browser on this device has them, and only until the
// file is saved.
//
// Closure compiles the page's scripts (ADVANCED): the browser's globals are named through
// window, and the keys of an option object are written in quotes (see keyboard.js).
mergeInto(LibraryManager.library, {
  page_find_draft__deps: ['$QuorPage'],
  page_find_draft: function () {
    const quorDraftKey = 'quor-appgen-draft';
    let kept = null;
    try {
      kept = window.localStorage.getItem(quorDraftKey);
    } catch (e) {}
    QuorPage.draft = kept;
    return kept && document.getElementById('draft') ? 1 : 0;
  },

  page_offer_draft__deps: ['$QuorPage'],
  page_offer_draft: function () {
    const page = QuorPage;
    const quorDraftKey = 'quor-appgen-draft';
    return Asyncify.handleAsync(async () => {
      const kept = page.draft;
      const offer = document.getElementById('draft');
      if (!kept || !offer) return 0;
      offer.hidden = false;
      const goOn = document.getElementById('draft-go-on');
      goOn.focus();
      const chosen = await new Promise((resolve) => {
        goOn.addEventListener('click', () => resolve(true), { 'once': true });
        document.getElementById('draft-afresh').addEventListener('click', () => resolve(false), { 'once': true });
      });
      offer.hidden = true;
      // The keys go back to the program, as they were before the question.
      if (page.focusKeyboard) page.focusKeyboard();
      if (!chosen) {
        page.draft = null;
        try {
          window.localStorage.removeItem(quorDraftKey);
        } catch (e) {}
        return 0;
      }
      return lengthBytesUTF8(kept) + 1;
    });
  },

  page_draft_text__deps: ['$QuorPage'],
  page_draft_text: function (text, size) {
    stringToUTF8(QuorPage.draft || '', text, size);
    QuorPage.draft = null;
  },

  page_keep_draft: function (scriptText) {
    const quorDraftKey = 'quor-appgen-draft';
    const script = UTF8ToString(scriptText);
    try {
      if (script) {
        window.localStorage.setItem(quorDraftKey, script);
      } else {
        window.localStorage.removeItem(quorDraftKey);
      }
    } catch (e) {
      // A browser that keeps nothing (storage off, full, private) loses the draft, not the page.
      return;
    }
    const note = document.getElementById('draft-note');
    if (note) note.hidden = !script;
  },
});
