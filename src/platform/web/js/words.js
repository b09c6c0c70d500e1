// What the screen says, for those who cannot see it or have no keyboard: its words as they
// stand (the keyboard's target's description), what is new said once in the page's live
// region, and the buttons of the keys the screen takes.
//
// Closure compiles the page's scripts (ADVANCED): it renames every property whose name its own
// list of the browser's names (from early 2022) lacks, and knows no global that is not on that
// list. So a name that the outside world reads or writes is written in quotes, obj['name'] and
// { 'name': value }: window.quorAppgen's members, the keys of an option object, a property of
// the browser newer than the compiler; the browser's globals are named through window
// (window.matchMedia). The page's tests run against the compiled file.
mergeInto(LibraryManager.library, {
  // The words in UTF-8, a paragraph a line; the keys' names separated by spaces; the remark on
  // the key just taken, or an empty text. The live region says the remark alone when there is
  // one, and otherwise the lines that changed, so that a screen reader hears what is new and
  // not the whole screen again.
  page_say_screen__deps: ['$QuorPage'],
  page_say_screen: function (words, keys, remarkText) {
    const page = QuorPage;
    const news = [];
    if (page.said) {
      const lines = UTF8ToString(words).split('\n');
      const shown = page.said.children;
      for (let i = 0; i < lines.length; ++i) {
        if (i < shown.length && shown[i].textContent === lines[i]) continue;
        news.push(lines[i]);
        if (i < shown.length) {
          shown[i].textContent = lines[i];
        } else {
          const line = document.createElement('p');
          line.textContent = lines[i];
          page.said.appendChild(line);
        }
      }
      while (shown.length > lines.length) page.said.lastChild.remove();
    }
    // The first screen after a save is where to send the file.
    if (page.saved && !page.instructions) page.instructions = UTF8ToString(words).split('\n');
    const remark = UTF8ToString(remarkText);
    const told = remark ? [remark] : news.filter((line) => line);
    if (page.told && told.length) {
      // New paragraphs each time, so that the same letter typed twice is said twice.
      page.told['replaceChildren'](...told.map((text) => {
        const line = document.createElement('p');
        line.textContent = text;
        return line;
      }));
    }
    page.keysTaken = new Set(UTF8ToString(keys).split(' '));
    if (page.keys) {
      for (const button of page.keys.children) button.hidden = !page.keysTaken.has(button.dataset['key']);
    }
  },
});
