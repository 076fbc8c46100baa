// The score table in the browser's storage, as players meet it: values the
// page cannot read, keys that are not the table's, a profile that keeps no
// site data, and two tabs whose games end together.
import test from 'node:test';
import assert from 'node:assert/strict';

import { assetData, frameOf, gamePalette, launchChromium, serveSite, until } from './support.mjs';

const palette = gamePalette();
const titleScreen = assetData('TARVEN1.OVL');
const playScreen = assetData('TARVEN2.OVL');
const KEY = 'tarven:TARVROL.SCR';
// A table from an earlier visit, which any total beats.
const OLD_TABLE = ['AAA', 'BBB', 'CCC', 'DDD', 'EEE'].map((initials) => `${initials},-30000 \r\n`).join('');

let server;
test.before(async () => {
  server = await serveSite();
});
test.after(() => server?.close());

// The game took all that was queued and waits for `what` (see the page).
const awaiting = (page, what) => until(`the game to wait for ${JSON.stringify(what)}`, () => page.evaluate(
  (w) => window.tarvenPage.state.awaiting === w && window.tarvenPage.queue.length === 0, what), 60000);

// The title on the canvas, then the question; N starts a level and the play
// loop goes round: the game plays.
async function titleThenPlay(page, what) {
  await until(`${what}: the title picture`, async () => {
    const s = await page.evaluate(() => window.tarvenPage.state);
    return s.mode === 'graphics' && (await frameOf(page)).likeness(titleScreen, palette) > 0.5;
  }, 20000);
  await awaiting(page, 'NY');
  await page.keyboard.press('n');
  await awaiting(page, 'play');
  const { polls } = await page.evaluate(() => window.tarvenPage.state);
  await until(`${what}: the play loop`, () => page.evaluate((p) => window.tarvenPage.state.polls > p + 10, polls),
    20000);
  assert.ok((await frameOf(page)).likeness(playScreen, palette) > 0.6, `${what}: the play screen`);
  assert.equal(await page.evaluate(() => window.tarvenPage.state.fatal), null, `${what}: no fatal error`);
}

const noticeOf = (page) => page.locator('#notice').evaluate((e) => (e.hidden ? '' : e.textContent));
const stored = (page) => page.evaluate(() => Object.fromEntries(
  Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).map((k) => [k, localStorage.getItem(k)])));

test('every bad stored value: the title starts and the game plays', async () => {
  const chromium = await launchChromium();
  const { page } = chromium;
  try {
    await page.goto(server.url);
    const table = Buffer.from(OLD_TABLE, 'latin1').toString('base64');
    // [what, the values stored, whether the table's value is set aside]
    const cases = [
      ['no base64 at all', { [KEY]: '%%% not base64 %%%' }, true],
      ['base64 cut short', { [KEY]: table.slice(0, 13) }, true],
      ['beyond Latin-1', { [KEY]: 'QUJD\u263A' }, true],
      ['bytes no text file holds', { [KEY]: btoa('AAA,\u0000\u00ff 5 \r\n') }, true],
      ['larger than any table', { [KEY]: btoa('A,1 \r\n'.repeat(12000)) }, true],
      ['an asset file among the keys', { 'tarven:TARVEN1.OVL': btoa('damaged'), [KEY]: table }, false],
      ['odd names', {
        'tarven:': 'x', 'tarven:../../etc/passwd': btoa('x'), 'tarven:a/b/c': '!!', 'tarven:TARVEN.DAT': '',
      }, false],
    ];
    for (const [what, values, setAside] of cases) {
      await page.evaluate((v) => {
        localStorage.clear();
        for (const [k, value] of Object.entries(v)) localStorage.setItem(k, value);
      }, values);
      await page.reload();
      await titleThenPlay(page, what);
      const now = await stored(page);
      const notice = await noticeOf(page);
      if (setAside) {
        const aside = Object.keys(now).filter((k) => k.startsWith('tarven-unread:TARVROL.SCR '));
        assert.equal(aside.length, 1, `${what}: set aside under a key of its own`);
        assert.equal(now[aside[0]], values[KEY], `${what}: kept as it was`);
        assert.equal(now[KEY], undefined, `${what}: not read again on the next visit`);
        assert.match(notice, /could not be read.*set aside.*new table/, `${what}: said under the picture`);
        assert.equal(await page.evaluate(() => window.tarven.FS.analyzePath('TARVROL.SCR').exists), false,
          `${what}: no table in the game's folder (it makes the default one)`);
      } else {
        assert.deepEqual(now, values, `${what}: every value left as it was`);
        assert.equal(notice, '', `${what}: nothing to say`);
        const folder = await page.evaluate(() => window.tarven.FS.readdir('/').filter((n) => /TARV/i.test(n)));
        assert.deepEqual(folder.sort(), values[KEY] ? ['TARVEN.DAT', 'TARVEN1.OVL', 'TARVEN2.OVL', 'TARVROL.SCR']
          : ['TARVEN.DAT', 'TARVEN1.OVL', 'TARVEN2.OVL'], `${what}: only the table's key reached the folder`);
      }
    }
    // Said once: the next visit finds nothing to set aside.
    await page.reload();
    await awaiting(page, 'NY');
    assert.equal(await noticeOf(page), '', 'the next visit says nothing');
  } finally {
    await chromium.close();
  }
});

