// A static file server for the site on 127.0.0.1: what scripts/serve-web runs for a try in a
// browser, and what each browser test starts on a free port and stops again.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// Serves the files under `root`; port 0 picks a free one. Resolves to { server, url }.
// headers: more response headers for every file, such as a Content-Security-Policy.
export async function startServer(root, port = 0, headers = {}) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    try {
      let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
      if (name.endsWith('/')) name += 'index.html';
      const file = path.join(base, path.normalize(name));
      if (!file.startsWith(base + path.sep)) throw new Error('outside the site');
      const body = await fs.readFile(file);
      response.writeHead(200, {
        'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-cache',
        ...headers,
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found\n');
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

export function stopServer(server) {
  return new Promise((resolve) => server.close(resolve));
}

// node static_server.mjs SITE [PORT]
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node static_server.mjs SITE [PORT]');
    process.exit(2);
  }
  const { url } = await startServer(root, Number(port || 8000));
  console.log(`serving ${root} at ${url} (Ctrl+C stops)`);
}
