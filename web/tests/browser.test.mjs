// The page in a real headless Chromium (Debian's), driven by playwright-core:
// the title, the start question, a canal put with two clicks and flooded
// with the space bar, all read back from the canvas through the game's own
// palette; then the score file kept across reloads.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import test from 'node:test';
import {chromium} from 'playwright-core';

import {assetData, BOX_H, BOX_W, boxX, boxY, canalOpenToTheLeft, gamePalette, Screen, serveSite, showsTextAt, SLOT_Y, slotX, sourceRow, until,} from './support.mjs';

const palette = gamePalette();
const WATER = palette[90];
const titleScreen = assetData('TARVEN1.OVL');
const playScreen = assetData('TARVEN2.OVL');

let server;
let context;
let page;
let userDataDir;

test.before(async () => {
  server = await serveSite();
  userDataDir = mkdtempSync(join(tmpdir(), 'tarven-chromium-'));
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless=new',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
    viewport: {width: 1024, height: 800},
  });
  page = context.pages()[0] || (await context.newPage());
  page.on('pageerror', (error) => console.error('page error:', error.message, error.stack));
  // The game's own complaints (stderr and the host's) reach the console as warnings.
  page.on('console', (message) => {
    if (message.type() === 'error' || message.text().startsWith('tarven')) {
      console.error('page:', message.text());
    }
  });
});

test.after(async () => {
  await context?.close();
  server?.close();
  if (userDataDir) rmSync(userDataDir, {recursive: true, force: true});
});

const state = () => page.evaluate(() => window.tarvenPage.state);

async function screen() {
  const shot = await page.evaluate(() => {
    const canvas = window.tarvenPage.source; // the frame before scaling
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
  });
  return new Screen(Buffer.from(shot.rgba, 'base64'), shot.width, shot.height);
}

// The game took every key so far and waits for the next one.
const waitsForKey = (what) => until(
    what,
    () => page.evaluate(
        () => window.tarvenPage.state.waitingForKey && window.tarvenPage.queue.length === 0),
    30000);

// The play loop has taken what was queued and gone round a few times.
async function settle() {
  const {polls} = await state();
  await until(
      'the play loop',
      () => page.evaluate(
          (before) =>
              window.tarvenPage.queue.length === 0 && window.tarvenPage.state.polls > before + 3,
          polls),
      30000);
}

// Source pixels the canvas on the page does not show as they are in the
// frame: the page redraws only the parts that changed, so a part drawn in
// the wrong place or at the wrong size would stay on screen.
const misdrawn = () => page.evaluate(() => {
  const {source, canvas} = window.tarvenPage;
  const frame = source.getContext('2d').getImageData(0, 0, source.width, source.height).data;
  const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const kx = canvas.width / source.width;
  const ky = canvas.height / source.height;
  let wrong = 0;
  for (let y = 0; y < source.height; y++) {
    for (let x = 0; x < source.width; x++) {
      const f = (y * source.width + x) * 4;
      const s = ((y * ky + (ky >> 1)) * canvas.width + x * kx + (kx >> 1)) * 4;
      if (frame[f] !== shown[s] || frame[f + 1] !== shown[s + 1] || frame[f + 2] !== shown[s + 2]) wrong++;
    }
  }
  return wrong;
});

// Page coordinates of a pixel of the 320 x 200 screen, however the canvas
// is scaled.
async function at(x, y) {
  const box = await page.locator('#screen').boundingBox();
  return [box.x + ((x + 0.25) * box.width) / 320, box.y + ((y + 0.5) * box.height) / 200];
}

async function clickPixel(x, y) {
  const [px, py] = await at(x, y);
  await page.mouse.click(px, py);
}

