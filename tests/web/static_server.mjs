// A static file server for the site on 127.0.0.1: what scripts/serve-web runs for a try in a
// browser, and what each browser test starts on a free port and stops again. A file's gzip copy
// beside it (scripts/build-web writes them) goes to a client that takes gzip, as it is.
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
  '.gz': 'application/gzip',
};

// Whether an Accept-Encoding header takes gzip: named, or as *, without q=0.
export function acceptsGzip(header) {
  const codings = new Map();
  for (const part of (header || '').split(',')) {
    const [coding, ...parameters] = part.split(';').map((word) => word.trim().toLowerCase());
    if (!coding) continue;
    const q = parameters.find((p) => p.startsWith('q='));
    codings.set(coding, q === undefined ? 1 : Number(q.slice(2)));
  }
  const q = codings.has('gzip') ? codings.get('gzip') : codings.get('*');
  return q !== undefined && q > 0;
}

async function readIfThere(file) {
  try {
    return await fs.readFile(file);
  } catch {
    return null;
  }
}

// Serves the files under `root`; port 0 picks a free one. Resolves to { server, url }.
// extraHeaders: more response headers for every file, such as a Content-Security-Policy.
export async function startServer(root, port = 0, extraHeaders = {}) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    try {
      let name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
      if (name.endsWith('/')) name += 'index.html';
      const file = path.join(base, path.normalize(name));
      if (!file.startsWith(base + path.sep)) throw new Error('outside the site');
      const headers = {
        'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-cache',
        vary: 'accept-encoding',
        ...extraHeaders,
      };
      let body = await fs.readFile(file);
      const gzipped = acceptsGzip(request.headers['accept-encoding']) && !file.endsWith('.gz')
        ? await readIfThere(file + '.gz') : null;
      if (gzipped) {
        body = gzipped;
        headers['content-encoding'] = 'gzip';
      }
      headers['content-length'] = body.length;
      response.writeHead(200, headers);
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
