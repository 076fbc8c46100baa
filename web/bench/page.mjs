// The page's figures for BENCHMARKS.md (scripts/measure-web.sh runs it):
// two headless Chromiums side by side, one showing a blank page and one the
// game, served from localhost. For each: the CPU time of its renderer
// processes and of all its processes over ten seconds, at the start question
// and in play; for the game, the time from opening the page to the title
// picture on the canvas, and the redraws.
import { readFileSync, readdirSync } from 'node:fs';

import { launchChromium, serveSite, until } from '../tests/support.mjs';

const TICK_MS = 10; // USER_HZ of /proc/PID/stat (100 on Linux)
const SECONDS = 10;

function processes() {
  const all = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = readFileSync(`/proc/${name}/cmdline`, 'latin1').replace(/\0/g, ' ');
      all.push({ pid: Number(name), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), cmdline });
    } catch {
      // gone meanwhile
    }
  }
  return all;
}

// CPU ticks of the Chromium started with `profile`, its renderers and all.
function cpu(profile) {
  const all = processes();
  const root = all.find((p) => p.cmdline.includes(`--user-data-dir=${profile}`) && !p.cmdline.includes('--type='));
  if (!root) throw new Error('no browser process for ' + profile);
  const tree = new Set([root.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) {
      if (!tree.has(p.pid) && tree.has(p.ppid)) {
        tree.add(p.pid);
        grew = true;
      }
    }
  }
  const mine = all.filter((p) => tree.has(p.pid));
  const sum = (list) => list.reduce((n, p) => n + p.ticks, 0);
  return { renderer: sum(mine.filter((p) => p.cmdline.includes('--type=renderer'))), all: sum(mine) };
}

async function measure(browsers) {
  const before = browsers.map((b) => cpu(b.profile));
  const start = Date.now();
  await new Promise((done) => setTimeout(done, SECONDS * 1000));
  const seconds = (Date.now() - start) / 1000;
  return browsers.map((b, i) => {
    const after = cpu(b.profile);
    const percent = (ticks) => ((ticks * TICK_MS) / 10 / seconds);
    return { renderer: percent(after.renderer - before[i].renderer), all: percent(after.all - before[i].all) };
  });
}

const server = await serveSite();
const blank = await launchChromium({ viewport: { width: 1024, height: 768 } });
const game = await launchChromium({ viewport: { width: 1024, height: 768 } });
try {
  await blank.page.goto('data:text/html,<title>blank</title><body style="background:#101014">');
  // The first visit, then the best of five later ones (the service
  // worker's copy by then).
  const title = async () => {
    await game.page.goto(server.url);
    return until('the title', () => game.page.evaluate(() => window.tarvenPage.state.titleShownMs), 20000);
  };
  const firstMs = await title();
  let titleMs = Infinity;
  for (let i = 0; i < 5; i++) titleMs = Math.min(titleMs, await title());
  await until('the question', () => game.page.evaluate(() => window.tarvenPage.state.awaiting === 'NY'), 60000);
  const pair = [blank, game].map((b) => ({ profile: b.profile }));
  const question = await measure(pair);

  await game.page.keyboard.press('n');
  await until('play', () => game.page.evaluate(() => window.tarvenPage.state.awaiting === 'play'), 20000);
  await new Promise((done) => setTimeout(done, 2000));
  const framesBefore = await game.page.evaluate(() => window.tarvenPage.state.frames);
  const pollsBefore = await game.page.evaluate(() => window.tarvenPage.state.polls);
  const play = await measure(pair);
  const frames = (await game.page.evaluate(() => window.tarvenPage.state.frames)) - framesBefore;
  const polls = (await game.page.evaluate(() => window.tarvenPage.state.polls)) - pollsBefore;

  const row = (what, [b, g]) => console.log(
    `| page, ${what}: renderer CPU, game and blank page side by side | ${g.renderer.toFixed(1)} % and ${b.renderer.toFixed(1)} % of a core (difference ${(g.renderer - b.renderer).toFixed(1)}); all of Chromium ${g.all.toFixed(1)} % and ${b.all.toFixed(1)} % |`);
  console.log(`| page, opened to the title picture on the canvas (localhost) | first visit ${firstMs.toFixed(0)} ms; later visits ${titleMs.toFixed(0)} ms (best of 5) | under 250 ms |`);
  row('at the start question', question);
  row(`a level in play (${(polls / SECONDS).toFixed(0)} polls, ${(frames / SECONDS).toFixed(1)} redraws a second)`, play);
} finally {
  await blank.close();
  await game.close();
  server.close();
}