test('the title, a canal put with two clicks, and the water', async () => {
  await page.goto(server.url);

  await until('the title picture', async () => {
    const s = await state();
    return s.mode === 'graphics' && (await screen()).likeness(titleScreen, palette) > 0.5;
  }, 15000);
  const box = await page.locator('#screen').boundingBox();
  assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, 'the screen is shown at 4:3');

  await waitsForKey('the start question');
  assert.ok(showsTextAt(await screen(), 23, 5, 36, palette), 'the question on row 23');

  await page.keyboard.press('n');
  await settle();
  const board = await screen();
  assert.ok(board.likeness(playScreen, palette) > 0.6, 'the play screen');
  const row = sourceRow(board, playScreen, palette);
  assert.ok(row >= 1, 'the source mark on the left border');

  // Pick the canal from the bar: the bar goes blank.
  const kind = canalOpenToTheLeft(playScreen);
  await clickPixel(slotX(kind) + 12, SLOT_Y + 10);
  await settle();
  // (Its top rows may hold the arrow, moved up to the board's edge.)
  assert.ok(
      (await screen())
          .showsBlock(slotX(kind), SLOT_Y + 8, BOX_W, BOX_H - 8, playScreen, 6, 6 + 8, palette),
      'the chosen slot shows a blank box');

  // Put it beside the source, then take the arrow away to see the box.
  await clickPixel(boxX(1) + 12, boxY(row) + 10);
  await settle();  // the game takes the press where the pointer is, then it goes
  const [awayX, awayY] = await at(290, 10);
  await page.mouse.move(awayX, awayY);
  await settle();
  const placed = await screen();
  assert.ok(
      placed.showsBlock(boxX(1), boxY(row), BOX_W, BOX_H, playScreen, slotX(kind), SLOT_Y, palette),
      `canal ${kind} in column 1, row ${row}`);
  assert.equal(placed.count(6, 6, 305, 173, WATER), 0, 'no water yet');

  await page.keyboard.press('Space');
  await waitsForKey('the key after the evaluation');
  const flooded = await screen();
  assert.ok(
      flooded.count(boxX(1), boxY(row), boxX(2) - 1, boxY(row + 1) - 1, WATER) > 20,
      'the water ran into the canal');
  assert.ok((await state()).tones > 0, 'the speaker sounded');
  assert.equal(await misdrawn(), 0, 'the canvas shows the frame after the parts redrawn');
});

test('the score table is kept across reloads', async () => {
  const readScoreFile = () =>
      page.evaluate(() => Array.from(window.tarven.FS.readFile('TARVROL.SCR')));
  const kept = () => page.evaluate(() => {
    const text = localStorage.getItem('tarven:TARVROL.SCR');
    return text === null ? null : Array.from(atob(text), (c) => c.charCodeAt(0));
  });

  // A table from an earlier visit, which any total beats.
  const lines = ['AAA', 'BBB', 'CCC', 'DDD', 'EEE'].map((initials) => `${initials},-30000 \r\n`);
  const table = Buffer.from(lines.join(''), 'latin1');
  await page.evaluate((bytes) => {
    localStorage.setItem('tarven:TARVROL.SCR', btoa(String.fromCharCode(...bytes)));
  }, Array.from(table));

  // The test plays the whole game at 20 times the speed.
  await page.goto(server.url + '?speed=20');
  await until('the module', () => page.evaluate(() => Boolean(window.tarven)), 15000);
  assert.deepEqual(await readScoreFile(), Array.from(table), 'the file is back in the game folder');

  await waitsForKey('the start question');
  await page.keyboard.press('n');
  for (let level = 1; level <= 6; level++) {
    await settle();
    await page.keyboard.press('Space');
    await waitsForKey(`the evaluation of level ${level}`);
    await page.keyboard.press('x');
    if (level < 6) {
      await waitsForKey(`the menu after level ${level}`);
      await page.keyboard.press('c');
    }
  }
  await waitsForKey('the initials');
  // The field for the initials neither moves nor shrinks the picture, and
  // leaves as the table appears, before the game asks for a key.
  const picture = await page.locator('#screen').boundingBox();
  assert.ok(await page.locator('#typing').isVisible(), 'the field for the initials');
  await page.evaluate(() => {
    const typing = document.getElementById('typing');
    new MutationObserver(() => {
      if (typing.hidden && window.fieldLeftWaitingForKey === undefined) {
        window.fieldLeftWaitingForKey = window.tarvenPage.state.waitingForKey;
      }
    }).observe(typing, {attributes: true});
  });
  await page.keyboard.type('we');
  await until('two initials', () => page.evaluate(() => window.tarvenPage.queue.length === 0), 5000);
  assert.deepEqual(
      await page.locator('#screen').boundingBox(), picture, 'the picture stays while typing');
  await page.keyboard.type('b');
  await waitsForKey('the key after the table');
  assert.equal(
      await page.evaluate(() => window.fieldLeftWaitingForKey), false,
      'the field left with the table, before the key was asked for');

  const written = Buffer.from(await kept());
  const text = written.toString('latin1');
  assert.match(text, /^WEB,[ -]\d+ \r\n/, 'the new total heads the table');
  assert.equal(
      text.slice(text.indexOf('\n') + 1), lines.slice(0, 4).join(''), 'the last entry fell out');

  await page.reload();
  await until('the module', () => page.evaluate(() => Boolean(window.tarven)), 15000);
  assert.deepEqual(await readScoreFile(), Array.from(written), 'the new table after the reload');
});

test('the Fullscreen button says how to leave', async () => {
  const button = page.locator('#fullscreen');
  const label = (text) => until(`the label "${text}"`, async () => (await button.textContent()) === text, 5000);
  await label('Fullscreen');
  await button.click();
  await label('Leave fullscreen (Esc)');
  assert.ok(await page.evaluate(() => Boolean(document.fullscreenElement)), 'in fullscreen');
  await button.click();
  await label('Fullscreen');
  assert.ok(await page.evaluate(() => !document.fullscreenElement), 'back on the page');
});
