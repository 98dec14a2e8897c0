// A service worker that marks every response of this site cross-origin isolated (the COOP and
// COEP headers), so the game's WebAssembly threads (shared memory) work from a static host that
// cannot send those headers itself. A server that sends them (make web-serve) never needs it.
self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.cache === "only-if-cached" && request.mode !== "same-origin") return;
  event.respondWith(
    fetch(request).then((response) => {
      if (response.status === 0) return response;  // opaque: nothing to add
      const headers = new Headers(response.headers);
      headers.set("Cross-Origin-Opener-Policy", "same-origin");
      headers.set("Cross-Origin-Embedder-Policy", "require-corp");
      headers.set("Cross-Origin-Resource-Policy", "same-origin");
      return new Response(response.body, {
        status: response.status, statusText: response.statusText, headers });
    }));
});
