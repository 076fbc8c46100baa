// A sitting played through the browser build (under Node, the clock 20 times
// faster) is recorded as it goes; the native runner must replay the
// recording with every screen matching.
import test from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { ASSETS, readSiteFile, siteDir, until } from './support.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const runner = resolve(process.env.TARVEN_RUN || join(here, '../../build/tarven-run'));
const createTarven = createRequire(import.meta.url)(join(siteDir, 'tarven.js'));

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

test('a sitting recorded in the browser replays in the runner', async () => {
  const files = {};
  for (const name of ASSETS) files[name] = new Uint8Array(readSiteFile(name));
  const page = {
    canvas: null, queue: [], wake: null, files, speed: 20,
    state: { mode: 'text', frames: 0, delivered: 0, polls: 0, waitingForKey: false, ended: false },
  };
  const game = await createTarven({ tarvenPage: page, wasmBinary: readSiteFile('tarven.wasm') });
  const send = (...events) => {
    page.queue.push(...events);
    if (page.wake) page.wake();
  };
  const waitsForKey = (what) =>
    until(what, () => page.state.waitingForKey && page.queue.length === 0, 20000);

  await waitsForKey('the start question');
  send([1, 'n', 110, 0]); // n (the key's name, the character typed, modifiers)
  await pause(250);
  send([2, 32, 186], [3, 0, 0]); // the bar's first slot
  await pause(60);
  send([2, 237, 79], [3, 0, 0]); // a box, at an odd mouse unit
  await pause(60);
  send([1, 'q', 113, 0]); // q: the quit dialog
  await pause(60);
  send([1, 'q', 113, 0]); // q: the closing screen
  await waitsForKey('the closing screen');
  await pause(60);

  const at = game._tarven_recording();
  let end = at;
  while (game.HEAPU8[end] !== 0) end++;
  const recording = new TextDecoder().decode(game.HEAPU8.slice(at, end));
  send([1, 'x', 120, 0]);
  await until('the end of the program', () => page.state.ended, 20000);

  assert.match(recording, /^clock \d\d:\d\d:\d\d\.\d\d$/m);
  assert.match(recording, /^key n$/m); // by the keyboard table's name
  assert.match(recording, /^move mouse 237 79$/m);
  assert.ok((recording.match(/^expect-screen /gm) || []).length >= 4, recording);

  const dir = mkdtempSync(join(tmpdir(), 'tarven-web-recording-'));
  try {
    for (const name of ASSETS) copyFileSync(join(siteDir, name), join(dir, name));
    writeFileSync(join(dir, 'sitting.txt'), recording);
    const replay = spawnSync(runner, ['sitting.txt'], { cwd: dir, encoding: 'utf8' });
    assert.equal(replay.status, 0, recording + replay.stdout + replay.stderr);
    assert.doesNotMatch(replay.stdout, / diverged /);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
