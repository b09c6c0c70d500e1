// The page's scripts as JavaScript: each library file of src/platform/web/js/ loads as the
// linker loads it, defines what page_dom.h declares to C++ and nothing it does not, and names
// as dependencies only what the libraries define. The link would find a missing function only
// once a program called it; a dependency misnamed, never.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../src/platform/web');
const scripts = fs.readdirSync(path.join(web, 'js')).filter((name) => name.endsWith('.js')).sort();

// What each library file gives the linker, by file.
function loadLibraries() {
  const libraries = {};
  for (const name of scripts) {
    const entries = {};
    const context = vm.createContext({
      LibraryManager: { library: entries },
      mergeInto: (target, added) => Object.assign(target, added),
    });
    vm.runInContext(fs.readFileSync(path.join(web, 'js', name), 'utf8'), context, { filename: name });
    libraries[name] = entries;
  }
  return libraries;
}

// The functions of page_dom.h's extern "C" block.
function declaredFunctions() {
  const header = fs.readFileSync(path.join(web, 'page_dom.h'), 'utf8');
  const block = header.slice(header.indexOf('extern "C" {'));
  return [...block.matchAll(/^[a-z][\w:<>* ]*?\b(page_\w+)\(/gm)].map((m) => m[1]).sort();
}

test('every library file loads, and defines something', () => {
  assert.ok(scripts.length > 0);
  for (const [name, entries] of Object.entries(loadLibraries())) {
    assert.ok(Object.keys(entries).length > 0, `${name} defines nothing`);
  }
});

test('the libraries define exactly the functions that page_dom.h declares, each once', () => {
  const defined = [];
  for (const entries of Object.values(loadLibraries())) {
    for (const [key, value] of Object.entries(entries)) {
      if (key.startsWith('$') || key.includes('__')) continue;
      assert.equal(typeof value, 'function', key);
      defined.push(key);
    }
  }
  defined.sort();
  assert.deepEqual(defined, [...new Set(defined)], 'a function is defined twice');
  assert.deepEqual(defined, declaredFunctions());
});

test('each dependency is a library entry of the page\'s own', () => {
  const all = Object.assign({}, ...Object.values(loadLibraries()));
  for (const [key, value] of Object.entries(all)) {
    if (!key.endsWith('__deps')) continue;
    assert.ok(key.slice(0, -'__deps'.length) in all, `${key} belongs to nothing`);
    for (const dependency of value) assert.ok(dependency in all, `${key}: ${dependency}`);
  }
});
