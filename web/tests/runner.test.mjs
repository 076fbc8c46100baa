// The runner built for Node (build-web/tarven-run.js) against the native one
// (build/tarven-run): each script run by both in game folders of their own
// must give the same log byte for byte, the same messages, the same exit
// status and the same files (dumps and the score file byte for byte; PNG
// shots, which the Node build writes uncompressed, pixel for pixel).
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { ASSETS, decodePng } from './support.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const native = resolve(process.env.TARVEN_NATIVE_BUILD || join(root, 'build'));
const wasmRunner = join(root, 'build-web', 'tarven-run.js');
const golden = join(root, 'tests', 'golden');

// A whole game: every level to the end of its minute, a canal or two put,
// the initials, the table, the closing screen; dumps and shots on the way.
function wholeGame() {
  const lines = ['clock 10:20:30', 'idle', 'shot title.png', 'key n'];
  for (let level = 1; level <= 6; level++) {
    if (level > 1) lines.push('key c');
    lines.push('wait 3s', 'click 50 180', 'wait 500ms', 'click 40 30', 'idle', `dump level${level}.dump`, 'key x', 'idle');
  }
  lines.push('text ab', 'key enter', 'idle', 'dump table.dump', 'key x', 'idle', 'key q', 'idle',
    'shot closing.png', 'key x', 'wait 1s');
  return lines.join('\n') + '\n';
}

const CASES = [
  ...readdirSync(golden).filter((name) => name.endsWith('.script'))
    .map((name) => ({ name, script: readFileSync(join(golden, name), 'latin1') })),
  { name: 'a whole game to every minute', script: wholeGame() },
  // Refused whole before the game starts: no log, the same message.
  { name: 'a script with a bad line', script: 'clock 10:20:30\nwait 1s\nfrobnicate 3\n', refused: true },
  { name: 'a missing asset file', script: 'wait 2s\n', without: 'TARVEN2.OVL' },
];

function run(command, args, testCase, scriptText) {
  const dir = mkdtempSync(join(tmpdir(), 'tarven-runner-'));
  try {
    for (const name of ASSETS) {
      if (name !== testCase.without) copyFileSync(join(native, 'game', name), join(dir, name));
    }
    writeFileSync(join(dir, 'game.script'), scriptText, 'latin1');
    const result = spawnSync(command, [...args, 'game.script'], { cwd: dir, maxBuffer: 1 << 28 });
    const files = {};
    for (const name of readdirSync(dir).sort()) files[name] = readFileSync(join(dir, name));
    return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString(), files };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const testCase of CASES) {
  test(`the Node runner as the native one: ${testCase.name}`, async () => {
    const a = run(join(native, 'tarven-run'), [], testCase, testCase.script);
    const b = run(process.execPath, [wasmRunner], testCase, testCase.script);
    assert.equal(b.status, a.status, 'exit status');
    assert.equal(a.stdout.length > 0, !testCase.refused, 'the native runner logged');
    if (testCase.refused) assert.equal(a.status, 2, 'refused');
    assert.ok(Buffer.compare(a.stdout, b.stdout) === 0,
      `the log differs:\n${a.stdout.toString().slice(-300)}\n---\n${b.stdout.toString().slice(-300)}`);
    assert.equal(b.stderr, a.stderr, 'messages');
    assert.deepEqual(Object.keys(b.files), Object.keys(a.files), 'the files in the folder');
    for (const [name, bytes] of Object.entries(a.files)) {
      if (name.endsWith('.png')) {
        const [x, y] = [await decodePng(bytes), await decodePng(b.files[name])];
        assert.deepEqual([y.width, y.height], [x.width, x.height], name);
        assert.ok(Buffer.compare(x.rgba, y.rgba) === 0, `${name}: the same pixels`);
      } else {
        assert.ok(Buffer.compare(bytes, b.files[name]) === 0, `${name} byte for byte`);
      }
    }
  });
}
