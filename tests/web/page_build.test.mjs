// What the page's build must keep true: its size within the budget, and ASYNCIFY instrumenting
// exactly the functions that can reach a wait, which waiting_functions.txt names.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { BUDGET, pageSizes, sizeReport } from '../../src/platform/web/page_size.mjs';
import { checkWaits } from '../../src/platform/web/waits_check.mjs';
import { ROOT, SITE } from './support.mjs';

const BUILD = path.dirname(SITE);
const WEB = path.join(ROOT, 'src', 'platform', 'web');
// Read from where the build gives them to ASYNCIFY, so that a new one cannot be missed here.
const SLEEPING = fs.readFileSync(path.join(WEB, 'CMakeLists.txt'), 'utf8')
  .match(/^set\(sleeping_imports ([^)]*)\)/m)[1].trim().split(/\s+/);

test('the site and the page in one file stay within their budgets, gzipped', () => {
  const sizes = pageSizes(BUILD);
  const report = sizeReport(sizes, null).lines.join('\n');
  assert.deepEqual(sizes.files.map((f) => f.kind).sort(), ['css', 'html', 'js', 'svg', 'wasm']);
  assert.ok(sizes.site <= BUDGET.site, report);
  assert.ok(sizes.oneFile !== null && sizes.oneFile <= BUDGET.oneFile, report);
});

test('the page instruments exactly the functions that can reach a wait, and the list names them', () => {
  const page = {
    wasm: fs.readFileSync(path.join(SITE, 'quor-appgen.wasm')),
    symbols: fs.readFileSync(path.join(BUILD, 'quor-appgen.symbols'), 'utf8'),
    list: fs.readFileSync(path.join(WEB, 'waiting_functions.txt'), 'utf8'),
    sleepingImports: SLEEPING,
  };
  assert.deepEqual(checkWaits(page), []);

  // A list that leaves out a waiting function, or names one that never waits, is refused.
  const without = page.list.replace(/^vga::FadeInHighlight\(\)\n/m, '');
  assert.notEqual(without, page.list);
  assert.deepEqual(checkWaits({ ...page, list: without }),
                   ['can reach a wait, but the list does not name it: vga::FadeInHighlight()']);
  const extra = checkWaits({ ...page, list: page.list + 'vga::DrawText(*)\nvga::NoSuchFunction()\n' });
  assert.equal(extra.length, 2, extra.join('\n'));
  assert.match(extra[0], /^the list names a function that cannot reach a wait: vga::DrawText\(unsigned char, /);
  assert.equal(extra[1], 'the list names no function of the page: vga::NoSuchFunction()');
});

// A module made by hand, as ASYNCIFY would leave one that was given the wrong list: edit waits
// (through wait) and is not instrumented, idle is instrumented and cannot wait, and loop reaches
// edit only through the table.
const HAND_MADE = `(module
  (type $vi (func (param i32)))
  (import "env" "page_sleep_until" (func $sleep (param f64 i32)))
  (import "env" "page_await_start_again" (func $again))
  (global $state (mut i32) (i32.const 0))
  (global $data (mut i32) (i32.const 0))
  (table 2 funcref)
  (elem (i32.const 0) $edit $draw)
  (func $wait (call $sleep (f64.const 0) (i32.const 0)) (drop (global.get $state)))
  (func $edit (param i32) (call $wait))
  (func $draw (param i32))
  (func $loop (call_indirect (type $vi) (i32.const 0) (i32.const 0)) (drop (global.get $state)))
  (func $idle (drop (global.get $state)))
  (func $main (export "main") (call $loop) (call $again) (drop (global.get $state)))
  (func $asyncify_start_unwind (param i32) (global.set $state (i32.const 1)) (global.set $data (local.get 0)))
  (func $asyncify_stop_unwind (global.set $state (i32.const 0)))
  (func $asyncify_start_rewind (param i32) (global.set $state (i32.const 2)) (global.set $data (local.get 0)))
  (func $asyncify_stop_rewind (global.set $state (i32.const 0)))
)`;
const HAND_MADE_NAMES = ['page_sleep_until', 'page_await_start_again', 'wait', 'edit', 'draw', 'loop', 'idle',
  'main', 'asyncify_start_unwind', 'asyncify_stop_unwind', 'asyncify_start_rewind', 'asyncify_stop_rewind'];

test('the check follows calls through the table and tells instrumented functions by ASYNCIFY\'s state', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quor-waits-'));
  try {
    fs.writeFileSync(path.join(dir, 'page.wat'), HAND_MADE);
    const assembled = spawnSync('wasm-as', [path.join(dir, 'page.wat'), '-o', path.join(dir, 'page.wasm')],
                                { encoding: 'utf8' });
    assert.equal(assembled.status, 0, assembled.stderr);
    const problems = checkWaits({
      wasm: fs.readFileSync(path.join(dir, 'page.wasm')),
      symbols: HAND_MADE_NAMES.map((name, i) => `${i}:${name}\n`).join(''),
      list: '# waits\nwait\nloop\nm*n\nidle\n',
      sleepingImports: ['page_sleep_until', 'page_await_start_again'],
    });
    assert.deepEqual(problems, [
      'can reach a wait, but the list does not name it: edit',
      'can reach a wait, but is not instrumented: edit',
      'is instrumented, but cannot reach a wait: idle',
      'the list names a function that cannot reach a wait: idle',
    ]);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
