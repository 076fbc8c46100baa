// The page sounds as the window: a tone and the beep drawn by the page's
// audio path (the game's module in Chromium, then the audio worklet) hold
// the same samples as the window's audio path draws them
// (build/speaker-samples). And in play, the worklet is fed samples that sound.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, serveSite, until } from './support.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const native = resolve(process.env.TARVEN_NATIVE_BUILD || join(root, 'build'));
const RATE = 48000;

function windowSamples(frequency, periods, count) {
  const bytes = execFileSync(join(native, 'speaker-samples'),
    [RATE, frequency, periods, count].map(String), { maxBuffer: 1 << 24 });
  return new Float32Array(bytes.buffer, bytes.byteOffset, count);
}

let server;
let chromium;
let page;

test.before(async () => {
  server = await serveSite();
  chromium = await launchChromium();
  page = chromium.page;
  await page.goto(server.url + '?speed=20');
  await until('the module', () => page.evaluate(() => Boolean(window.tarven)), 20000);
});

test.after(async () => {
  await chromium?.close();
  server?.close();
});

// The page's samples of the tone, and what its worklet plays when fed them
// in blocks as the page feeds it (rendered offline, so nothing is late).
function pageSamples(frequency, periods, count) {
  return page.evaluate(async ([rate, f, p, n]) => {
    const module = window.tarven;
    const at = module._tarven_audio_sample_tone(rate, f, p, n) >> 2;
    const drawn = module.HEAPF32.slice(at, at + n);
    const context = new OfflineAudioContext(1, n, rate);
    await context.audioWorklet.addModule('tarven-speaker.js');
    const node = new AudioWorkletNode(context, 'tarven-speaker',
      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1] });
    for (let i = 0; i < n; i += 512) node.port.postMessage(drawn.slice(i, Math.min(n, i + 512)));
    node.connect(context.destination);
    await new Promise((done) => setTimeout(done, 300)); // the blocks reach the worklet
    const played = (await context.startRendering()).getChannelData(0);
    return { drawn: Array.from(drawn), played: Array.from(played) };
  }, [RATE, frequency, periods, count]);
}

const CASES = [
  { what: 'the beep', frequency: 0, periods: 0 },
  { what: 'a 440 Hz tone', frequency: 440, periods: 200 },
  { what: 'the clock tick (100 Hz, a tenth of a tick)', frequency: 100, periods: 3 },
];

for (const { what, frequency, periods } of CASES) {
  test(`${what}: the page's samples are the window's`, async () => {
    const count = RATE / 4; // a quarter second: the beep's whole sound and its fade
    const expected = windowSamples(frequency, periods, count);
    const { drawn, played } = await pageSamples(frequency, periods, count);
    let peak = 0;
    let worst = 0;
    for (let i = 0; i < count; i++) {
      peak = Math.max(peak, Math.abs(expected[i]));
      worst = Math.max(worst, Math.abs(drawn[i] - expected[i]));
    }
    assert.ok(peak > 0.05, `the window's ${what} sounds (peak ${peak})`);
    assert.ok(worst < 1e-6, `the module draws the window's samples (largest difference ${worst})`);
    for (let i = 0; i < count; i++) {
      if (played[i] !== drawn[i]) assert.fail(`the worklet plays sample ${i} as ${played[i]}, not ${drawn[i]}`);
    }
  });
}

// At the game's own speed: a level's clock ticks once a second for 5 ms.
test('in play the worklet is fed the ticks of the clock, and the device rests between them', async () => {
  const play = await chromium.context.newPage();
  try {
    await play.goto(server.url);
    await until('the start question', () => play.evaluate(() => window.tarvenPage.state.awaiting === 'NY'), 30000);
    await play.keyboard.press('n'); // also the gesture that opens the sound
    await until('sound from the game', () => play.evaluate(() => window.tarvenPage.state.audioPeak > 0.05), 20000);
    const state = () => play.evaluate(() => ({ ...window.tarvenPage.state }));
    const first = await state();
    await play.waitForTimeout(3000);
    const later = await state();
    const ticks = later.tones - first.tones;
    assert.ok(ticks >= 2, `${ticks} ticks of the clock in 3 s`);
    assert.ok(later.audioWakes - first.audioWakes >= ticks - 1, 'the worklet is fed again for each tick');
    assert.ok(later.audioQuiets - first.audioQuiets >= ticks - 1, 'and told when nothing more sounds');
    assert.ok(later.audioRests - first.audioRests >= ticks - 1, 'the audio device rests between ticks');
    // Fed all the time, it takes about 47 blocks a second.
    const perSecond = (later.audioBlocks - first.audioBlocks) / 3;
    assert.ok(perSecond > 0 && perSecond < 10, `${perSecond.toFixed(1)} blocks fed a second`);
  } finally {
    await play.close();
  }
});

// A text page makes no sound: the audio device rests, and the game's next
// sound wakes it and is heard.
test('a quiet speaker rests, and the next sound wakes it', async () => {
  const pager = await chromium.context.newPage();
  try {
    await pager.goto(server.url + '?speed=20&rest=300');
    const state = () => pager.evaluate(() => ({ ...window.tarvenPage.state }));
    await until('the start question', async () => (await state()).awaiting === 'NY', 30000);
    await pager.keyboard.press('y'); // the instructions: text pages, no sound
    await until('the speaker to rest', () => pager.evaluate(() =>
      window.tarvenPage.state.audioRests > 0 && !window.tarvenPage.speaker.running()), 10000);
    const resting = await state();
    assert.equal(resting.tones, 0, 'nothing sounded on the pages');
    // Through the pages (the last one asks Read again or Go to game) into a
    // level, where the clock ticks.
    await until('a tick of the clock', async () => {
      const { awaiting } = await state();
      await pager.keyboard.press(awaiting === 'GR' ? 'g' : 'Space');
      return (await state()).tones > 0;
    }, 30000);
    await until('the tick heard', () => pager.evaluate(() =>
      window.tarvenPage.state.audioPeak > 0.05 && window.tarvenPage.speaker.running()), 5000);
    assert.ok((await state()).audioWakes > resting.audioWakes, 'woken by the game');
  } finally {
    await pager.close();
  }
});

// Worklets need a secure context: a page served over plain http from another
// machine has none, and plays the same samples through a script processor.
// At the game's own speed: the processor asks for samples only every 21 ms.
test('without audio worklets the clock\'s ticks still sound', async () => {
  const plain = await chromium.context.newPage();
  try {
    await plain.addInitScript(() => Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet',
      { get: () => undefined, configurable: true }));
    await plain.goto(server.url);
    assert.equal(await plain.evaluate(() => new AudioContext().audioWorklet), undefined, 'no worklets here');
    await until('the start question', () => plain.evaluate(() => window.tarvenPage.state.awaiting === 'NY'), 30000);
    await plain.keyboard.press('n');
    await until('sound from the game', () => plain.evaluate(() =>
      window.tarvenPage.state.audioPeak > 0.05 && window.tarvenPage.speaker.running()), 20000);
  } finally {
    await plain.close();
  }
});
