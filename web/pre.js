// The page's side of purumochi, run inside the emscripten module before
// main(): the player's data from IndexedDB, the page's settings, fetch() for
// the game's web requests, sound on the first touch, the pause when the page
// is hidden, and window.purumochi for the page's own script and the tests.
'use strict';

Module.arguments = Module.arguments || (() => {
  const query = new URLSearchParams(location.search);
  const args = [];
  if (query.has('driver')) args.push('--driver');
  if (query.has('verbose')) args.push('--verbose');
  return args;
})();

// --- the data directory in IndexedDB
// Loaded before main() runs; written back after each frame that changed it
// (storage/browser_persist_web.cpp). When it cannot be loaded, nothing is ever
// written back, so a failed load can never overwrite what the browser holds.
Module.purumochiStorage = {
  loaded: false,
  failed: null,
  busy: false,
  again: false,
  waiting: [],
  writes: 0,
  persist() {
    if (!this.loaded) return;
    if (this.busy) {
      this.again = true;
      return;
    }
    this.busy = true;
    FS.syncfs(false, (err) => {
      this.busy = false;
      if (err) {
        console.error('purumochi: the browser did not store the progress:', err);
      } else {
        this.writes++;
      }
      if (this.again) {
        this.again = false;
        this.persist();
        return;
      }
      const waiting = this.waiting;
      this.waiting = [];
      for (const done of waiting) done(!err);
    });
  },
  // Resolves (true when written) once every change made so far is in IndexedDB.
  persisted() {
    if (!this.busy) return Promise.resolve(this.loaded);
    return new Promise((resolve) => this.waiting.push(resolve));
  },
};

Module.preRun = [].concat(Module.preRun || [], () => {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('purumochi-data');
  FS.syncfs(true, (err) => {
    if (err) {
      Module.purumochiStorage.failed = String(err);
      console.error('purumochi: the saved progress could not be read; this session will not be kept:', err);
    } else {
      Module.purumochiStorage.loaded = true;
    }
    removeRunDependency('purumochi-data');
  });
  // The page's settings: settings.conf beside the page, part of the build
  // (the game server's backend_address, say; empty by default), in the
  // desktop's config format. The date endpoint is served beside the page
  // (scripts/web) unless it names another.
  FS.mkdir('/config');
  addRunDependency('purumochi-settings');
  const write = (settings) => {
    const own = /^\s*date_url\s*=/m.test(settings) ? '' : 'date_url = "' + location.origin + '/test.php"\n';
    FS.writeFile('/config/purumochi.conf', own + settings + (settings && !settings.endsWith('\n') ? '\n' : ''));
    removeRunDependency('purumochi-settings');
  };
  fetch((Module.purumochiFiles && Module.purumochiFiles['settings.conf']) || 'settings.conf')
    .then((response) => (response.ok ? response.text() : ''))
    .then(write, () => write(''));
});

// --- the extra face (render/font_file_web.cpp): the rarer characters, fetched
// the first time a text has one; the texts drawn before are drawn again then.
Module.purumochiExtraFont = {
  state: 'idle',  // 'loading', 'ready', or 'idle' again after a failed fetch
  ready(wanted) {
    if (this.state === 'ready') return true;
    if (wanted && this.state === 'idle') this.load();
    return false;
  },
  async load() {
    this.state = 'loading';
    const name = 'fonts/extra.ttf';
    try {
      const response = await fetch((Module.purumochiFiles && Module.purumochiFiles[name]) || name);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      FS.writeFile('/fonts/extra.ttf', new Uint8Array(await response.arrayBuffer()));
      this.state = 'ready';
    } catch (e) {
      console.warn('purumochi: the face for rarer characters did not load (' + e.message + '); trying again later');
      // Asked for again by the next text that needs it, not at once.
      setTimeout(() => { this.state = 'idle'; }, 10000);
    }
  },
};

