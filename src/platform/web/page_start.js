// Before the program: what the page says when it cannot run it, or when it stopped. Opened from
// a file, the site's page cannot fetch its program, which only a web host gives it (the page in
// one file can: it has no note for this). Browsers report that failed fetch in no way a page can
// see, so the note stands from the start and goes once the program runs. A program that stops
// after it ran (a run-time error, memory that ran out) says so instead.
//
// The script is compiled with the page's others (Closure, js/page.js says how): what emscripten
// reads from Module is named in quotes.
var quorProgramRan = false;
Module['onAbort'] = function () {
  var fromFile = document.getElementById('from-file');
  var shown = quorProgramRan ? document.getElementById('stopped')
    : location.protocol === 'file:' && fromFile ? fromFile : document.getElementById('cannot-run');
  if (shown) shown.hidden = false;
};
Module['onRuntimeInitialized'] = function () {
  quorProgramRan = true;
  var fromFile = document.getElementById('from-file');
  if (fromFile) fromFile.hidden = true;
};
if (location.protocol === 'file:' && document.getElementById('from-file')) {
  document.getElementById('from-file').hidden = false;
}
if (typeof WebAssembly !== 'object') Module['onAbort']();
// main returns to the runtime the first time the program sleeps, its stack unwound (ASYNCIFY),
// and the runtime ends main there with a throw, which the runtime itself then catches. The
// program never ends, so nothing needs that throw, and it would cost the first picture a
// couple of milliseconds where the browser's developer tools are attached.
Module['quit'] = function () {};
