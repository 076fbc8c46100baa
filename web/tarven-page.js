// The page around the game: fetches the asset files, starts the module
// (tarven.js), queues keyboard and mouse events for the game to take when it
// polls, and plays the speaker's tones through WebAudio. Nothing here calls
// into the game: the game comes to the queue.
(function () {
  'use strict';

  const ASSETS = ['TARVEN1.OVL', 'TARVEN2.OVL', 'TARVEN.DAT'];

  // Event kinds, as the host reads them.
  const KEY = 1;
  const MOVE = 2;
  const PRESS = 3;

  // Scan codes of the PC keyboard (set 1) by the DOM's names for the physical
  // keys; each row runs on from its first code.
  const SCAN = {
    Escape: 0x01, Backspace: 0x0e, Tab: 0x0f, Enter: 0x1c, NumpadEnter: 0x1c, Space: 0x39,
    F1: 0x3b, F2: 0x3c, F3: 0x3d, F4: 0x3e, F5: 0x3f, F6: 0x40, F7: 0x41, F8: 0x42,
    F9: 0x43, F10: 0x44, F11: 0x85, F12: 0x86,
    Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f,
    ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
  };
  [
    ['Digit1 Digit2 Digit3 Digit4 Digit5 Digit6 Digit7 Digit8 Digit9 Digit0 Minus Equal', 0x02],
    ['KeyQ KeyW KeyE KeyR KeyT KeyY KeyU KeyI KeyO KeyP BracketLeft BracketRight', 0x10],
    ['KeyA KeyS KeyD KeyF KeyG KeyH KeyJ KeyK KeyL Semicolon Quote Backquote', 0x1e],
    ['Backslash KeyZ KeyX KeyC KeyV KeyB KeyN KeyM Comma Period Slash', 0x2b],
  ].forEach(([names, first]) => names.split(' ').forEach((name, i) => { SCAN[name] = first + i; }));

  const NAMED_ASCII = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  // The keystroke a DOM key event stands for, or null for keys the PC has
  // no keystroke for (Shift alone, media keys...).
  function keystroke(event) {
    let ascii = 0;
    if (event.key.length === 1) {
      const code = event.key.charCodeAt(0);
      if (code < 128) ascii = code;
    } else if (event.key in NAMED_ASCII) {
      ascii = NAMED_ASCII[event.key];
    }
    const scan = SCAN[event.code] || 0;
    return ascii === 0 && scan === 0 ? null : [ascii, scan];
  }

  // --- The speaker ---------------------------------------------------------
  // One square-wave oscillator (WebAudio's is band-limited) behind an envelope
  // that opens and closes each tone over two milliseconds, so tones do not
  // click, and a gentle low-pass, so they are not harsh.
  function createSpeaker() {
    const LATENCY = 0.05; // seconds of scheduling headroom
    const RAMP = 0.002;
    let ctx = null;
    let osc = null;
    let env = null;
    let offset = null; // audio time minus machine time, in seconds

    function start() {
      if (!ctx) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        ctx = new Context();
        osc = ctx.createOscillator();
        osc.type = 'square';
        env = ctx.createGain();
        env.gain.value = 0;
        const filter = ctx.createBiquadFilter();
        filter.type = 'lowpass';
        filter.frequency.value = 6000;
        const volume = ctx.createGain();
        volume.gain.value = 0.12;
        osc.connect(env).connect(filter).connect(volume).connect(ctx.destination);
        osc.start();
      }
      if (ctx.state === 'suspended') ctx.resume();
    }

    function running() {
      return ctx !== null && ctx.state === 'running';
    }

    // Machine seconds to audio seconds: a steady offset, set again only when
    // the two clocks have drifted apart, so queued tones stay back to back.
    function audioTime(machineSeconds, nowSeconds) {
      const expected = ctx.currentTime + LATENCY - nowSeconds;
      if (offset === null || Math.abs(offset - expected) > 0.03) offset = expected;
      return machineSeconds + offset;
    }

    function play(t0, t1, frequency) {
      const ramp = Math.min(RAMP, (t1 - t0) / 4);
      osc.frequency.setValueAtTime(frequency, t0);
      env.gain.setValueAtTime(0, t0);
      env.gain.linearRampToValueAtTime(1, t0 + ramp);
      env.gain.setValueAtTime(1, t1 - ramp);
      env.gain.linearRampToValueAtTime(0, t1);
    }

    return {
      start,
      tone(startSeconds, nowSeconds, frequency, seconds) {
        if (!running()) return;
        const begin = audioTime(startSeconds, nowSeconds);
        const t0 = Math.max(begin, ctx.currentTime);
        const t1 = begin + seconds;
        if (t1 - t0 < 0.001) return;
        play(t0, t1, frequency);
        page.state.tones++;
      },
      silence(atSeconds, nowSeconds) {
        if (!running()) return;
        const t = Math.max(audioTime(atSeconds, nowSeconds), ctx.currentTime);
        if (env.gain.cancelAndHoldAtTime) {
          env.gain.cancelAndHoldAtTime(t);
          env.gain.linearRampToValueAtTime(0, t + RAMP);
        } else {
          env.gain.cancelScheduledValues(t);
          env.gain.setTargetAtTime(0, t, RAMP / 3);
        }
      },
      beep() {
        if (!running()) return;
        const t0 = ctx.currentTime + 0.01;
        play(t0, t0 + 0.15, 880);
      },
    };
  }

  // --- The page --------------------------------------------------------------

  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const fullscreen = document.getElementById('fullscreen');
  const params = new URLSearchParams(location.search);

  const page = {
    canvas,
    queue: [],
    wake: null,
    files: {},
    speaker: createSpeaker(),
    // Machine time per real time. Only the tests raise it, to play a whole
    // game in seconds.
    speed: Number(params.get('speed')) || 1,
    // What the game is doing, for the page and its tests: the screen shown,
    // frames drawn, keys and clicks taken, polls made, tones played, and
    // whether it waits for a key with none waiting.
    state: {
      mode: 'text', frames: 0, delivered: 0, polls: 0, tones: 0, waitingForKey: false,
      ended: false, status: null, fatal: null,
    },
    onEnd(status) {
      const fatal = page.state.fatal;
      show(fatal ? 'The game stopped: ' + fatal
        : status === 0 ? 'The game has ended. Reload the page to play again.'
          : 'The game could not start (status ' + status + ').');
    },
  };
  window.tarvenPage = page;

  function show(text) {
    message.textContent = text;
    message.hidden = false;
  }

  function post(event) {
    const last = page.queue[page.queue.length - 1];
    // Only the latest position of a run of moves matters.
    if (event[0] === MOVE && last && last[0] === MOVE) {
      page.queue[page.queue.length - 1] = event;
    } else {
      page.queue.push(event);
    }
    if (page.wake) page.wake();
  }

  // The canvas in mouse units: x 0..639 (two a pixel), y 0..199.
  function mouseAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) / box.width) * 640);
    const y = Math.floor(((event.clientY - box.top) / box.height) * 200);
    return [MOVE, Math.min(639, Math.max(0, x)), Math.min(199, Math.max(0, y))];
  }

  window.addEventListener('keydown', (event) => {
    page.speaker.start();
    if (event.ctrlKey || event.altKey || event.metaKey) return; // the browser's own
    const key = keystroke(event);
    if (!key) return;
    event.preventDefault();
    post([KEY, key[0], key[1]]);
  }, true);

  canvas.addEventListener('mousemove', (event) => post(mouseAt(event)));
  canvas.addEventListener('mousedown', (event) => {
    page.speaker.start();
    event.preventDefault();
    post(mouseAt(event));
    if (event.button === 0) post([PRESS, 0, 0]);
    if (event.button === 2) post([PRESS, 1, 0]);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('mousedown', () => page.speaker.start());

  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen();
    }
    fullscreen.blur(); // keep Space for the game
  });

  async function fetchAsset(name) {
    try {
      const response = await fetch(name, { cache: 'no-cache' });
      // A missing file is left out: the game itself reports it.
      if (response.ok) page.files[name] = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      console.warn('tarven: cannot fetch ' + name + ': ' + error);
    }
  }

  async function start() {
    await Promise.all(ASSETS.map(fetchAsset));
    window.tarven = await createTarven({
      tarvenPage: page,
      printErr: (text) => console.warn(text),
      onAbort: (what) => show('The game stopped: ' + what),
    });
  }

  start().catch((error) => show('The game could not start: ' + error));
})();