// --- web requests (device/web_fetch_web.cpp)
Module.purumochiFetch = {
  next: 1,
  results: new Map(),
  running: new Map(),
  // Limits as the desktop's libcurl has them: the whole request within
  // totalMs; cut off when fewer than lowSpeedBytes a second arrive for
  // lowSpeedSeconds; a body longer than maxBytes is an error.
  start(method, url, headerLines, body, totalMs, lowSpeedBytes, lowSpeedSeconds, maxBytes) {
    const id = this.next++;
    const controller = new AbortController();
    let why = '';
    const abort = (reason) => {
      if (!why) {
        why = reason;
        controller.abort();
      }
    };
    this.running.set(id, abort);
    const timers = [setTimeout(() => abort('timed out after ' + totalMs + ' ms'), totalMs)];
    let windowBytes = 0;
    timers.push(setInterval(() => {
      if (windowBytes < lowSpeedBytes * lowSpeedSeconds) {
        abort('fewer than ' + lowSpeedBytes + ' bytes a second for ' + lowSpeedSeconds + ' s');
      }
      windowBytes = 0;
    }, lowSpeedSeconds * 1000));
    // A status outside 2xx is an error that keeps the reply's body, so the
    // caller can read what the server said; no reply at all has status 0.
    const finish = (error, reply, status) => {
      clearTimeout(timers[0]);
      clearInterval(timers[1]);
      if (!this.running.delete(id)) return;  // cancelled
      this.results.set(id, { error, body: reply || new Uint8Array(0), status: status || 0 });
    };
    const headers = new Headers();
    for (const line of headerLines.split('\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    }
    const tooLong = 'the reply was longer than ' + maxBytes + ' bytes';
    (async () => {
      const response = await fetch(url, {
        method, headers, body: method === 'GET' || method === 'HEAD' ? undefined : body,
        signal: controller.signal, redirect: 'follow', cache: 'no-store', credentials: 'omit',
      });
      windowBytes++;
      const declared = Number(response.headers.get('content-length'));
      if (declared > maxBytes) {
        abort(tooLong);
        throw new Error(tooLong);
      }
      const chunks = [];
      let size = 0;
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        windowBytes += value.length;
        if (size > maxBytes) {
          abort(tooLong);
          throw new Error(tooLong);
        }
        chunks.push(value);
      }
      const reply = new Uint8Array(size);
      let at = 0;
      for (const c of chunks) {
        reply.set(c, at);
        at += c.length;
      }
      const ok = response.status >= 200 && response.status <= 299;
      finish(ok ? '' : 'HTTP ' + response.status, reply, response.status);
    })().catch((e) => finish(why || 'the request failed: ' + (e && e.message ? e.message : e)));
    return id;
  },
  cancel(id) {
    const abort = this.running.get(id);
    this.running.delete(id);
    if (abort) abort('cancelled');
    this.results.delete(id);
  },
};

// --- the safe area: env(safe-area-inset-*) of the page, in canvas pixels
Module.purumochiSafeInsets = () => {
  let probe = document.getElementById('purumochi-safe-area');
  if (!probe) {
    probe = document.createElement('div');
    probe.id = 'purumochi-safe-area';
    probe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;' +
      'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(probe);
  }
  const s = getComputedStyle(probe);
  const canvas = Module.canvas;
  const scale = canvas && canvas.clientWidth ? canvas.width / canvas.clientWidth : window.devicePixelRatio || 1;
  return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map((v) => (parseFloat(v) || 0) * scale);
};

// --- sound output on the audio thread
// SDL's browser audio plays through a ScriptProcessorNode, which browsers
// have deprecated: it runs on the page's main thread and stutters with it.
// Where AudioWorklet exists the node SDL asks for is a stand-in instead: SDL's
// callback still fills buffers of the size it chose, on the main thread every
// few milliseconds, and an AudioWorkletNode plays them on the audio thread
// from a queue kept about 85 ms ahead (an empty queue plays silence). Without
// AudioWorklet (an old browser, a page that is not a secure context) SDL gets
// the real ScriptProcessorNode.
Module.purumochiAudio = { path: 'none', played: 0 };
(() => {
  const Context = window.AudioContext;
  if (!Context || typeof AudioWorkletNode !== 'function' || !('audioWorklet' in Context.prototype)) return;
  const source = `
    class PurumochiOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.port.onmessage = (e) => this.queue.push(e.data);
      }
      process(inputs, outputs) {
        const out = outputs[0];
        const frames = out[0].length;
        let written = 0;
        while (written < frames && this.queue.length) {
          const chunk = this.queue[0];
          const n = Math.min(frames - written, chunk[0].length - this.offset);
          for (let c = 0; c < out.length; c++) {
            out[c].set(chunk[Math.min(c, chunk.length - 1)].subarray(this.offset, this.offset + n), written);
          }
          written += n;
          this.offset += n;
          if (this.offset === chunk[0].length) {
            this.queue.shift();
            this.offset = 0;
            this.port.postMessage(chunk[0].length);
          }
        }
        return true;
      }
    }
    registerProcessor('purumochi-output', PurumochiOutput);`;
  const moduleUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const scriptProcessor = Context.prototype.createScriptProcessor;
  Context.prototype.createScriptProcessor = function (bufferSize, inputs, outputs) {
    if (inputs !== 0 || !this.audioWorklet) return scriptProcessor.call(this, bufferSize, inputs, outputs);
    const context = this;
    const buffer = context.createBuffer(outputs, bufferSize, context.sampleRate);
    const ahead = Math.max(2 * bufferSize, Math.round(context.sampleRate * 0.085));
    let node = null;
    let queued = 0;  // frames sent to the worklet and not played yet
    let connected = false;
    const stand_in = {
      bufferSize,
      numberOfOutputs: 1,
      onaudioprocess: null,
      connect() {
        connected = true;
        if (node) node.connect(context.destination);
      },
      disconnect() {
        connected = false;
        clearInterval(timer);
        if (node) node.disconnect();
      },
    };
    const fill = () => {
      if (!node || !stand_in.onaudioprocess || context.state !== 'running') return;
      while (queued < ahead) {
        stand_in.onaudioprocess({ outputBuffer: buffer });
        const chunk = [];
        for (let c = 0; c < outputs; c++) chunk.push(buffer.getChannelData(c).slice());
        node.port.postMessage(chunk, chunk.map((d) => d.buffer));
        queued += bufferSize;
      }
    };
    const timer = setInterval(fill, 10);
    context.audioWorklet.addModule(moduleUrl).then(() => {
      node = new AudioWorkletNode(context, 'purumochi-output',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [outputs] });
      node.port.onmessage = (e) => {
        queued -= e.data;
        Module.purumochiAudio.played += e.data;
      };
      if (connected) node.connect(context.destination);
      Module.purumochiAudio.path = 'AudioWorklet';
    }).catch((e) => {
      // No worklet after all: SDL's callbacks go to a real ScriptProcessorNode.
      console.warn('purumochi: sound on the main thread (' + e.message + ')');
      clearInterval(timer);
      const real = scriptProcessor.call(context, bufferSize, 0, outputs);
      real.onaudioprocess = (event) => stand_in.onaudioprocess && stand_in.onaudioprocess(event);
      if (connected) real.connect(context.destination);
      stand_in.connect = () => real.connect(context.destination);
      stand_in.disconnect = () => real.disconnect();
      Module.purumochiAudio.path = 'ScriptProcessorNode';
    });
    return stand_in;
  };
})();

