// Shared by the page's tests: where the built site is, a static file server
// on 127.0.0.1, and the game's screen read back through its own palette.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
export const siteDir = resolve(process.env.TARVEN_SITE || join(here, '../../build-web/site'));

export const ASSETS = ['TARVEN1.OVL', 'TARVEN2.OVL', 'TARVEN.DAT'];

export function readSiteFile(name) {
  return readFileSync(join(siteDir, name));
}

const TYPES = {
  '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// A plain static server of the site folder, as any server would be, with the
// site in a sub-folder (the page must not assume it owns the root); port 0
// lets the system choose a free one. `requests` counts what was asked for.
export const SITE_FOLDER = '/games/tarven/';

// Any free port; or the first free one of TARVEN_TEST_PORTS ("8171-8179")
// on a machine where each user has ports of their own.
async function listen(server) {
  const [first, last] = (process.env.TARVEN_TEST_PORTS || '0-0').split('-').map(Number);
  for (let port = first; ; port++) {
    try {
      await new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', fail);
          done();
        });
      });
      return;
    } catch (error) {
      if (error.code !== 'EADDRINUSE' || port >= last) throw error;
    }
  }
}
export async function serveSite() {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(path);
    if (!path.startsWith(SITE_FOLDER)) {
      response.writeHead(404).end();
      return;
    }
    const name = path.slice(SITE_FOLDER.length);
    const file = join(siteDir, name === '' ? 'index.html' : name);
    if (!file.startsWith(siteDir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = readFileSync(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await listen(server);
  return {
    url: `http://127.0.0.1:${server.address().port}${SITE_FOLDER}`,
    requests,
    // Gone at once, open connections too: as if the network were down.
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

// The data bytes of an asset file (after its 7-byte header).
export function assetData(name) {
  const bytes = readSiteFile(name);
  const n = bytes[5] | (bytes[6] << 8);
  return bytes.subarray(7, 7 + n);
}

// Palette index -> [r, g, b] as the screen shows it (six bits spread over eight).
export function gamePalette() {
  const data = assetData('TARVEN.DAT');
  const scale = (v) => Math.floor(((v & 63) * 255 + 31) / 63);
  const colours = [];
  for (let i = 0; i < 256; i++) {
    colours.push([scale(data[i * 3]), scale(data[i * 3 + 1]), scale(data[i * 3 + 2])]);
  }
  return colours;
}

// A picture read back from the canvas: RGBA bytes, width, height.
export class Screen {
  constructor(rgba, width, height) {
    this.rgba = rgba;
    this.width = width;
    this.height = height;
  }

  rgb(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.rgba[i], this.rgba[i + 1], this.rgba[i + 2]];
  }

  is(x, y, colour) {
    const [r, g, b] = this.rgb(x, y);
    return r === colour[0] && g === colour[1] && b === colour[2];
  }

  // Pixels of the rectangle (inclusive) showing the colour.
  count(x1, y1, x2, y2, colour) {
    let n = 0;
    for (let y = y1; y <= y2; y++) for (let x = x1; x <= x2; x++) if (this.is(x, y, colour)) n++;
    return n;
  }

  // Whether the w x h block at (x, y) shows the pixels of `picture` (palette
  // indices, 320 a row) at (px, py).
  showsBlock(x, y, w, h, picture, px, py, palette) {
    for (let dy = 0; dy < h; dy++) {
      for (let dx = 0; dx < w; dx++) {
        if (!this.is(x + dx, y + dy, palette[picture[(py + dy) * 320 + px + dx]])) return false;
      }
    }
    return true;
  }

  // Share of the screen showing `picture` as it is.
  likeness(picture, palette) {
    let same = 0;
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) if (this.is(x, y, palette[picture[y * 320 + x]])) same++;
    }
    return same / 64000;
  }
}

// Board geometry: the top-left pixel of box (column c, row r), and bar slot k.
export const boxX = (c) => 6 + 25 * (c - 1);
export const boxY = (r) => 6 + 21 * (r - 1);
export const slotX = (k) => 4 + 28 * (k - 1);
export const SLOT_Y = 176;
export const BOX_W = 25;
export const BOX_H = 21;

// Text cells of the graphics screen (rows and columns from 1): every pixel
// either the text colour 15 or the background 0, with some text in it.
export function showsTextAt(screen, row, firstColumn, lastColumn, palette) {
  let ink = 0;
  for (let y = (row - 1) * 8; y < row * 8; y++) {
    for (let x = (firstColumn - 1) * 8; x < lastColumn * 8; x++) {
      if (screen.is(x, y, palette[15])) ink++;
      else if (!screen.is(x, y, palette[0])) return false;
    }
  }
  return ink > 0;
}

// Polls `probe` until it returns a truthy value; fails after `ms`.
export async function until(what, probe, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The first canal kind whose channel reaches the point where the water
// enters column 1 (two pixels in from the left, at mid-height).
export function canalOpenToTheLeft(playScreen) {
  for (let k = 1; k <= 11; k++) {
    if (playScreen[(SLOT_Y + 10) * 320 + slotX(k) + 2] === 1) return k;
  }
  throw new Error('no canal piece opens to the left');
}

// The board row beside the source mark on the left border, or 0.
export function sourceRow(screen, playScreen, palette) {
  for (let r = 1; r <= 8; r++) {
    if (screen.showsBlock(1, boxY(r) + 7, 5, 7, playScreen, 0, 97, palette)) return r;
  }
  return 0;
}

// Debian's Chromium, headless, in a profile of its own that is removed at the
// end; `options` as playwright's (viewport, isMobile, hasTouch...),
// `preferences`: the profile's own settings, as a player's browser keeps
// them, and `extraArgs` for Chromium. The page's own complaints reach the test's output.
export async function launchChromium({ preferences, extraArgs = [], ...options } = {}) {
  const { chromium } = await import('playwright-core');
  const { mkdirSync, mkdtempSync, rmSync, writeFileSync } = await import('node:fs');
  const { tmpdir } = await import('node:os');
  const userDataDir = mkdtempSync(join(tmpdir(), 'tarven-chromium-'));
  if (preferences) {
    mkdirSync(join(userDataDir, 'Default'));
    writeFileSync(join(userDataDir, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required', ...extraArgs,
    ],
    viewport: { width: 1024, height: 800 },
    ...options,
  });
  const page = context.pages()[0] || (await context.newPage());
  page.on('pageerror', (error) => console.error('page error:', error.message, error.stack));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.text().startsWith('tarven')) {
      console.error('page:', message.text());
    }
  });
  return {
    context,
    page,
    profile: userDataDir,
    close: async () => {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

// The frame the game last showed, before the page scaled it.
export async function frameOf(page) {
  const shot = await page.evaluate(() => {
    const canvas = window.tarvenPage.source;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  });
  return new Screen(Buffer.from(shot.rgba, 'base64'), shot.width, shot.height);
}

// An 8-bit RGB or RGBA PNG (what Chromium's screenshots are) as RGBA bytes.
export async function decodePng(png) {
  const { inflateSync } = await import('node:zlib');
  let pos = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString('latin1', pos + 4, pos + 8);
    const body = png.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('only RGB and RGBA PNGs');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) {
        out[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
      }
    }
    previous = line;
  }
  return new Screen(out, width, height);
}
