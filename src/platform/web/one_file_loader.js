// The page in one file carries its WebAssembly inside, gzipped and written in base64, which
// gzips far better than base64 of the plain WebAssembly does. The browser inflates it here and
// hands it to the program's script, which then fetches nothing. The page's script is the site's
// own, so the one file runs exactly what the site does. This script stands before it, as it is
// (it is not compiled), and keeps to what every browser that can run the page has.
var Module = {
  'instantiateWasm': function (imports, receive) {
    var fail = function (reason) {
      console.error(reason);
      if (Module['onAbort']) Module['onAbort'](reason);
    };
    try {
      var packed = '@QUOR_PACKED_WASM@';
      var bytes = Uint8Array.from(atob(packed), function (c) { return c.charCodeAt(0); });
      var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      new Response(stream).arrayBuffer()
        .then(function (wasm) { return WebAssembly.instantiate(wasm, imports); })
        .then(function (result) { receive(result.instance, result.module); }, fail);
    } catch (e) {
      // A browser without DecompressionStream cannot run the page; it says so.
      fail(e);
    }
    return {};
  },
};
