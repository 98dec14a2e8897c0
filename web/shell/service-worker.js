// The page's service worker: the game offline, and cross-origin isolation on any static host.
//
// Every file of this build (the page, the code, the whole data folder) is kept in one cache
// named for the build, so after a first visit the game starts and plays with no network. A new
// build installs beside the running one: its worker fetches every file it does not already
// hold (a file whose hash is unchanged is copied over from the old build's cache) and only a
// complete cache ever replaces the old one. An install that fails half-way (the network went,
// the disk is full) leaves the working build as it was and is tried again on a later visit.
// The new build takes over when no page of the old one is open, or when a page starts and
// asks it to (loader.js, before the game runs: never in the middle of an icon).
//
// Every same-origin response also gets the COOP and COEP headers, so the game's WebAssembly
// threads (shared memory) work from a host that cannot send them itself.
//
// The build's name and file list are written in by web/manifest.py.
const BUILD = "@BUILD@";
const FILES = "@FILES@";  // [[path, sha256], ...], the page's folder
const CACHE = "tintwise-" + BUILD;
const OWN = /^tintwise-/;

function url(path) {
  return new URL(path, self.registration.scope).href;
}

// The hashes an older build's cache was made from (its own list, kept beside its files).
async function hashesOf(cache) {
  const reply = await cache.match(url("build.json"));
  if (!reply) return new Map();
  try {
    return new Map((await reply.json()).files);
  } catch {
    return new Map();
  }
}

async function install() {
  const names = (await caches.keys()).filter((name) => OWN.test(name) && name !== CACHE);
  const old = [];
  for (const name of names) old.push({ cache: await caches.open(name), hashes: null });
  for (const o of old) o.hashes = await hashesOf(o.cache);
  // A fresh cache each time: what a failed install left behind is not trusted.
  await caches.delete(CACHE);
  const cache = await caches.open(CACHE);
  const queue = FILES.slice();
  const one = async () => {
    for (let file; (file = queue.shift());) {
      const [path, hash] = file;
      let reply = null;
      for (const o of old) {
        if (o.hashes.get(path) !== hash) continue;
        reply = await o.cache.match(url(path));
        if (reply) break;
      }
      // no-cache: the server is asked, so an HTTP cache never hands over the last build's file.
      if (!reply) reply = await fetch(url(path), { cache: "no-cache" });
      if (!reply.ok) throw new Error(path + ": HTTP " + reply.status);
      await cache.put(url(path), reply);
    }
  };
  try {
    await Promise.all(Array.from({ length: 6 }, one));
    // Last: a cache with its list is a complete one.
    await cache.put(url("build.json"),
                    new Response(JSON.stringify({ build: BUILD, files: FILES }),
                                 { headers: { "Content-Type": "application/json" } }));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

self.addEventListener("install", (event) => {
  // The first install has nothing to replace: it takes over at once (the page reloads once
  // for isolation, see loader.js). An update waits for the old build's pages.
  event.waitUntil(install().then(() => {
    if (!self.registration.active) return self.skipWaiting();
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (OWN.test(name) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

function isolated(response) {
  if (response.status === 0) return response;  // opaque: nothing to add
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, {
    status: response.status, statusText: response.statusText, headers });
}

// The cached copy of a same-origin address: the query is left out (the page's ?args=), a folder
// is its index.html.
async function cached(request) {
  const address = new URL(request.url);
  address.search = "";
  address.hash = "";
  if (address.pathname.endsWith("/")) address.pathname += "index.html";
  const cache = await caches.open(CACHE);
  return cache.match(address.href);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.cache === "only-if-cached" && request.mode !== "same-origin") return;
  event.respondWith((async () => {
    const hit = await cached(request);
    return isolated(hit || await fetch(request));
  })());
});
