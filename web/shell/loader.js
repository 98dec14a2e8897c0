// Starts the game in the page: checks what the browser must have, installs the service worker
// (the game offline, and cross-origin isolation where the server sends none: service-worker.js),
// makes sure no other tab runs the game on the same saved progress, restores that progress from
// the browser's storage (storage.js), fetches the data folder as files beside the page into the
// game's file system, and runs tintwise.js. window.tintwise is the page's handle on the game for
// automation: script(lines) plays script lines as --script - reads them, dump() returns the
// state dump, lines holds what the game printed, log what it logged.
"use strict";
(async function () {
  const canvas = document.getElementById("canvas");
  const say = (text) => {
    document.getElementById("message").textContent = text;
    document.body.classList.add("failed");
  };
  const progress = (text) => {
    const shown = document.getElementById("starting-progress");
    if (shown) shown.textContent = text;
  };

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    say("Tintwise cannot start: this browser does not run WebAssembly, or it is turned off. " +
        "A recent Chrome, Firefox, Safari or Edge runs it.");
    return;
  }
  const probe = document.createElement("canvas");
  if (!(probe.getContext("webgl2") || probe.getContext("webgl"))) {
    say("Tintwise cannot start: this browser cannot draw with WebGL, or it is turned off " +
        "(check that hardware acceleration is allowed in its settings).");
    return;
  }

  const workers = "serviceWorker" in navigator && window.isSecureContext;
  if (workers) {
    // A new build, fully fetched, waits for the old one's pages: a page that starts lets it
    // take over now, with one reload before anything of the game runs.
    const registration = await navigator.serviceWorker.getRegistration().catch(() => null);
    if (registration && registration.waiting && navigator.serviceWorker.controller) {
      progress("Updating");
      navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
      registration.waiting.postMessage("take-over");
      return;
    }
  }
  if (!self.crossOriginIsolated) {
    // Threads share memory only in an isolated page: once the service worker is in place (it
    // keeps the game offline too, so the first visit fetches it all here) a reload gives the
    // page its headers. Tried once, so a refusal never loops.
    const tried = sessionStorage.getItem("tintwise-isolation");
    if (workers && !tried) {
      sessionStorage.setItem("tintwise-isolation", "1");
      progress("Getting ready to play offline");
      navigator.serviceWorker.register("service-worker.js").then(
          () => navigator.serviceWorker.ready).then(
          () => location.reload(),
          (error) => say("Tintwise cannot start: the page could not be isolated (" + error + ")."));
      return;
    }
    say("Tintwise cannot start: it needs a cross-origin isolated page (the server's " +
        "Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy headers, or a secure " +
        "address where its service worker can add them).");
    return;
  }
  sessionStorage.removeItem("tintwise-isolation");
  // The page keeps itself for offline play once its own files are in (a failure here only
  // costs that): the worker's fetches then come from the browser's cache, never competing with
  // the page's first ones.
  const keepOffline = () => {
    if (workers)
      navigator.serviceWorker.register("service-worker.js").catch(
          (error) => console.warn("Tintwise: no offline copy (" + error + ")"));
  };

  // One tab at a time plays on the progress this browser keeps: a second would keep its own
  // copy and overwrite the first one's. The lock goes with the tab, however it closes.
  if (navigator.locks) {
    const held = await new Promise((resolve) => {
      navigator.locks.request("tintwise-game", { ifAvailable: true }, (lock) => {
        resolve(!!lock);
        return lock ? new Promise(() => {}) : null;  // held until the tab goes
      });
    });
    if (!held) {
      say("Tintwise is already open in another tab or window of this browser. Play there, or " +
          "close it and this tab starts the game: two at once would overwrite each other's " +
          "progress.");
      window.tintwise = { elsewhere: true };
      navigator.locks.request("tintwise-game", () => location.reload());
      return;
    }
  }

  const lines = [];
  const log = [];
  const watchers = [];
  const handle = {
    lines,
    log,  // the game's log lines, as its standard error shows them
    // Plays script lines (a string, one command a line), as --script - would read them.
    script(text) {
      const bytes = Module.lengthBytesUTF8(text) + 1;
      const at = Module._malloc ? Module._malloc(bytes) : 0;
      if (!at) throw new Error("the game is not running");
      Module.stringToUTF8(text, at, bytes);
      Module._tintwise_script(at);
      Module._free(at);
    },
    // The state dump, parsed; null once the game has ended.
    dump() {
      const at = Module._tintwise_dump();
      if (!at) return null;
      const text = Module.UTF8ToString(at);
      Module._free(at);
      return JSON.parse(text);
    },
    // Resolves with the first line the game prints that `match` (a function) accepts.
    waitForLine(match) {
      return new Promise((resolve) => watchers.push({ match, resolve }));
    },
    exitStatus: null,
    printedAt: {},
    bytes: { data: 0, dataTotal: 0 },
    storage: null,
  };
  window.tintwise = handle;

  // The player's files (progress, account, logs) under the game's home folder, kept in the
  // browser's storage. Its lines go to the game's log once its log file is open (the first
  // frame), and straight there after.
  let logReady = false;
  const notes = [];
  const note = (isError, text) => {
    if (!logReady) { notes.push([isError, text]); return; }
    const bytes = Module.lengthBytesUTF8(text) + 1;
    const at = Module._malloc(bytes);
    Module.stringToUTF8(text, at, bytes);
    Module._tintwise_log(isError ? 1 : 0, at);
    Module._free(at);
  };
  const home = "/home/web_user";
  const storage = new TintwiseStorage({ root: home, lazy: [home + "/.local/state"], note });
  handle.storage = storage;
  const stored = storage.open();

  const printed = (line) => {
    lines.push(line);
    handle.printedAt[line] = performance.now();  // an echo's time, for benchmarks
    for (let i = watchers.length - 1; i >= 0; --i) {
      if (watchers[i].match(line)) {
        watchers[i].resolve(line);
        watchers.splice(i, 1);
      }
    }
  };

  // The game's arguments: it always reads script lines from the page; ?args=... adds more
  // (for instance ?args=--fixed-step%200.0166667%20--seed%201).
  const args = ["--script", "-"];
  const extra = new URLSearchParams(location.search).get("args");
  if (extra) args.push(...extra.split(" ").filter(Boolean));

  // The data folder, file by file into /data: the files the first frames read before the game
  // starts, the asset packages ("later" in the list) while it shows its loading screen. Each
  // arrival is reported to the game, whose loading progress counts the bytes.
  let manifest = null;
  const made = new Set();
  function mkdirs(path) {
    const parts = path.split("/");
    let dir = "";
    for (let i = 0; i < parts.length - 1; ++i) {
      dir += "/" + parts[i];
      if (made.has(dir)) continue;
      made.add(dir);
      try { Module.FS.mkdir(dir); } catch (e) { /* there already */ }
    }
  }
  function report() {
    if (Module._tintwise_data_arrived && manifest)
      Module._tintwise_data_arrived(handle.bytes.data, handle.bytes.dataTotal);
  }
  async function fetchFiles(files) {
    const queue = files.slice();
    const one = async () => {
      for (let file; (file = queue.shift());) {
        const reply = await fetch("data/" + file.path);
        if (!reply.ok) throw new Error("data/" + file.path + ": HTTP " + reply.status);
        const bytes = new Uint8Array(await reply.arrayBuffer());
        mkdirs("data/" + file.path);
        Module.FS.writeFile("/data/" + file.path, bytes);
        handle.bytes.data += bytes.length;
        report();
        if (handle.bytes.dataTotal)
          progress("Loading " + Math.floor(100 * handle.bytes.data / handle.bytes.dataTotal) + " %");
      }
    };
    await Promise.all(Array.from({ length: 6 }, one));
  }
  async function fetchFirst() {
    const response = await fetch("data/manifest.json");
    if (!response.ok) throw new Error("data/manifest.json: HTTP " + response.status);
    manifest = await response.json();
    handle.bytes.dataTotal = manifest.bytes;
    await fetchFiles(manifest.files.filter((f) => !f.later));
  }
  const failed = (error) =>
    say("Tintwise cannot start: its data did not arrive (" + error.message + ").");

  const Module = {
    canvas,
    arguments: args,
    print(line) {
      console.log(line);
      printed(line);
    },
    printErr(line) {
      // The log's error lines and the app's own failures are errors; the rest is its info log.
      log.push(line);
      if (/(^|\s)error: |^tintwise: /.test(line)) console.error(line);
      else console.log(line);
    },
    preRun: [() => {
      Module.addRunDependency("data");
      fetchFirst().then(() => Module.removeRunDependency("data"), failed);
      Module.addRunDependency("storage");
      stored.then((files) => {
        storage.restore(Module.FS, files);
        Module.removeRunDependency("storage");
      });
    }],
    onRuntimeInitialized() {
      report();
      fetchFiles(manifest.files.filter((f) => f.later)).then(() => {
        handle.bytes.done = performance.now();
        keepOffline();
      }, failed);
    },
    // The game has drawn its start scene (its own loading screen): it takes over from the page's.
    onFirstFrame() {
      document.getElementById("starting").classList.add("gone");
      logReady = true;
      for (const [isError, text] of notes.splice(0)) note(isError, text);
    },
    // After every frame: what its commit changed goes to the browser's storage.
    onFrame() {
      storage.check();
    },
    onGameExit(status) {
      handle.exitStatus = status;
      printed("[exit " + status + "]");
    },
    onAbort(what) {
      say("Tintwise stopped: " + what);
    },
  };
  window.Module = Module;
  // A hidden page may be closed without another frame: the log lines waiting go now.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") storage.check(true);
  });
  window.addEventListener("pagehide", () => storage.check(true));

  // A browser lets a page sound only from a touch, a click or a key: each one resumes the sound
  // when it is not running (the first, and any after the system suspended it, as a phone does
  // for a call). SDL's own try listens for a touchstart, which does not count, and only once.
  const wakeSound = () => {
    Module.soundUnlocked = true;
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== "running") audio.resume();
  };
  for (const type of ["touchend", "pointerup", "mousedown", "keydown"])
    window.addEventListener(type, wakeSound, { capture: true, passive: true });
  // A touch the browser takes away (an edge swipe, a call) clicks nothing: the game hears of it
  // before SDL's handler on the canvas turns it into a finger's up.
  window.addEventListener("touchcancel", () => {
    if (Module._tintwise_touch_cancel) Module._tintwise_touch_cancel();
  }, { capture: true, passive: true });
  // Behind a hidden tab or a locked phone the browser runs no frame in which the game could
  // pause its sound: the page does, and starts it again when shown (once it may sound).
  document.addEventListener("visibilitychange", () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    if (document.hidden) audio.suspend();
    else if (Module.soundUnlocked) audio.resume();
  });
  const script = document.createElement("script");
  script.src = "tintwise.js";
  script.onerror = () => say("Tintwise cannot start: tintwise.js did not load.");
  document.body.appendChild(script);
})();
