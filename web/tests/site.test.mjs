// The page as a site, in Debian's headless Chromium: even pixels at a size
// that is no whole multiple of the picture, the game played again after the
// network went away (the service worker's copy), and the words shown when
// the page is opened as a file.
import test from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

import { decodePng, launchChromium, serveSite, siteDir, until } from './support.mjs';

const awaiting = (page, what) => until(`the game to wait for ${what}`,
  () => page.evaluate((w) => window.tarvenPage.state?.awaiting === w, what), 30000);

// Source pixels that are white in every fourth column (top half) and every
// fourth row (bottom half), black elsewhere.
function stripes() {
  const rgba = new Uint8Array(320 * 200 * 4);
  for (let y = 0; y < 200; y++) {
    for (let x = 0; x < 320; x++) {
      const white = y < 100 ? x % 4 === 1 : y % 4 === 1;
      rgba.set(white ? [255, 255, 255, 255] : [0, 0, 0, 255], (y * 320 + x) * 4);
    }
  }
  return Array.from(rgba);
}

// Each white line of a profile (light 0..1 along screen pixels): how much
// light it has and where its middle is. With even pixels every line has the
// same light and the middles are evenly spaced.
function lines(profile) {
  const found = [];
  let ink = 0, moment = 0;
  profile.forEach((light, i) => {
    if (light > 0.02) {
      ink += light;
      moment += light * (i + 0.5);
    } else if (ink > 0) {
      found.push({ ink, middle: moment / ink });
      ink = moment = 0;
    }
  });
  return found;
}

function checkEven(profile, sourcePixels, what) {
  const found = lines(profile).slice(1, -1); // the lines at the edges may be cut
  const scale = profile.length / sourcePixels;
  assert.ok(found.length > sourcePixels / 4 - 4, `${what}: ${found.length} lines found`);
  const inks = found.map((l) => l.ink);
  assert.ok(Math.max(...inks) - Math.min(...inks) < 0.5,
    `${what}: one source pixel shows as ${Math.min(...inks).toFixed(2)} to ${Math.max(...inks).toFixed(2)} screen pixels (scale ${scale.toFixed(3)})`);
  for (let i = 1; i < found.length; i++) {
    const step = found[i].middle - found[i - 1].middle;
    assert.ok(Math.abs(step - 4 * scale) < 0.35,
      `${what}: lines ${step.toFixed(2)} screen pixels apart, not ${(4 * scale).toFixed(2)}`);
  }
}

test('even pixels at sizes that are no whole multiple', async (t) => {
  const server = await serveSite();
  t.after(() => server.close());
  // One browser per density, set as playwright sets it: a raw CDP override
  // is undone by playwright's own emulation, and the picture would then be
  // measured at another density than the one it was fitted for.
  for (const [ratio, sizes] of [[1, [[1000, 700], [1366, 768]]], [1.5, [[777, 555]]]]) {
    const chromium = await launchChromium({ viewport: { width: sizes[0][0], height: sizes[0][1] }, deviceScaleFactor: ratio });
    try {
      const { page } = chromium;
      await page.goto(server.url + '?speed=20');
      await awaiting(page, 'NY');
      for (const [width, height] of sizes) {
        const size = `${width} x ${height} at ${ratio}x`;
        await page.setViewportSize({ width, height });
        assert.equal(await page.evaluate(() => window.devicePixelRatio), ratio, `${size}: density`);
        await page.evaluate((rgba) => window.tarvenPage.present(new Uint8Array(rgba), 320, 200), stripes());
        await page.waitForTimeout(200);
        const box = await page.locator('#screen').boundingBox();
        const shot = await decodePng(await page.screenshot({ clip: box, scale: 'device' }));
        assert.ok(Math.abs(shot.width - box.width * ratio) < 2, `${size}: shot at the screen's density`);
        assert.ok(Math.abs(shot.width / shot.height - 4 / 3) < 0.01, `${size}: 4:3`);
        const light = (x, y) => shot.rgb(x, y)[1] / 255;
        const row = Math.floor(shot.height / 4);
        checkEven(Array.from({ length: shot.width }, (_, x) => light(x, row)), 320, `${size}, columns`);
        const column = Math.floor(shot.width / 2);
        const top = Math.ceil(shot.height / 2) + 2;
        checkEven(Array.from({ length: shot.height - top }, (_, y) => light(column, top + y)),
          (200 * (shot.height - top)) / shot.height, `${size}, rows`);
      }
    } finally {
      await chromium.close();
    }
  }
});

test('after one visit the game starts with no network', async (t) => {
  const server = await serveSite();
  const chromium = await launchChromium();
  t.after(async () => {
    await chromium.close();
    server.close();
  });
  const { page } = chromium;
  await page.goto(server.url + '?speed=20');
  await awaiting(page, 'NY');
  await until('the service worker to keep the site',
    () => page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 15000);

  server.close(); // nothing answers any more
  const asked = server.requests.length;
  await page.reload();
  await awaiting(page, 'NY');
  assert.equal(server.requests.length, asked, 'nothing reached the server');
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.start_url, './');
  assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
  const icon = await page.evaluate(async () => {
    const bitmap = await createImageBitmap(await (await fetch('icon-512.png')).blob());
    return [bitmap.width, bitmap.height];
  });
  assert.deepEqual(icon, [512, 512], 'the icon comes from the cache as well');
});

test('opened as a file, the page says how to serve it', async (t) => {
  const chromium = await launchChromium();
  t.after(() => chromium.close());
  const { page } = chromium;
  await page.goto(pathToFileURL(join(siteDir, 'index.html')).href);
  const message = page.locator('#message');
  await message.waitFor({ state: 'visible', timeout: 10000 });
  assert.match(await message.textContent(), /http\.server/);
});
