// The player's own files in the browser. The game keeps its progress store, its account and its
// logs under its home folder in the page's memory file system, as it would on a disk; this
// keeps a copy of that folder in IndexedDB: read back before the game starts, written after
// every frame that changed a file in it.
//
// Each write is one IndexedDB transaction holding every file that changed, read in one go
// between two frames: what is stored is always the folder as it was at the end of some frame,
// as a disk would hold it after the process was killed there (the store's journal makes that
// safe), never half of one frame and half of another. A write that fails (storage full,
// refused, or cleared under the page) changes nothing that was stored; the game plays on with
// its files in memory, the log says so once, and the next change tries again.
//
// A log that only grows is written at most every few seconds, and when the page is hidden.
"use strict";
window.TintwiseStorage = (function () {
  const DB_NAME = "tintwise";
  const FILES = "files";  // path -> { data: Uint8Array, mtime: ms }
  const LAZY_MS = 5000;   // the longest a log line waits for the next write
  const RETRY_MS = 2000;  // after a failed write, before the next try

  const done = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const finished = (transaction) => new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = transaction.onerror = () =>
      reject(transaction.error || new DOMException("the write was abandoned", "AbortError"));
  });
  const why = (error) => (error && (error.name ? error.name + ": " : "") + (error.message || "")) ||
      String(error);

  class Storage {
    // root: the folder kept (the game's home); lazy: folders within it whose changes may wait
    // (the logs); note(isError, text): a line for the game's log.
    constructor({ root, lazy = [], note }) {
      this.root = root;
      this.lazy = lazy;
      this.note = note;
      this.db = null;
      this.known = new Map();  // path -> { mtime, size, at }: what the database holds
      this.busy = false;
      this.failedAt = 0;
      this.off = false;  // refused from the start: nothing is tried again
      this.lazySince = 0;
      this.said = new Set();
      // What the writes took, from the frame's end to the transaction's (benchmarks).
      this.stats = { writes: 0, bytes: 0, lastMs: 0, lastDoneAt: 0, restored: 0, ms: [] };
      this.FS = null;
    }

    sayOnce(kind, isError, text) {
      if (this.said.has(kind)) return;
      this.said.add(kind);
      this.note(isError, text);
    }

    async openDb() {
      const request = indexedDB.open(DB_NAME, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(FILES);
      const db = await done(request);
      // Cleared under the page, or the database deleted elsewhere: the next write starts over.
      const lost = () => {
        if (this.db !== db) return;
        this.db = null;
        this.known = new Map();
        this.sayOnce("cleared", true, "browser storage: the saved game was cleared while it " +
                     "ran; this session's progress is saved anew");
      };
      db.onclose = lost;
      db.onversionchange = () => { db.close(); lost(); };
      return db;
    }

    // Reads the stored folder; the game starts either way, with nothing kept if refused.
    async open() {
      let files = [];
      try {
        if (typeof indexedDB === "undefined" || !indexedDB)
          throw new DOMException("this browser has no IndexedDB", "NotSupportedError");
        this.db = await this.openDb();
        const transaction = this.db.transaction(FILES, "readonly");
        const store = transaction.objectStore(FILES);
        const [keys, values] = await Promise.all([done(store.getAllKeys()), done(store.getAll())]);
        files = keys.map((path, i) => ({ path, data: values[i].data, mtime: values[i].mtime }));
      } catch (error) {
        this.db = null;
        this.off = true;
        this.sayOnce("refused", true, "browser storage: refused (" + why(error) + "); the game " +
                     "plays, but its progress is lost when the page closes");
        return [];
      }
      this.askToPersist();
      return files;
    }

    // Best effort unless the browser grants more (an installed app, a site used often).
    askToPersist() {
      if (!navigator.storage || !navigator.storage.persist) {
        this.note(false, "browser storage: kept as long as the browser keeps this site's data " +
                  "(no persistent storage here)");
        return;
      }
      navigator.storage.persist().then((granted) => this.note(false, granted
          ? "browser storage: persistent (the browser will not clear it to make room)"
          : "browser storage: not made persistent; the browser may clear it when space runs low"),
          (error) => this.note(false, "browser storage: persistence not granted (" + why(error) + ")"));
    }

    // Puts the stored files into the page's file system (before the game starts).
    restore(FS, files) {
      this.FS = FS;
      const at = Date.now();
      for (const file of files) {
        try {
          const dirs = file.path.split("/");
          let dir = "";
          for (let i = 1; i < dirs.length - 1; ++i) {
            dir += "/" + dirs[i];
            if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
          }
          FS.writeFile(file.path, file.data);
          FS.utime(file.path, file.mtime, file.mtime);
          this.known.set(file.path, { mtime: file.mtime, size: file.data.length, at });
          this.stats.restored += file.data.length;
        } catch (error) {
          this.note(true, "browser storage: cannot restore " + file.path + " (" + why(error) + ")");
        }
      }
    }

    // Every file under the root now: path -> { mtime, size }.
    scan() {
      const FS = this.FS, found = new Map();
      const walk = (dir) => {
        let names;
        try { names = FS.readdir(dir); } catch { return; }
        for (const name of names) {
          if (name === "." || name === "..") continue;
          const path = dir + "/" + name;
          const stat = FS.stat(path);
          if (FS.isDir(stat.mode)) walk(path);
          // SQLite's shared-memory index is rebuilt from the journal on every open.
          else if (FS.isFile(stat.mode) && !name.endsWith("-shm"))
            found.set(path, { mtime: stat.mtime.getTime(), size: stat.size });
        }
      };
      walk(this.root);
      return found;
    }

    // What changed since the last write: { found, changed, removed, urgent }.
    changes() {
      const found = this.scan();
      const changed = [], removed = [];
      let urgent = false;
      for (const [path, file] of found) {
        const was = this.known.get(path);
        // Changed in the same millisecond as the last write read it: it may have changed since.
        if (was && was.mtime === file.mtime && was.size === file.size && was.mtime < was.at) continue;
        changed.push(path);
        if (!this.lazy.some((dir) => path.startsWith(dir + "/"))) urgent = true;
      }
      for (const path of this.known.keys()) if (!found.has(path)) { removed.push(path); urgent = true; }
      return { found, changed, removed, urgent };
    }

    // Everything but the lazy logs is stored (for tests and benchmarks).
    settled() {
      return !this.busy && !!this.FS && !this.changes().urgent;
    }

    // After every frame (and when the page is hidden, with `all`): writes what changed.
    check(all = false) {
      if (!this.FS || this.busy || this.off) return;
      const now = Date.now();
      if (this.failedAt && now - this.failedAt < RETRY_MS) return;
      const started = performance.now();
      const { found, changed, removed, urgent } = this.changes();
      if (!changed.length && !removed.length) { this.lazySince = 0; return; }
      if (!urgent && !all) {
        if (!this.lazySince) this.lazySince = now;
        if (now - this.lazySince < LAZY_MS) return;
      }
      this.lazySince = 0;
      // Read now, in one go: the folder as this frame left it.
      const files = changed.map((path) => ({ path, data: this.FS.readFile(path) }));
      this.write(found, files, removed, now, started);
    }

    async write(found, files, removed, at, started) {
      this.busy = true;
      let bytes = 0;
      try {
        if (!this.db) this.db = await this.openDb();
        const transaction = this.db.transaction(FILES, "readwrite");
        const store = transaction.objectStore(FILES);
        const ended = finished(transaction);
        try {
          for (const file of files) {
            store.put({ data: file.data, mtime: found.get(file.path).mtime }, file.path);
            bytes += file.data.length;
          }
          for (const path of removed) store.delete(path);
        } catch (error) {
          // Nothing of a write that failed half-way is kept: the stored folder stays whole.
          ended.catch(() => {});
          try { transaction.abort(); } catch { /* over already */ }
          throw error;
        }
        await ended;
        for (const file of files) this.known.set(file.path, { ...found.get(file.path), at });
        for (const path of removed) this.known.delete(path);
        this.failedAt = 0;
        this.stats.writes += 1;
        this.stats.bytes += bytes;
        this.stats.lastMs = performance.now() - started;
        if (this.stats.ms.push(this.stats.lastMs) > 100) this.stats.ms.shift();
        this.stats.lastDoneAt = performance.now();
        if (this.said.has("failed") && !this.said.has("saving")) {
          this.sayOnce("saving", false, "browser storage: saving again");
        }
      } catch (error) {
        this.failedAt = Date.now();
        const full = error && error.name === "QuotaExceededError";
        this.sayOnce("failed", true, "browser storage: " + (full ? "full" : "cannot save") +
                     " (" + why(error) + "); the game plays on, this session's progress is kept " +
                     "in memory and what was saved before is unchanged");
      } finally {
        this.busy = false;
      }
    }
  }
  return Storage;
})();
