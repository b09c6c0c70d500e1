// The site's file server: gzip copies to the clients that take them, the file as it is to the
// others, the right type either way, nothing from outside the site.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { acceptsGzip, startServer, stopServer } from './static_server.mjs';

const SCRIPT = 'console.log("quor");\n'.repeat(50);
let dir, server, url;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-static-'));
  fs.mkdirSync(path.join(dir, 'site'));
  fs.writeFileSync(path.join(dir, 'site', 'index.html'), '<!doctype html>\n');
  fs.writeFileSync(path.join(dir, 'site', 'quor-appgen.js'), SCRIPT);
  fs.writeFileSync(path.join(dir, 'site', 'quor-appgen.js.gz'), zlib.gzipSync(SCRIPT, { level: 9 }));
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside the site\n');
  ({ server, url } = await startServer(path.join(dir, 'site')));
});
after(async () => {
  if (server) await stopServer(server);
  fs.rmSync(dir, { recursive: true, force: true });
});

// The raw answer, without any decoding by the client.
function get(name, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request(url + name, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

test('a client that takes gzip gets the gzip copy, with the type of the file itself', async () => {
  for (const accept of ['gzip, deflate, br', 'br;q=1.0, gzip;q=0.5', '*']) {
    const answer = await get('quor-appgen.js', { 'accept-encoding': accept });
    assert.equal(answer.status, 200, accept);
    assert.equal(answer.headers['content-encoding'], 'gzip', accept);
    assert.equal(answer.headers['content-type'], 'text/javascript; charset=utf-8', accept);
    assert.equal(answer.headers.vary, 'accept-encoding');
    assert.equal(Number(answer.headers['content-length']), answer.body.length);
    assert.ok(answer.body.length < SCRIPT.length / 5, accept);
    assert.equal(zlib.gunzipSync(answer.body).toString(), SCRIPT, accept);
  }
});

test('any other client, or a file without a copy, gets the file as it is', async () => {
  const cases = [
    ['quor-appgen.js', undefined, 'text/javascript; charset=utf-8', SCRIPT],
    ['quor-appgen.js', 'identity', 'text/javascript; charset=utf-8', SCRIPT],
    ['quor-appgen.js', 'gzip;q=0, deflate', 'text/javascript; charset=utf-8', SCRIPT],
    ['quor-appgen.js', '*;q=0', 'text/javascript; charset=utf-8', SCRIPT],
    ['', 'gzip', 'text/html; charset=utf-8', '<!doctype html>\n'],
  ];
  for (const [name, accept, type, text] of cases) {
    const answer = await get(name, accept === undefined ? {} : { 'accept-encoding': accept });
    assert.equal(answer.status, 200, `${name} ${accept}`);
    assert.equal(answer.headers['content-encoding'], undefined, `${name} ${accept}`);
    assert.equal(answer.headers['content-type'], type);
    assert.equal(answer.body.toString(), text);
  }
  // The copy itself, asked for by name, is a gzip file.
  const copy = await get('quor-appgen.js.gz', { 'accept-encoding': 'gzip' });
  assert.equal(copy.headers['content-type'], 'application/gzip');
  assert.equal(copy.headers['content-encoding'], undefined);
  assert.equal(zlib.gunzipSync(copy.body).toString(), SCRIPT);
});

test('HEAD says what GET would send, and nothing outside the site is sent', async () => {
  const head = await get('quor-appgen.js', { 'accept-encoding': 'gzip' }, 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-encoding'], 'gzip');
  assert.equal(head.body.length, 0);
  for (const name of ['../secret.txt', '%2e%2e/secret.txt', 'missing.js', 'index.html/x']) {
    assert.equal((await get(name, { 'accept-encoding': 'gzip' })).status, 404, name);
  }
});

test('acceptsGzip reads the header as HTTP says', () => {
  const cases = [
    ['gzip', true], ['GZIP', true], ['x-gzip', false], ['deflate, br', false], ['', false],
    [undefined, false], ['gzip;q=0', false], ['gzip; q=0.001', true], ['*', true],
    ['*, gzip;q=0', false], ['identity;q=1, *;q=0.1', true],
  ];
  for (const [header, takes] of cases) assert.equal(acceptsGzip(header), takes, String(header));
});
