// A whole game on an emulated phone (390 x 844, touch, 3x density), played
// with taps only: the question, canals, Space, the dialogs, the menu, the
// initials through the phone's own keyboard, the end and a new sitting. On
// the way, the layout in both orientations: the keys and buttons stay on
// screen and never cover the picture.
import test from 'node:test';
import assert from 'node:assert/strict';

import {
  BOX_H, BOX_W, SLOT_Y, assetData, boxX, boxY, canalOpenToTheLeft, frameOf, gamePalette,
  launchChromium, serveSite, slotX, sourceRow, until,
} from './support.mjs';

const palette = gamePalette();
const playScreen = assetData('TARVEN2.OVL');
const PORTRAIT = { width: 390, height: 844 };
const LANDSCAPE = { width: 844, height: 390 };

let server;
let chromium;
let page;

test.before(async () => {
  server = await serveSite();
  chromium = await launchChromium({
    viewport: PORTRAIT, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  page = chromium.page;
});

test.after(async () => {
  await chromium?.close();
  server?.close();
});

const state = () => page.evaluate(() => window.tarvenPage.state);

// The game has taken every tap so far and waits for `what` (see the page).
const awaiting = (what) => until(`the game to wait for ${JSON.stringify(what)}`, () => page.evaluate(
  (w) => window.tarvenPage.state.awaiting === w && window.tarvenPage.queue.length === 0, what), 60000);

// The play loop has taken what was queued and gone round a few times.
async function settle() {
  const { polls } = await state();
  await until('the play loop', () => page.evaluate(
    (before) => window.tarvenPage.queue.length === 0 && window.tarvenPage.state.polls > before + 3,
    polls), 30000);
}

const keysShown = () => page.$$eval('#keys button', (buttons) => buttons.map((b) => b.dataset.key));

async function tapKey(name) {
  await page.locator(`#keys button[data-key="${name}"]`).tap();
}

async function tapPixel(x, y) {
  const box = await page.locator('#screen').boundingBox();
  await page.touchscreen.tap(box.x + ((x + 0.5) * box.width) / 320, box.y + ((y + 0.5) * box.height) / 200);
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// A turned phone: the new size, and two frames for the page to lay itself
// out again (its resize handlers run before the next frame is drawn).
async function turn(size) {
  await page.setViewportSize(size);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// Every key and every button of the bar lie inside the window and off the
// picture; upright, the picture's top is within the top tenth of the screen
// and the keys are in its lower half, where the thumb reaches.
async function checkLayout(size, what) {
  const picture = await page.locator('#screen').boundingBox();
  assert.ok(Math.abs(picture.width / picture.height - 4 / 3) < 0.01, `${what}: the picture is 4:3`);
  assert.ok(picture.x >= -0.5 && picture.y >= -0.5 && picture.x + picture.width <= size.width + 0.5 &&
    picture.y + picture.height <= size.height + 0.5, `${what}: the picture is on screen`);
  if (size.height > size.width) {
    assert.ok(picture.y <= size.height / 10, `${what}: the picture at the top (${picture.y})`);
    const keys = await page.locator('#keys button').all();
    for (const key of keys) {
      assert.ok((await key.boundingBox()).y >= size.height / 2, `${what}: the keys within reach of the thumb`);
    }
  }
  const controls = page.locator('#keys button, #bar button:not([hidden])');
  const count = await controls.count();
  assert.ok(count >= 2, `${what}: ${count} controls`);
  for (let i = 0; i < count; i++) {
    const box = await controls.nth(i).boundingBox();
    const label = `${what}: ${await controls.nth(i).evaluate((e) => e.dataset.key || e.id)}`;
    assert.ok(box && box.width >= 30 && box.height >= 30, `${label} is big enough to tap`);
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width &&
      box.y + box.height <= size.height, `${label} is on screen`);
    assert.ok(!overlaps(box, picture), `${label} is off the picture`);
  }
  return picture;
}

// Whether the page kept a key from the browser.
const keyTaken = (code) => page.evaluate((c) => {
  const event = new KeyboardEvent('keydown', { key: c, code: c, cancelable: true, bubbles: true });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}, code);

test('a whole game with taps only, then another', async () => {
  // A table from an earlier visit, which any total beats.
  await page.goto(server.url + '?speed=5');
  const lines = ['AAA', 'BBB', 'CCC', 'DDD', 'EEE'].map((initials) => `${initials},-30000 \r\n`);
  await page.evaluate((text) => localStorage.setItem('tarven:TARVROL.SCR', btoa(text)), lines.join(''));
  await page.reload();

  await awaiting('NY');
  assert.deepEqual(await keysShown(), ['y', 'n']);
  await checkLayout(PORTRAIT, 'portrait, the question');
  await tapKey('n');

  await awaiting('play');
  assert.deepEqual(await keysShown(), ['space', 's', 'p', 'q']);
  assert.ok(await page.locator('#turn').isHidden(), 'the play screen reads well upright');
  const portrait = await checkLayout(PORTRAIT, 'portrait, play');
  await turn(LANDSCAPE);
  const landscape = await checkLayout(LANDSCAPE, 'landscape, play');
  assert.ok(landscape.width > portrait.width, 'the picture grows when the phone is turned');
  const keys = await page.locator('#keys').boundingBox();
  assert.ok(keys.x >= landscape.x + landscape.width, 'the keys beside the picture in landscape');
  await turn(PORTRAIT);
  assert.ok(await keyTaken('F1'), 'in play the page keeps the keys');

  // Level 1: a canal picked from the bar and put beside the source.
  const row = sourceRow(await frameOf(page), playScreen, palette);
  assert.ok(row >= 1, 'the source mark on the left border');
  const kind = canalOpenToTheLeft(playScreen);
  await tapPixel(slotX(kind) + 12, SLOT_Y + 10);
  await settle();
  await tapPixel(boxX(1) + 12, boxY(row) + 10);
  await settle();
  // (The arrow stays where the finger was, from the box's middle down.)
  assert.ok((await frameOf(page)).showsBlock(boxX(1), boxY(row), BOX_W, 10, playScreen,
    slotX(kind), SLOT_Y, palette), `canal ${kind} in column 1, row ${row}`);
  await tapKey('space');
  await awaiting('*');
  assert.deepEqual(await keysShown(), ['space']);
  await tapPixel(160, 100); // a tap is any key
  await awaiting('CNQ');
  assert.deepEqual(await keysShown(), ['c', 'n', 'q']);
  await tapKey('c');

  // Level 2: the pause, the quit dialog answered "don't", the sound switch.
  await awaiting('play');
  await tapKey('p');
  await awaiting('*');
  await tapKey('space');
  await awaiting('play');
  await tapKey('q');
  await awaiting('DQ');
  await checkLayout(PORTRAIT, 'portrait, the quit dialog');
  await tapKey('d');
  await awaiting('play');
  await tapKey('s');
  await settle();
  await tapKey('space');
  await awaiting('*');
  await tapPixel(160, 100);
  await awaiting('CNQ');
  await tapKey('c');

  for (let level = 3; level <= 6; level++) {
    await awaiting('play');
    await tapKey('space');
    await awaiting('*');
    await tapPixel(160, 100);
    if (level < 6) {
      await awaiting('CNQ');
      await tapKey('c');
    }
  }

  // The initials, through the phone's keyboard: a tap on the picture gives
  // the text field the focus, and typed text arrives as input events.
  await awaiting('#');
  const beforeInitials = await checkLayout(PORTRAIT, 'portrait, the initials');
  assert.deepEqual(beforeInitials, portrait, 'the picture stays where it was in play');
  // The field lies over the foot of the picture, above the phone's keyboard.
  const field = await page.locator('#typing').boundingBox();
  assert.ok(field.y >= portrait.y + portrait.height / 2 && field.y + field.height <= portrait.y + portrait.height,
    'the field over the foot of the picture');
  await tapPixel(160, 100);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typed');
  await page.keyboard.insertText('web');
  await awaiting('*');
  assert.equal(await page.locator('#typing').isHidden(), true, 'the field goes when the game is done with it');
  const table = await page.evaluate(() => atob(localStorage.getItem('tarven:TARVROL.SCR')));
  assert.match(table, /^WEB,[ -]\d+ \r\n/, 'the initials head the table');
  await tapPixel(160, 100);

  await awaiting('NQ');
  assert.deepEqual(await keysShown(), ['n', 'q']);
  await tapKey('q');
  await awaiting('*');
  assert.equal((await state()).mode, 'text');
  assert.ok(await page.locator('#turn').isVisible(), 'upright, the text screen asks for the phone sideways');
  await turn(LANDSCAPE);
  assert.ok(await page.locator('#turn').isHidden(), 'sideways, no need to ask');
  await turn(PORTRAIT);
  await tapKey('space');
  await until('the end of the program', async () => (await state()).ended, 30000);
  assert.equal((await state()).status, 0);
  assert.ok(await page.locator('#turn').isHidden(), 'nothing is played: no need to turn the phone');

  // The end: a way to play again, and the keys are the browser's again.
  const restart = page.locator('[data-action="restart"]');
  assert.ok(await restart.isVisible(), 'the restart button');
  await checkLayout(PORTRAIT, 'portrait, the end');
  assert.equal(await keyTaken('F1'), false, 'after the end the page leaves the keys alone');
  assert.deepEqual(await keysShown(), []);

  await restart.tap();
  await awaiting('NY');
  assert.ok(await restart.isHidden(), 'the button goes with the new sitting');
  const kept = await page.evaluate(() => new TextDecoder().decode(window.tarven.FS.readFile('TARVROL.SCR')));
  assert.equal(kept, table, 'the new sitting has the score table');
});