test('a profile that keeps no site data: the game plays and says scores are not kept', async () => {
  const chromium = await launchChromium({
    preferences: { profile: { default_content_setting_values: { cookies: 2 } } },
  });
  const { page } = chromium;
  try {
    await page.goto(server.url);
    const refused = await page.evaluate(() => {
      try {
        return String(window.localStorage.length < 0);
      } catch (error) {
        return error.name;
      }
    });
    assert.equal(refused, 'SecurityError', 'the profile refuses storage');
    await titleThenPlay(page, 'no storage');
    assert.match(await noticeOf(page), /keeps no data.*not kept/);
  } finally {
    await chromium.close();
  }
});

// Plays a whole game at speed up to the initials.
async function playToInitials(page) {
  await awaiting(page, 'NY');
  await page.keyboard.press('n');
  for (let level = 1; level <= 6; level++) {
    await awaiting(page, 'play');
    await page.keyboard.press('Space');
    await awaiting(page, '*');
    await page.keyboard.press('x');
    if (level < 6) {
      await awaiting(page, 'CNQ');
      await page.keyboard.press('c');
    }
  }
  await awaiting(page, '#');
}

// Two tabs reach the initials; a third holds the lock they share while both
// type theirs, so both games end waiting for it at once, and neither may
// write meanwhile. Let go, each writes in turn what the other left.
async function twoTabsTogether(chromium, url, holdLock, letGo) {
  const holder = chromium.page;
  await holder.goto(url + '?speed=30');
  await holder.evaluate((t) => localStorage.setItem('tarven:TARVROL.SCR', btoa(t)), OLD_TABLE);
  const tabs = [await chromium.context.newPage(), await chromium.context.newPage()];
  await Promise.all(tabs.map((tab) => tab.goto(url + '?speed=30')));
  await Promise.all(tabs.map(playToInitials));

  await holder.evaluate(holdLock);
  await tabs[0].keyboard.type('one');
  await tabs[1].keyboard.type('two');
  for (const tab of tabs) {
    await until('the tab to wait for the lock', () => tab.evaluate(() => window.tarvenPage.store.status === 'waiting'),
      4000);
  }
  const read = () => holder.evaluate(() => atob(localStorage.getItem('tarven:TARVROL.SCR')));
  assert.equal(await read(), OLD_TABLE, 'nothing written while another holds the lock');
  await holder.evaluate(letGo);
  await Promise.all(tabs.map((tab) => awaiting(tab, '*')));

  const table = await read();
  const lines = table.split('\r\n');
  assert.equal(lines.length, 6, table);
  assert.deepEqual(lines.slice(0, 2).map((l) => l.slice(0, 3)).sort(), ['ONE', 'TWO'], 'both entries kept');
  assert.deepEqual(lines.slice(2, 5), OLD_TABLE.split('\r\n').slice(0, 3), 'the best three of the old table below');
  // The tab that wrote first has the other's table in its folder too.
  for (const tab of tabs) {
    await until('the table in each tab\'s folder', () => tab.evaluate(
      (t) => new TextDecoder().decode(window.tarven.FS.readFile('TARVROL.SCR')) === t, table), 5000);
  }
}

test('two tabs finish games together: both entries are in the table (Web Locks)', async () => {
  const chromium = await launchChromium();
  try {
    await twoTabsTogether(chromium, server.url, () => {
      navigator.locks.request('tarven score table', () => new Promise((done) => { window.letGo = done; }));
    }, () => window.letGo());
  } finally {
    await chromium.close();
  }
});

// Served over plain http from another machine (a name other than localhost),
// the page has no Web Locks: the lock is kept in storage.
test('two tabs finish games together: both entries are in the table (plain http, no Web Locks)', async () => {
  const chromium = await launchChromium({ extraArgs: ['--host-resolver-rules=MAP tarven.example 127.0.0.1'] });
  try {
    const url = server.url.replace('127.0.0.1', 'tarven.example');
    await chromium.page.goto(url);
    assert.equal(await chromium.page.evaluate(() => Boolean(navigator.locks)), false, 'no Web Locks there');
    await twoTabsTogether(chromium, url, () => {
      localStorage.setItem('tarven-lock', 'holder ' + (Date.now() + 60000));
    }, () => localStorage.removeItem('tarven-lock'));
  } finally {
    await chromium.close();
  }
});
