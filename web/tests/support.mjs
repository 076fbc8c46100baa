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
  '.wasm': 'application/wasm',
};

// A plain static server of the site folder, as any server would be; port 0
// lets the system choose a free one.
export async function serveSite() {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(siteDir, path === '/' ? 'index.html' : path);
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
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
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
