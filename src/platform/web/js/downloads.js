// Files on the page are downloads: a saved application, and the session's script when the page
// records (?record=1).
//
// Closure compiles the page's scripts (ADVANCED): it renames every property whose name its own
// list of the browser's names (from early 2022) lacks, and knows no global that is not on that
// list. So a name that the outside world reads or writes is written in quotes, obj['name'] and
// { 'name': value }: window.quorAppgen's members, the keys of an option object, a property of
// the browser newer than the compiler; the browser's globals are named through window
// (window.matchMedia). The page's tests run against the compiled file.
mergeInto(LibraryManager.library, {
  // Starts the browser's download of the bytes under that name and keeps a link to download
  // them again; 0 when the browser refused.
  page_offer_download__deps: ['$QuorPage'],
  page_offer_download: function (nameText, bytes, count) {
    const page = QuorPage;
    const name = UTF8ToString(nameText);
    try {
      const blob = new Blob([HEAPU8.slice(bytes, bytes + count)], { 'type': 'application/octet-stream' });
      const url = URL.createObjectURL(blob);
      const start = document.createElement('a');
      start.href = url;
      start.download = name;
      start.hidden = true;
      document.body.appendChild(start);
      start.click();
      start.remove();
      page.saved = true;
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
  },

  // Whether ?record=1 asks for the session as a script: the page then shows its link, which
  // takes the script as it stands when it is clicked, the open last line too.
  page_wants_recording: function () {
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
        url = URL.createObjectURL(new Blob([UTF8ToString(_web_session_script())], { 'type': 'text/plain' }));
        link.href = url;
      });
    }
    return 1;
  },
});
