// The page around the game: fetches the module and the asset files at once,
// starts the module (tarven.js), queues keyboard, pointer and on-screen key
// events for the game to take when it polls, shows its frames scaled evenly
// and plays the speaker. Nothing here calls into the game: the game comes to
// the queue.
(function () {
  'use strict';

  const ASSETS = ['TARVEN1.OVL', 'TARVEN2.OVL', 'TARVEN.DAT'];

  // Event kinds, as the host reads them.
  const KEY = 1;
  const MOVE = 2;
  const PRESS = 3;

  // The DOM's names for the physical keys (KeyboardEvent.code) in the game's
  // keyboard table; the keystrokes themselves are the game's to make.
  const KEY_NAMES = {
    Escape: 'esc', Backspace: 'backspace', Tab: 'tab', Enter: 'enter', Space: 'space',
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.', Slash: '/',
    IntlBackslash: '102nd', Insert: 'ins', Home: 'home', PageUp: 'pgup', Delete: 'del',
    End: 'end', PageDown: 'pgdn', ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left',
    ArrowRight: 'right', NumpadDivide: 'kp/', NumpadMultiply: 'kp*', NumpadSubtract: 'kp-',
    NumpadAdd: 'kp+', NumpadEnter: 'kpenter', NumpadDecimal: 'kp.',
  };

  function keyName(code) {
    if (code in KEY_NAMES) return KEY_NAMES[code];
    const match = /^(Key|Digit|Numpad|F)([A-Z0-9]+)$/.exec(code);
    if (!match) return '';
    const [, kind, rest] = match;
    if (kind === 'Key') return rest.toLowerCase();
    if (kind === 'Digit') return rest;
    return (kind === 'Numpad' ? 'kp' : 'f') + rest;
  }

  // What the game is told of a key: its name in the table, the ASCII
  // character the browser typed (0 if none) and the modifiers (1 Shift,
  // 2 Num Lock); null for keys that mean nothing to it (Shift alone...).
  function keystroke(event) {
    const name = keyName(event.code);
    const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    const typed = code < 128 ? code : 0;
    if (!name && !typed) return null;
    const numLock = event.getModifierState && event.getModifierState('NumLock');
    return [name, typed, (event.shiftKey ? 1 : 0) | (numLock ? 2 : 0)];
  }

  // --- The speaker ---------------------------------------------------------
  // The samples come from the game's module, drawn by the window's own
  // synthesis; an audio worklet (tarven-speaker.js) plays them, asking for a
  // block whenever it runs low. The page answers between the game's turns.
  // Once nothing more would sound (most of the time: a level's clock ticks
  // for 5 ms a second) the worklet is told so and plays silence without
  // asking, until the game sounds again; a tenth of a second after it has
  // played out, the audio device rests too (between the clock's ticks, on
  // a text page), and the next sound wakes it. A tune loses nothing by
  // it: its next notes are queued ahead of their time. Sound starts with the
  // first key or tap, as browsers require.
  function createSpeaker(restMs) {
    const BLOCK = 1024; // samples a block, as tarven-speaker.js has it
    const QUIET = -1; // the message that says nothing more sounds for now
    let context = null;
    let node = null;
    let opening = null;
    let quiet = false; // nothing sounds (the worklet was told so)
    let connected = false; // off the graph once quiet and all was played
    let restTimer = 0;

    // Quiet and played out for restMs: the audio device rests until the
    // game sounds again (wake), which costs the first sound a moment.
    function rest() {
      if (!quiet || connected || !context || context.state !== 'running' || restTimer) return;
      restTimer = setTimeout(() => {
        restTimer = 0;
        if (quiet && !connected && context.state === 'running') {
          page.state.audioRests++;
          context.suspend();
        }
      }, restMs);
    }

    function connect() {
      if (window.tarven && context) window.tarven._tarven_audio_open(context.sampleRate);
    }

    // The next block of samples, or null once nothing more sounds (then the
    // speaker is quiet until the game sounds again).
    function draw() {
      const module = window.tarven;
      const state = page.state;
      if (module._tarven_audio_quiet()) {
        quiet = true;
        state.audioQuiets++;
        return null;
      }
      const at = module._tarven_audio_fill(BLOCK) >> 2;
      const samples = module.HEAPF32.subarray(at, at + BLOCK);
      state.audioBlocks++;
      let peak = 0;
      for (let i = 0; i < BLOCK; i++) peak = Math.max(peak, Math.abs(samples[i]));
      state.audioPeak = Math.max(state.audioPeak, peak);
      return { samples, peak };
    }

    // A block for the worklet; one of silence goes as its length alone.
    function feed() {
      if (!window.tarven || !node || !node.port || quiet) return;
      const drawn = draw();
      if (!drawn) {
        node.port.postMessage(QUIET);
      } else if (drawn.peak === 0) {
        node.port.postMessage(BLOCK);
      } else {
        const block = drawn.samples.slice();
        node.port.postMessage(block, [block.buffer]);
      }
    }

    // Off the graph once nothing sounds and all was played, the audio
    // thread runs no script 375 times a second.
    function playedOut() {
      if (!quiet || !connected) return;
      node.disconnect();
      connected = false;
      rest();
    }

    // Without worklets (a page served over plain http from another machine)
    // the older script processor plays the same blocks on the page's thread.
    function openProcessor() {
      if (!context.createScriptProcessor) throw new Error('no way to play samples here');
      node = context.createScriptProcessor(BLOCK, 0, 1);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const drawn = window.tarven && !quiet ? draw() : null;
        if (drawn) {
          out.set(drawn.samples);
        } else {
          out.fill(0);
          playedOut();
        }
      };
    }

    async function open() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      context = new Context({ latencyHint: 'playback' });
      // Worklets need a secure context (https or localhost).
      if (context.audioWorklet) {
        await context.audioWorklet.addModule('tarven-speaker.js');
        node = new AudioWorkletNode(context, 'tarven-speaker', {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        });
        node.port.onmessage = (event) => {
          if (event.data === QUIET) {
            playedOut();
            return;
          }
          for (let i = 0; i < event.data; i++) feed();
        };
      } else {
        openProcessor();
      }
      node.connect(context.destination);
      connected = true;
      connect();
      if (document.hidden) context.suspend();
    }

    return {
      start() {
        if (!opening) {
          opening = open().catch((error) => console.warn('tarven: no sound: ' + error));
        } else if (context && context.state === 'suspended' && !document.hidden) {
          context.resume().then(rest);
        }
      },
      // A new module (a new sitting) draws its own samples.
      connect,
      // The game queued a tone or the beep: after a quiet spell the worklet
      // gets its first blocks at once (the script processor asks for its
      // own), drawn from the clock again.
      wake() {
        if (!quiet || !window.tarven) return;
        quiet = false;
        clearTimeout(restTimer);
        restTimer = 0;
        page.state.audioWakes++;
        if (node && !connected) {
          node.connect(context.destination);
          connected = true;
        }
        if (context.state === 'suspended' && !document.hidden) context.resume();
        window.tarven._tarven_audio_wake();
        feed();
        feed();
      },
      pause() {
        if (context) context.suspend();
      },
      // The page is seen again: sound resumes unless it was resting.
      resume() {
        if (context && !(quiet && !connected)) context.resume();
      },
      running: () => Boolean(context) && context.state === 'running',
    };
  }

  // --- The score table in the browser's storage --------------------------------
  // The game's folder lives in memory; its score file is kept in
  // localStorage, base64 of its exact bytes, under 'tarven:' and its name.
  // Only that key is read back: anything else stored under the prefix is
  // left alone. Tabs share the table as copies of the game share a folder:
  // the game reads it again and sorts its entry in under a lock they all
  // take (the Web Locks API; where it is missing, plain http from another
  // machine, a lock kept in storage itself), so two games ending together
  // both keep their entries.
  function createStore(say) {
    const PREFIX = 'tarven:';
    const LOCK_NAME = 'tarven score table';
    // The lock held in storage where Web Locks are missing: "owner expiry".
    const LOCK_KEY = 'tarven-lock';
    // Waited for at most (then the game writes without it, as the window
    // does); held at most, so a tab closed while holding it frees it.
    const LOCK_WAIT_MS = 5000;
    const LOCK_HOLD_MS = 3000;
    const me = Math.random().toString(36).slice(2) + Date.now().toString(36);

    let storage = null;
    try {
      storage = window.localStorage;
      storage.getItem(LOCK_KEY);
    } catch (error) {
      storage = null; // a profile that keeps no site data (SecurityError)
    }
    let name = null; // the score file's name, from the game
    let limit = 0; // and the most bytes it reads of it
    let untouchable = false; // an unread value that could not be set aside
    let release = null;
    let heldInStorage = false;

    const keyOf = () => PREFIX + name;

    // The stored bytes, or null. A value that is no base64 of a text the
    // game could have written is set aside under a key of its own, never
    // deleted, and the game starts with its default table.
    function read() {
      if (!storage || untouchable) return null;
      const value = storage.getItem(keyOf());
      if (value === null) return null;
      const bytes = decode(value);
      if (bytes) return bytes;
      const aside = 'tarven-unread:' + name + ' ' + new Date().toISOString();
      try {
        storage.setItem(aside, value);
        storage.removeItem(keyOf());
        say(`The score table kept in this browser could not be read. It is set aside as "${aside}"; ` +
          'the game starts with a new table.');
      } catch (error) {
        untouchable = true;
        say('The score table kept in this browser could not be read, nor set aside (' + error.name +
          '): it is left as it is, and the scores of this visit are not kept.');
      }
      return null;
    }

    function decode(value) {
      let text;
      try {
        text = atob(value);
      } catch (error) {
        return null;
      }
      if (text.length > limit) return null;
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) {
        const c = text.charCodeAt(i);
        // Lines of printable ASCII: all the game ever writes there.
        if ((c < 32 || c > 126) && c !== 9 && c !== 10 && c !== 13) return null;
        bytes[i] = c;
      }
      return bytes;
    }

    const pause = (ms) => new Promise((done) => setTimeout(done, ms));

    // Until another tab changes the lock kept in storage, or `ms`.
    function lockChangeOr(ms) {
      return new Promise((done) => {
        const changed = (event) => {
          if (event.key === LOCK_KEY || event.key === null) finish();
        };
        const timer = setTimeout(finish, ms);
        function finish() {
          clearTimeout(timer);
          window.removeEventListener('storage', changed);
          done();
        }
        window.addEventListener('storage', changed);
      });
    }

    // A write reaches the other tabs a moment later: the lock is ours when
    // it still names us after that moment (the last of two tabs writing at
    // once wins).
    async function lockInStorage() {
      const giveUp = Date.now() + LOCK_WAIT_MS;
      while (Date.now() < giveUp) {
        const [owner, expiry] = (storage.getItem(LOCK_KEY) || '').split(' ');
        if (!owner || !(Number(expiry) > Date.now())) {
          storage.setItem(LOCK_KEY, me + ' ' + (Date.now() + LOCK_HOLD_MS));
          await pause(50);
          if ((storage.getItem(LOCK_KEY) || '').startsWith(me + ' ')) {
            heldInStorage = true;
            return;
          }
        }
        await lockChangeOr(100 + Math.random() * 100);
      }
    }

    return {
      // For the page's tests: '', 'waiting' for the lock or 'held'.
      status: '',

      // At the start of a sitting: the table kept, or null.
      load(fileName, fileLimit) {
        name = fileName;
        limit = fileLimit;
        if (!storage) {
          say('This browser keeps no data for this page: the game plays, but its scores are not kept.');
          return null;
        }
        return read();
      },

      // Resolves with the table stored now once this tab holds the lock (or
      // has waited long enough); never rejects.
      async lock() {
        if (!storage || untouchable) return null;
        this.status = 'waiting';
        try {
          if (navigator.locks) {
            await new Promise((held) => {
              const signal = AbortSignal.timeout ? AbortSignal.timeout(LOCK_WAIT_MS) : undefined;
              navigator.locks.request(LOCK_NAME, { signal }, () => {
                held();
                return new Promise((done) => { release = done; });
              }).catch(() => held());
            });
          } else {
            await lockInStorage();
          }
          this.status = 'held';
          return read();
        } catch (error) {
          console.warn('tarven: the score table is written without the lock: ' + error);
          return null;
        }
      },

      unlock() {
        this.status = '';
        if (release) release();
        release = null;
        if (heldInStorage) {
          heldInStorage = false;
          try {
            if ((storage.getItem(LOCK_KEY) || '').startsWith(me + ' ')) storage.removeItem(LOCK_KEY);
          } catch (error) {
            // it expires by itself
          }
        }
      },

      // The game replaced the score file (under the lock): `bytes`, or null
      // and why it could not be read.
      keep(bytes, problem) {
        if (!storage || untouchable) return;
        try {
          if (!bytes) throw new Error(problem);
          let text = '';
          for (let i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);
          storage.setItem(keyOf(), btoa(text));
        } catch (error) {
          say('The score table could not be kept in this browser (' + (error.name === 'Error'
            ? error.message : error.name) + ').');
        }
      },

      // The table another tab stored, { file, bytes } for the game's folder
      // (null when it cannot be read: it is set aside at the next lock).
      changed(event) {
        if (!name || event.key !== keyOf() || event.newValue === null) return null;
        const bytes = decode(event.newValue);
        return bytes && { file: name, bytes };
      },
    };
  }

  // --- Keys on the screen ------------------------------------------------------
  // The keys of each question, by its letters in alphabetical order (as the
  // web host gives them), in the order the game lists them, with what each
  // does there; other letters are shown alone.
  const ANSWERS = {
    NY: [['Y', 'Yes'], ['N', 'No']],
    CNQ: [['C', 'Continue'], ['N', 'New game'], ['Q', 'Quit']],
    NQ: [['N', 'New game'], ['Q', 'Quit']],
    DQ: [['Q', 'Quit'], ['D', 'Don\u2019t quit']],
    GR: [['G', 'Play'], ['R', 'Read again']],
  };
  const PLAY_KEYS = [['space', 'Space', 'Water'], ['s', 'S', 'Sound'], ['p', 'P', 'Pause'], ['q', 'Q', 'Quit']];

  // The keys [name, key cap, meaning] for what the game awaits (see the web
  // host): "play" in the play loop, "*" any key, "#" typed keystrokes, else
  // the letters of a question.
  function keysFor(awaiting) {
    if (awaiting === 'play') return PLAY_KEYS;
    if (awaiting === '*') return [['space', 'Space', 'Continue']];
    if (awaiting === '#' || !awaiting) return [];
    const answers = ANSWERS[awaiting] || [...awaiting].map((c) => [c, '']);
    return answers.map(([c, meaning]) => [c.toLowerCase(), c, meaning]);
  }

  // --- The page --------------------------------------------------------------

  const app = document.getElementById('app');
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const message = document.getElementById('message');
  const keyBar = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const typed = document.getElementById('typed');
  const restart = document.getElementById('restart');
  const fullscreen = document.getElementById('fullscreen');
  const notice = document.getElementById('notice');
  const params = new URLSearchParams(location.search);

  // The frame as the game made it, one canvas pixel a pixel; the visible
  // canvas shows it enlarged.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const screenContext = canvas.getContext('2d', { alpha: false });
  let frame = null;

  // Machine time stands still while the page is hidden: a hidden tab is a PC
  // put on standby. The game's clock is the time of day, which the machine
  // keeps from its own time, so the level clock stops with it and no rule of
  // the game sees the pause.
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;

  const page = {
    canvas,
    source,
    queue: [],
    wake: null,
    files: {},
    // A quiet speaker lets the audio device rest after 100 ms (?rest=MS:
    // another wait, for the tests).
    speaker: createSpeaker(Number(params.get('rest')) || 100),
    store: createStore(tell),
    // Machine time per real time. Only the tests raise it, to play a whole
    // game in seconds.
    speed: Number(params.get('speed')) || 1,
    // Turns of the browser a second in play (?looks=4: the window's rule,
    // for measuring the two side by side).
    looks: Math.floor(Number(params.get('looks'))) || 1,
    state: null,
    clock: () => (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenTotal,
    present,
    onAwaiting: showKeys,
    onEnd,
  };
  window.tarvenPage = page;

  // What the game is doing, for the page and its tests: the screen shown,
  // frames drawn, keys and clicks taken, polls made, tones played, what it
  // waits for, and whether it waits for a key with none waiting.
  function freshState() {
    return {
      mode: 'text', frames: 0, delivered: 0, polls: 0, tones: 0, waitingForKey: false,
      awaiting: '', ended: false, status: null, fatal: null, titleShownMs: null,
      audioBlocks: 0, audioPeak: 0, audioQuiets: 0, audioWakes: 0, audioRests: 0,
    };
  }

  // What the page has to tell about the visit (the scores' storage), under
  // the picture, each thing once.
  function tell(text) {
    const lines = notice.textContent ? notice.textContent.split('\n') : [];
    if (lines.includes(text)) return;
    notice.textContent = [...lines, text].join('\n');
    notice.hidden = false;
  }

  function show(text) {
    message.textContent = text;
    message.hidden = !text;
  }

  function running() {
    return page.state !== null && !page.state.ended;
  }

  function post(event) {
    if (!running()) return;
    const last = page.queue[page.queue.length - 1];
    // Only the latest position of a run of moves matters.
    if (event[0] === MOVE && last && last[0] === MOVE) {
      page.queue[page.queue.length - 1] = event;
    } else {
      page.queue.push(event);
    }
    if (page.wake) page.wake();
  }

  // A key by its name in the game's keyboard table, pressed alone.
  function postKey(name) {
    post([KEY, name, 0, 0]);
  }

  // --- The picture -------------------------------------------------------------

  // `parts`: the rectangles that changed since the last frame, four numbers
  // each (x0, y0, x1, y1: x1 and y1 past the end); without them, all of it.
  function present(pixels, width, height, parts) {
    // When the title was shown (the first picture on the graphics screen),
    // in ms since the page was opened.
    if (width === 320 && page.state.titleShownMs === null && !allBlack(pixels)) {
      page.state.titleShownMs = performance.now();
    }
    const resized = source.width !== width || source.height !== height || !frame;
    if (resized) {
      source.width = width;
      source.height = height;
      frame = sourceContext.createImageData(width, height);
      app.dataset.mode = width === 320 ? 'graphics' : 'text';
    }
    frame.data.set(pixels);
    if (resized || !parts) {
      sourceContext.putImageData(frame, 0, 0);
      if (resized) fit(); // which draws it
      else draw();
      return;
    }
    for (let i = 0; i + 3 < parts.length; i += 4) {
      const [x0, y0, x1, y1] = parts.subarray(i, i + 4);
      sourceContext.putImageData(frame, 0, 0, x0, y0, x1 - x0, y1 - y0);
      draw(x0, y0, x1 - x0, y1 - y0);
    }
  }

  function allBlack(pixels) {
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] !== 0 || pixels[i + 1] !== 0 || pixels[i + 2] !== 0) return false;
    }
    return true;
  }

  // The source's pixels (x, y, w, h), all by default, enlarged onto the canvas.
  function draw(x = 0, y = 0, w = source.width, h = source.height) {
    const kx = canvas.width / source.width;
    const ky = canvas.height / source.height;
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, x, y, w, h, x * kx, y * ky, w * kx, h * ky);
  }

  // The largest 4:3 picture the stage holds, in whole device pixels; the
  // canvas holds the frame enlarged by the smallest whole numbers that cover
  // it, as the window does, and the browser smooths it down the rest.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    let w = Math.floor(stage.clientWidth * ratio);
    let h = Math.floor(stage.clientHeight * ratio);
    if (w * 3 > h * 4) w = Math.floor((h * 4) / 3);
    else h = Math.floor((w * 3) / 4);
    if (w < 1 || h < 1) return;
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    const kx = Math.max(1, Math.ceil(w / source.width));
    const ky = Math.max(1, Math.ceil(h / source.height));
    if (canvas.width !== kx * source.width || canvas.height !== ky * source.height) {
      canvas.width = kx * source.width;
      canvas.height = ky * source.height;
    }
    // Before the game's first frame there is nothing to draw.
    if (frame) draw();
  }

  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);
  // A zoom or a move to a screen of another density changes the device
  // pixels under the same CSS size, which neither of the above reports.
  (function watchDensity() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchDensity();
    }, { once: true });
  })();

  // --- Keys on the screen ----------------------------------------------------

  function showKeys(awaiting) {
    const keys = keysFor(awaiting);
    keyBar.replaceChildren(...keys.map(([name, cap, meaning]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.key = name;
      const capText = document.createElement('b');
      capText.textContent = cap;
      button.append(capText);
      if (meaning) {
        const meaningText = document.createElement('span');
        meaningText.textContent = meaning;
        button.append(meaningText);
      }
      return button;
    }));
    const wantsText = awaiting === '#';
    if (wantsText !== !typing.hidden) {
      typing.hidden = !wantsText;
      typed.value = '';
      // A phone shows its own keyboard for a focused text field; a desktop
      // player just types.
      if (wantsText && touch()) typed.focus();
      if (!wantsText) typed.blur();
    }
  }

  keyBar.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    page.speaker.start();
    postKey(button.dataset.key);
  });

  // Letters typed into the field, soft keyboards included: phones often send
  // keydown events without the key, so the text that arrives is what counts.
  typed.addEventListener('input', () => {
    for (const c of typed.value) {
      if (c.charCodeAt(0) >= 128) continue;
      post([KEY, '', c.charCodeAt(0), 0]);
    }
    typed.value = '';
  });
  typing.addEventListener('submit', (event) => {
    event.preventDefault();
    page.speaker.start();
    postKey('enter');
  });

  function touch() {
    return document.documentElement.classList.contains('touch');
  }

  function checkTouch() {
    const coarse = matchMedia('(pointer: coarse)').matches || params.has('touch');
    document.documentElement.classList.toggle('touch', coarse);
  }
  checkTouch();
  matchMedia('(pointer: coarse)').addEventListener('change', checkTouch);

  // --- Keyboard and pointer ----------------------------------------------------

  window.addEventListener('keydown', (event) => {
    if (!running()) return; // the page's keys are the browser's again
    page.speaker.start();
    if (event.ctrlKey || event.altKey || event.metaKey) return; // the browser's own
    if (event.target === typed && event.key !== 'Enter' && event.key !== 'Backspace') return;
    if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) {
      return; // a focused button of the page
    }
    const key = keystroke(event);
    if (!key) return;
    event.preventDefault();
    post([KEY, ...key]);
  }, true);

  // The canvas in mouse units: x 0..639 (two a pixel), y 0..199.
  function mouseAt(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) / box.width) * 640);
    const y = Math.floor(((event.clientY - box.top) / box.height) * 200);
    return [MOVE, Math.min(639, Math.max(0, x)), Math.min(199, Math.max(0, y))];
  }

  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') post(mouseAt(event));
  });
  canvas.addEventListener('pointerdown', (event) => {
    page.speaker.start();
    event.preventDefault();
    const awaiting = page.state && page.state.awaiting;
    // A tap is a key where the game waits for one: any key, or the keyboard
    // for the initials. A mouse stays a mouse, as in the window.
    if (event.pointerType !== 'mouse' && (awaiting === '*' || awaiting === '#')) {
      if (awaiting === '*') postKey('space');
      else typed.focus();
      return;
    }
    post(mouseAt(event));
    if (event.button === 0) post([PRESS, 0, 0]);
    if (event.button === 2) post([PRESS, 1, 0]);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('pointerdown', () => page.speaker.start());

  // The button says how to leave too (Esc, on a keyboard).
  function labelFullscreen() {
    fullscreen.textContent = !document.fullscreenElement ? 'Fullscreen'
      : touch() ? 'Leave fullscreen' : 'Leave fullscreen (Esc)';
  }
  document.addEventListener('fullscreenchange', labelFullscreen);

  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (app.requestFullscreen) {
      app.requestFullscreen().catch(() => {});
    }
    fullscreen.blur(); // keep Space for the game
  });

  // Another tab stored a new table: the game's folder has it too, for the
  // table this tab shows (the game reads it again under the lock to write).
  window.addEventListener('storage', (event) => {
    const table = page.store.changed(event);
    if (table && running() && window.tarven) window.tarven.FS.writeFile(table.file, table.bytes);
  });

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
      page.speaker.pause();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      page.speaker.resume();
    }
  });

  // --- Loading, the end and playing again -------------------------------------------

  function onEnd(status) {
    const fatal = page.state.fatal;
    show(fatal ? 'The game stopped: ' + fatal
      : status === 0 ? 'The game has ended.'
        : 'The game could not start (status ' + status + ').');
    showKeys('');
    app.dataset.ended = '';
    restart.hidden = false;
    page.queue.length = 0;
  }

  async function fetchAsset(name) {
    try {
      const response = await fetch(name);
      // A missing file is left out: the game itself reports it.
      if (response.ok) page.files[name] = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      console.warn('tarven: cannot fetch ' + name + ': ' + error);
    }
  }

  // The module compiles while it downloads, beside the asset files: begun
  // by the page's head, else here.
  async function compileGame() {
    const begun = window.tarvenCompiling;
    window.tarvenCompiling = null;
    const module = begun && (await begun);
    if (module) return module;
    if (WebAssembly.compileStreaming) {
      try {
        return await WebAssembly.compileStreaming(fetch('tarven.wasm'));
      } catch (error) {
        // A server without the wasm type: compiled from the bytes below.
      }
    }
    const response = await fetch('tarven.wasm');
    if (!response.ok) throw new Error('tarven.wasm: ' + response.status + ' ' + response.statusText);
    return WebAssembly.compile(await response.arrayBuffer());
  }

  let compiled = null;

  async function start() {
    page.state = freshState();
    page.queue.length = 0;
    show('');
    restart.hidden = true;
    delete app.dataset.ended;
    showKeys('');
    const [wasm] = await Promise.all([compiled || compileGame(), ...ASSETS.map(fetchAsset)]);
    compiled = wasm;
    window.tarven = await createTarven({
      tarvenPage: page,
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm));
        return {};
      },
      printErr: (text) => console.warn(text),
      onAbort: (what) => show('The game stopped: ' + what),
    });
    page.speaker.connect();
  }

  // The sitting so far, written down by the game as a script the runner
  // replays (tarven-run FILE), saved as a file.
  const recording = document.getElementById('recording');
  recording.addEventListener('click', () => {
    recording.blur(); // keep Space for the game
    const game = window.tarven;
    if (!game || !game._tarven_recording) return;
    const at = game._tarven_recording();
    let end = at;
    while (game.HEAPU8[end] !== 0) end++;
    const text = new TextDecoder().decode(game.HEAPU8.slice(at, end));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = 'tarven-sitting.txt';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  // A new sitting in place: a fresh module; the score table is kept in the
  // browser's storage and comes back with it.
  restart.addEventListener('click', () => {
    if (running()) return;
    restart.blur();
    start().catch((error) => show('The game could not start: ' + error));
  });

  if (location.protocol === 'file:') {
    show('Opened from a file, the browser will not let the page load the game. Serve this folder ' +
      'over HTTP instead: run "python3 -m http.server" in it and open http://localhost:8000/ ' +
      '(or scripts/web.sh from the source).');
    return;
  }

  // Kept in the browser's cache by the service worker, the game plays with
  // no network after the first visit.
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('tarven: ' + error));
  }

  start().catch((error) => show('The game could not start: ' + error));
})();
