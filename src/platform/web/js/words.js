// What the screen says, for those who cannot see it or have no keyboard: its words in the
// page's live region and the buttons of the keys it takes.
//
// Closure compiles the page's scripts (ADVANCED): it renames every property whose name its own
// list of the browser's names (from early 2022) lacks, and knows no global that is not on that
// list. So a name that the outside world reads or writes is written in quotes, obj['name'] and
// { 'name': value }: window.quorAppgen's members, the keys of an option object, a property of
// the browser newer than the compiler; the browser's globals are named through window
// (window.matchMedia). The page's tests run against the compiled file.
mergeInto(LibraryManager.library, {
  // The words in UTF-8, a paragraph a line; only the lines that changed are touched, so that a
  // screen reader announces what is new. The keys' names are separated by spaces.
  page_say_screen__deps: ['$QuorPage'],
  page_say_screen: function (words, keys) {
    const page = QuorPage;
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
      for (const button of page.keys.children) button.hidden = !taken.has(button.dataset['key']);
    }
  },
});
