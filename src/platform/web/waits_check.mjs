// Checks the page's WebAssembly against the list of the functions that can reach a wait
// (waiting_functions.txt), which is all that ASYNCIFY instruments: a function that can reach
// one of the sleeping imports and is not instrumented would leave the program's stack broken
// when it sleeps there, and one that is instrumented but cannot costs size for nothing.
//
// A function can reach a wait when it calls a sleeping import, or calls a function that can,
// directly or through a pointer. A call through a pointer is taken to reach every function of
// the table with the same signature, which is all that the call can reach: the page adds
// nothing to its table while it runs. The function names come from the symbol map the link
// writes beside the page (--emit-symbol-map), so the shipped file itself is checked.
//
// usage: node waits_check.mjs PAGE.wasm PAGE.symbols LIST SLEEPING_IMPORT...
// Exits with 1 and says what to change when the list and the page disagree.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// The list's names as the compiler writes them, one a line, '*' for any run of characters;
// lines starting with '#' and blank lines are comments.
export function readWaitingList(text) {
  return text.split('\n').map((line) => line.trim()).filter((line) => line && !line.startsWith('#'));
}

// The symbol map's names, "INDEX:NAME", with the escapes (\28 for '(') undone.
export function readSymbolMap(text) {
  const names = new Map();
  for (const line of text.split('\n')) {
    const colon = line.indexOf(':');
    if (colon <= 0) continue;
    const name = line.slice(colon + 1).replace(/\\([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
    names.set(Number(line.slice(0, colon)), name);
  }
  return names;
}

function wildcardMatch(pattern, name) {
  const parts = pattern.split('*');
  if (parts.length === 1) return pattern === name;
  if (!name.startsWith(parts[0])) return false;
  let at = parts[0].length;
  for (let i = 1; i < parts.length - 1; ++i) {
    const found = name.indexOf(parts[i], at);
    if (found < 0) return false;
    at = found + parts[i].length;
  }
  const last = parts[parts.length - 1];
  return name.length - at >= last.length && name.endsWith(last);
}

class Reader {
  constructor(bytes, at = 0) {
    this.bytes = bytes;
    this.at = at;
  }
  byte() {
    if (this.at >= this.bytes.length) throw new Error('the WebAssembly ends in the middle of a section');
    return this.bytes[this.at++];
  }
  // Unsigned and signed LEB128 alike, when only its end matters or it is small.
  u32() {
    let value = 0;
    let shift = 0;
    for (;;) {
      const b = this.byte();
      if (shift < 32) value += (b & 0x7f) * 2 ** shift;
      shift += 7;
      if (b < 0x80) return value;
    }
  }
  skip(count) {
    this.at += count;
  }
  name() {
    const length = this.u32();
    const text = Buffer.from(this.bytes.subarray(this.at, this.at + length)).toString('utf8');
    this.at += length;
    return text;
  }
}

// What the check needs of a module: the signatures, the functions' calls, the table and the
// globals each function reads or writes.
export function readModule(bytes) {
  const reader = new Reader(bytes, 8);
  const types = [];
  const functionTypes = []; // by function index, imports first
  let importedFunctions = 0;
  const table = [];
  const bodies = [];
  while (reader.at < bytes.length) {
    const id = reader.byte();
    const size = reader.u32();
    const end = reader.at + size;
    if (id === 1) {
      for (let count = reader.u32(); count > 0; --count) {
        if (reader.byte() !== 0x60) throw new Error('a type that is not a function type');
        const params = [];
        for (let n = reader.u32(); n > 0; --n) params.push(reader.byte());
        const results = [];
        for (let n = reader.u32(); n > 0; --n) results.push(reader.byte());
        types.push(params.join(',') + '->' + results.join(','));
      }
    } else if (id === 2) {
      for (let count = reader.u32(); count > 0; --count) {
        reader.name();
        reader.name();
        const kind = reader.byte();
        if (kind === 0) {
          functionTypes.push(types[reader.u32()]);
          ++importedFunctions;
        } else if (kind === 1) {
          reader.byte();
          const flags = reader.u32();
          reader.u32();
          if (flags & 1) reader.u32();
        } else if (kind === 2) {
          const flags = reader.u32();
          reader.u32();
          if (flags & 1) reader.u32();
        } else if (kind === 3) {
          reader.skip(2);
        } else {
          throw new Error(`an import of kind ${kind}`);
        }
      }
    } else if (id === 3) {
      for (let count = reader.u32(); count > 0; --count) functionTypes.push(types[reader.u32()]);
    } else if (id === 9) {
      for (let count = reader.u32(); count > 0; --count) {
        const flags = reader.u32();
        if (flags > 3) throw new Error(`an element segment of kind ${flags}`);
        if (flags === 2) reader.u32();
        if (flags === 0 || flags === 2) skipConstant(reader);
        if (flags !== 0) reader.byte();
        for (let n = reader.u32(); n > 0; --n) table.push(reader.u32());
      }
    } else if (id === 10) {
      for (let count = reader.u32(); count > 0; --count) {
        const length = reader.u32();
        bodies.push(readBody(bytes, reader.at, reader.at + length, types));
        reader.skip(length);
      }
    }
    reader.at = end;
  }
  return { importedFunctions, functionTypes, table, bodies };
}

function skipConstant(reader) {
  for (;;) {
    const op = reader.byte();
    if (op === 0x0b) return;
    if (op === 0x41 || op === 0x23) reader.u32();
    else throw new Error(`a constant expression with opcode ${op}`);
  }
}

// One function's calls (function indices), calls through the table (signatures) and the
// globals it reads or writes.
function readBody(bytes, start, end, types) {
  const reader = new Reader(bytes, start);
  for (let groups = reader.u32(); groups > 0; --groups) {
    reader.u32();
    reader.byte();
  }
  const body = { calls: new Set(), indirect: new Set(), globalsRead: new Set(), globalsWritten: new Set() };
  while (reader.at < end) {
    const op = reader.byte();
    if (op === 0x10) {
      body.calls.add(reader.u32());
    } else if (op === 0x11) {
      body.indirect.add(types[reader.u32()]);
      reader.u32();
    } else if (op === 0x23) {
      body.globalsRead.add(reader.u32());
    } else if (op === 0x24) {
      body.globalsWritten.add(reader.u32());
    } else if (op === 0x02 || op === 0x03 || op === 0x04) {
      const type = reader.byte();
      if (type !== 0x40 && (type < 0x6f || type > 0x7f)) {
        reader.at -= 1;
        reader.u32();
      }
    } else if (op === 0x0c || op === 0x0d || (op >= 0x20 && op <= 0x22) || op === 0x25 ||
               op === 0x26 || op === 0x41 || op === 0x42 || op === 0xd2) {
      reader.u32();
    } else if (op === 0x0e) {
      for (let n = reader.u32() + 1; n > 0; --n) reader.u32();
    } else if (op === 0x1c) {
      reader.skip(reader.u32());
    } else if (op >= 0x28 && op <= 0x3e) {
      reader.u32();
      reader.u32();
    } else if (op === 0x3f || op === 0x40 || op === 0xd0) {
      reader.byte();
    } else if (op === 0x43) {
      reader.skip(4);
    } else if (op === 0x44) {
      reader.skip(8);
    } else if (op === 0xfc) {
      const sub = reader.u32();
      if (sub === 8) {
        reader.u32();
        reader.byte();
      } else if (sub === 10) {
        reader.skip(2);
      } else if (sub === 11) {
        reader.byte();
      } else if (sub === 12 || sub === 14) {
        reader.u32();
        reader.u32();
      } else if (sub === 9 || sub === 13 || (sub >= 15 && sub <= 17)) {
        reader.u32();
      } else if (sub > 7) {
        throw new Error(`the instruction 0xfc ${sub}`);
      }
    } else if (!(op <= 0x01 || op === 0x05 || op === 0x0b || op === 0x0f || op === 0x1a ||
                 op === 0x1b || (op >= 0x45 && op <= 0xc4) || op === 0xd1)) {
      throw new Error(`the instruction 0x${op.toString(16)}`);
    }
  }
  return body;
}

// The functions (indices) that can reach one of the sleeping imports, and those that ASYNCIFY
// instrumented: those that look at its state.
export function analyse(module, names, sleepingImports) {
  const { importedFunctions, functionTypes, table, bodies } = module;
  const byType = new Map();
  for (const f of table) {
    const type = functionTypes[f];
    if (!byType.has(type)) byType.set(type, []);
    byType.get(type).push(f);
  }
  const callers = new Map();
  const addCaller = (callee, caller) => {
    if (!callers.has(callee)) callers.set(callee, new Set());
    callers.get(callee).add(caller);
  };
  bodies.forEach((body, i) => {
    const f = importedFunctions + i;
    for (const callee of body.calls) addCaller(callee, f);
    for (const type of body.indirect) for (const callee of byType.get(type) || []) addCaller(callee, f);
  });
  const reaching = new Set();
  const queue = [];
  for (let f = 0; f < importedFunctions; ++f) {
    if (sleepingImports.includes(names.get(f))) queue.push(f);
  }
  if (queue.length !== sleepingImports.length) {
    throw new Error(`the page does not import every one of ${sleepingImports.join(', ')}`);
  }
  while (queue.length > 0) {
    for (const caller of callers.get(queue.pop()) || []) {
      if (!reaching.has(caller)) {
        reaching.add(caller);
        queue.push(caller);
      }
    }
  }

  // ASYNCIFY's state is the one global that all four of its control functions set.
  const control = ['asyncify_start_unwind', 'asyncify_stop_unwind', 'asyncify_start_rewind', 'asyncify_stop_rewind'];
  const indexOf = new Map([...names].map(([index, name]) => [name, index]));
  let state = null;
  for (const name of control) {
    if (!indexOf.has(name)) throw new Error(`the page has no ${name}: is it built with ASYNCIFY?`);
    const written = bodies[indexOf.get(name) - importedFunctions].globalsWritten;
    state = state === null ? new Set(written) : new Set([...state].filter((g) => written.has(g)));
  }
  if (state.size !== 1) throw new Error('ASYNCIFY\'s state cannot be told from its other globals');
  const [stateGlobal] = state;
  const instrumented = new Set();
  bodies.forEach((body, i) => {
    const f = importedFunctions + i;
    if (!control.includes(names.get(f)) && (body.globalsRead.has(stateGlobal) || body.globalsWritten.has(stateGlobal))) {
      instrumented.add(f);
    }
  });
  return { reaching, instrumented };
}

// What is wrong, as lines to print; none when the list, the page and its waits agree.
export function checkWaits({ wasm, symbols, list, sleepingImports }) {
  const names = readSymbolMap(symbols);
  const patterns = readWaitingList(list);
  const module = readModule(wasm);
  const { reaching, instrumented } = analyse(module, names, sleepingImports);
  const nameOf = (f) => names.get(f) || `function ${f}`;
  const listed = (f) => patterns.some((pattern) => wildcardMatch(pattern, nameOf(f)));
  const problems = [];
  for (const f of [...reaching].sort((a, b) => a - b)) {
    if (!listed(f)) problems.push(`can reach a wait, but the list does not name it: ${nameOf(f)}`);
    if (!instrumented.has(f)) problems.push(`can reach a wait, but is not instrumented: ${nameOf(f)}`);
  }
  for (const f of [...instrumented].sort((a, b) => a - b)) {
    if (!reaching.has(f)) problems.push(`is instrumented, but cannot reach a wait: ${nameOf(f)}`);
  }
  for (const pattern of patterns) {
    const named = [...names].filter(([, name]) => wildcardMatch(pattern, name));
    if (named.length === 0) problems.push(`the list names no function of the page: ${pattern}`);
    for (const [f, name] of named) {
      if (!reaching.has(f) && f >= module.importedFunctions) {
        problems.push(`the list names a function that cannot reach a wait: ${name}`);
      }
    }
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [wasmFile, symbolsFile, listFile, ...sleepingImports] = process.argv.slice(2);
  const problems = checkWaits({
    wasm: readFileSync(wasmFile),
    symbols: readFileSync(symbolsFile, 'utf8'),
    list: readFileSync(listFile, 'utf8'),
    sleepingImports,
  });
  if (problems.length > 0) {
    console.error(`${listFile} and the page disagree about the functions that can reach a wait:`);
    for (const problem of problems) console.error(`  ${problem}`);
    console.error('Every function that can reach a wait, and no other, belongs in the list.');
    process.exit(1);
  }
}
