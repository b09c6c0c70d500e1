// Before the program: what the page says when it cannot run it. Opened from a file, the site's
// page cannot fetch its program, which only a web host gives it; the page in one file can.
Module.onAbort = function () {
  var fromFile = document.getElementById('from-file');
  var shown = location.protocol === 'file:' && fromFile ? fromFile : document.getElementById('cannot-run');
  if (shown) shown.hidden = false;
};
if (typeof WebAssembly !== 'object') Module.onAbort();