// --- sound starts on the first touch, as browsers require
const resumeSound = () => {
  const context = Module.SDL2 && Module.SDL2.audioContext;
  if (context && context.state === 'suspended') context.resume();
};
for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
  window.addEventListener(type, resumeSound, { capture: true, passive: true });
}

Module.postRun = [].concat(Module.postRun || [], () => {
  // Registered after SDL's own listener (made with the window in main()), so
  // the frame run here already sees the page hidden: a hidden page gets no
  // animation frames, and the game must still hear that it went away.
  const hidden = () => {
    if (document.visibilityState === 'hidden') Module._purumochi_frame_now();
  };
  document.addEventListener('visibilitychange', hidden);
  window.addEventListener('pagehide', () => Module._purumochi_frame_now());
  Module.purumochiReady();
});

// --- what the page's script and the tests use
const readyPromise = new Promise((resolve) => {
  Module.purumochiReady = resolve;
});
const firstFramePromise = new Promise((resolve) => {
  Module.purumochiFirstFrame = resolve;
});
window.purumochi = {
  // Resolves once main() has run: the game's first frame is on its way.
  ready: readyPromise,
  // Resolves to the time (performance.now(), ms since the page began to
  // load) at which the game's first frame was drawn.
  firstFrame: firstFramePromise,
  // Runs a scenario script as `purumochi drive` does (on a page opened with ?driver).
  drive(script, name) {
    const status = Module.ccall('purumochi_drive', 'number', ['string', 'string'], [script, name || '<page>']);
    return {
      status,
      output: UTF8ToString(Module._purumochi_drive_output()),
      errors: UTF8ToString(Module._purumochi_drive_errors()),
    };
  },
  // Reads the running game as the driver's `print EXPR` does: query('text CoinText').
  query(expression) {
    const status = Module.ccall('purumochi_query', 'number', ['string'], [expression]);
    return {
      status,
      output: UTF8ToString(Module._purumochi_drive_output()).replace(/\n$/, ''),
      errors: UTF8ToString(Module._purumochi_drive_errors()),
    };
  },
  // Where the shown element named `name` was drawn last frame, in CSS pixels
  // of the page ({ x, y, width, height }), or null.
  locate(name) {
    const text = Module.ccall('purumochi_locate', 'string', ['string'], [name]);
    if (!text) return null;
    const [x0, y0, x1, y1] = text.split(' ').map(Number);
    const canvas = Module.canvas;
    const rect = canvas.getBoundingClientRect();
    const sx = rect.width / canvas.width;
    const sy = rect.height / canvas.height;
    return { x: rect.left + x0 * sx, y: rect.top + y0 * sy, width: (x1 - x0) * sx, height: (y1 - y0) * sy };
  },
  // Resolves (true) once every save so far is written to IndexedDB.
  persisted: () => Module.purumochiStorage.persisted(),
  storage: Module.purumochiStorage,
};
