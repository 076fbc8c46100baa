// The page's figures for BENCHMARKS.md (scripts/measure-web.sh runs it):
// two headless Chromiums side by side, one showing a blank page and one the
// game, served from localhost. For each: the CPU time of its renderer
// processes and of all its processes over ten seconds at the start question,
// and over three spells of ten seconds in play; for the game, the time from
// opening the page to the title picture on the canvas (first visits in
// fresh browsers, then later visits), and the redraws.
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

// CPU ticks of the renderers of the Chromium started with `profile`, by
// thread name (the main thread, the compositor, the audio worklet...).
function rendererThreads(profile) {
  const all = processes();
  const root = all.find((p) => p.cmdline.includes(`--user-data-dir=${profile}`) && !p.cmdline.includes('--type='));
  const renderers = all.filter((p) => p.cmdline.includes('--type=renderer') &&
    (p.ppid === root.pid || all.some((q) => q.pid === p.ppid && q.ppid === root.pid)));
  const byName = {};
  for (const r of renderers) {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${r.pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) {
      try {
        const stat = readFileSync(`/proc/${r.pid}/task/${tid}/stat`, 'latin1');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const name = tid === String(r.pid) ? 'main' : stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        byName[name] = (byName[name] || 0) + Number(fields[11]) + Number(fields[12]);
      } catch {
        // gone meanwhile
      }
    }
  }
  return byName;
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

const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1];

const server = await serveSite();
// First visits, each in a browser of its own with empty caches: the median
// of five.
const firsts = [];
for (let i = 0; i < 5; i++) {
  const fresh = await launchChromium({ viewport: { width: 1024, height: 768 } });
  try {
    await fresh.page.goto(server.url);
    firsts.push(await until('the title', () => fresh.page.evaluate(() => window.tarvenPage.state.titleShownMs), 20000));
  } finally {
    await fresh.close();
  }
}
const blank = await launchChromium({ viewport: { width: 1024, height: 768 } });
const game = await launchChromium({ viewport: { width: 1024, height: 768 } });
try {
  await blank.page.goto('data:text/html,<title>blank</title><body style="background:#101014">');
  // A first visit, then the best of five later ones (the service worker's
  // copy by then).
  const title = async () => {
    await game.page.goto(server.url);
    return until('the title', () => game.page.evaluate(() => window.tarvenPage.state.titleShownMs), 20000);
  };
  await title();
  let titleMs = Infinity;
  for (let i = 0; i < 5; i++) titleMs = Math.min(titleMs, await title());
  await until('the question', () => game.page.evaluate(() => window.tarvenPage.state.awaiting === 'NY'), 60000);
  const pair = [blank, game].map((b) => ({ profile: b.profile }));
  const question = await measure(pair);

  await game.page.keyboard.press('n');
  await until('play', () => game.page.evaluate(() => window.tarvenPage.state.awaiting === 'play'), 20000);
  // A level's first seconds cost more than the rest of it.
  await new Promise((done) => setTimeout(done, 5000));
  // Three spells of play one after another (the level lasts a minute).
  const plays = [];
  let frames = 0;
  let polls = 0;
  const threadsBefore = rendererThreads(game.profile);
  const audioBefore = await game.page.evaluate(() => window.tarvenPage.state.audioWakes);
  for (let i = 0; i < 3; i++) {
    const before = await game.page.evaluate(() => [window.tarvenPage.state.frames, window.tarvenPage.state.polls]);
    plays.push(await measure(pair));
    const after = await game.page.evaluate(() => [window.tarvenPage.state.frames, window.tarvenPage.state.polls]);
    frames += after[0] - before[0];
    polls += after[1] - before[1];
  }

  const threadsAfter = rendererThreads(game.profile);
  const audioWakes = (await game.page.evaluate(() => window.tarvenPage.state.audioWakes)) - audioBefore;

  const percent = (v) => `${v.toFixed(1)} %`;
  const row = (what, [b, g], goal) => console.log(
    `| page, ${what}: renderer CPU, game and blank page side by side | ${percent(g.renderer)} and ${percent(b.renderer)} of a core (difference ${(g.renderer - b.renderer).toFixed(1)}); all of Chromium ${percent(g.all)} and ${percent(b.all)} | ${goal} |`);
  console.log(`| page, opened to the title picture on the canvas (localhost) | first visit ${median(firsts).toFixed(0)} ms (median of 5: ${firsts.map((t) => t.toFixed(0)).join(', ')}); later visits ${titleMs.toFixed(0)} ms (best of 5) | under 250 ms |`);
  row('at the start question', question, 'within 0.5 %');
  const spell = (p) => `${percent(p[1].renderer)} and ${percent(p[0].renderer)} (${(p[1].renderer - p[0].renderer).toFixed(1)})`;
  const seconds = 3 * SECONDS;
  console.log(`| page, a level in play (${(polls / seconds).toFixed(0)} turns, ${(frames / seconds).toFixed(1)} redraws a second): renderer CPU, game and blank page side by side, three spells of ${SECONDS} s | ${plays.map(spell).join('; ')}; median difference ${median(plays.map((p) => p[1].renderer - p[0].renderer)).toFixed(1)}; all of Chromium, median ${percent(median(plays.map((p) => p[1].all)))} and ${percent(median(plays.map((p) => p[0].all)))} | within 1 % |`);
  const threads = Object.entries(threadsAfter)
    .map(([name, ticks]) => [name, ((ticks - (threadsBefore[name] || 0)) * TICK_MS) / 10 / seconds])
    .filter(([, p]) => p >= 0.05).sort((a, b) => b[1] - a[1]);
  console.log(`| page, the same spells, the game's renderer by thread (${(audioWakes / seconds).toFixed(1)} wakes of the audio device a second) | ${threads.map(([n, p]) => `${n} ${p.toFixed(2)} %`).join(', ')} | |`);
} finally {
  await blank.close();
  await game.close();
  server.close();
}
