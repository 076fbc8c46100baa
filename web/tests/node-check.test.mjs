// The browser build under Node, without a browser: the same tarven.js and
// tarven.wasm the page loads, given the asset files, a stand-in canvas that
// keeps the last picture, and a clock running 20 times faster than real time
// so a level passes in moments. It checks the game's road through the web
// host: the title and start question, a level, the water, the menu, the
// closing screen and the exit status.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import test from 'node:test';

import {assetData, ASSETS, BOX_H, BOX_W, boxX, boxY, canalOpenToTheLeft, gamePalette, readSiteFile, Screen, showsTextAt, siteDir, SLOT_Y, slotX, sourceRow, until,} from './support.mjs';

const createTarven = createRequire(import.meta.url)(join(siteDir, 'tarven.js'));
const palette = gamePalette();
const WATER = palette[90];

// Keys as the page queues them: the keyboard table's name, the character typed, modifiers.
const KEYS = {
  n: ['n', 110, 0],
  q: ['q', 113, 0],
  x: ['x', 120, 0],
  space: ['space', 32, 0]
};

async function startGame(assets = ASSETS) {
  const files = {};
  for (const name of assets) files[name] = new Uint8Array(readSiteFile(name));
  let image = null;
  const canvas = {
    width: 0,
    height: 0,
    getContext: () => ({
      createImageData: (width, height) =>
          ({width, height, data: new Uint8ClampedArray(width * height * 4)}),
      putImageData: (shown) => {
        image = shown;
      },
    }),
  };
  const page = {
    canvas,
    queue: [],
    wake: null,
    files,
    speed: 20,
    state: {mode: 'text', frames: 0, delivered: 0, polls: 0, waitingForKey: false, ended: false},
  };
  const errors = [];
  await createTarven({
    tarvenPage: page,
    wasmBinary: readSiteFile('tarven.wasm'),
    printErr: (text) => errors.push(text),
  });
  const state = page.state;
  return {
    state,
    errors,
    screen: () => new Screen(image.data, image.width, image.height),
    press(name) {
      page.queue.push([1, ...KEYS[name]]);
      if (page.wake) page.wake();
    },
    // A left click on pixel (x, y): the pointer moves there (two mouse units
    // a pixel), then the button goes down.
    click(x, y) {
      page.queue.push([2, 2 * x, y], [3, 0, 0]);
      if (page.wake) page.wake();
    },
    move(x, y) {
      page.queue.push([2, 2 * x, y]);
    },
    // Lets the play loop take what was queued.
    settle: async () => {
      const polls = state.polls;
      await until(
          'the play loop', () => page.queue.length === 0 && state.polls > polls + 10, 20000);
    },
    // The game took every key so far and waits for the next one.
    waitsForKey: (what) => until(what, () => state.waitingForKey && page.queue.length === 0, 20000),
  };
}

test('a level and the way out, through the web host', async () => {
  const game = await startGame();
  const {state} = game;

  await game.waitsForKey('the start question');
  assert.equal(state.mode, 'graphics');
  assert.ok(showsTextAt(game.screen(), 23, 5, 36, palette), 'the question on row 23');

  game.press('n');
  await game.settle();
  const playScreen = assetData('TARVEN2.OVL');
  assert.ok(game.screen().likeness(playScreen, palette) > 0.6, 'the play screen is shown');
  assert.equal(game.screen().count(6, 6, 305, 173, WATER), 0, 'no water before the release');

  // A canal open to the left beside the source lets the water in.
  const row = sourceRow(game.screen(), playScreen, palette);
  assert.ok(row >= 1, 'the source mark is on the left border');
  const kind = canalOpenToTheLeft(playScreen);
  game.click(slotX(kind) + 12, SLOT_Y + 10);
  await game.settle();
  game.click(boxX(1) + 12, boxY(row) + 10);
  // The game reads the pointer where it is when it takes the press, as the
  // PC's mouse driver gave it: the arrow goes away only after that.
  await game.settle();
  game.move(290, 10);  // the arrow away from the box
  await game.settle();
  const board = game.screen();
  assert.ok(
      board.showsBlock(boxX(1), boxY(row), BOX_W, BOX_H, playScreen, slotX(kind), SLOT_Y, palette),
      `canal ${kind} in column 1, row ${row}`);

  game.press('space');
  await game.waitsForKey('the key after the evaluation');
  assert.ok(
      game.screen().count(boxX(1), boxY(row), boxX(2) - 1, boxY(row + 1) - 1, WATER) > 20,
      'the water ran into the canal');

  game.press('x');
  await game.waitsForKey('the menu between levels');
  assert.ok(showsTextAt(game.screen(), 17, 10, 22, palette), '"Grand Total:" on row 17');

  game.press('q');
  await game.waitsForKey('the closing screen');
  assert.equal(state.mode, 'text');
  assert.equal(game.screen().width, 720);

  game.press('x');
  await until('the end of the program', () => state.ended, 20000);
  assert.equal(state.status, 0);
  assert.deepEqual(game.errors, []);
});

test('a missing asset file ends the program with its message', async () => {
  const game = await startGame(['TARVEN1.OVL', 'TARVEN.DAT']);
  await until('the end of the program', () => game.state.ended, 20000);
  assert.equal(game.state.status, 1);
  assert.equal(game.state.mode, 'text');
  assert.ok(
      game.errors.some((line) => line.includes('MISSING TARVEN2.OVL FILE')),
      game.errors.join('\n'));
});
