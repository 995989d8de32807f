// The page's service worker: the page, the engine and the game kept in a
// cache named by the build, answered from the network while there is one and
// from the cache when there is none. make web puts pageVersion and pageFiles
// in front of this.
"use strict";

const cacheName = `qtv-${pageVersion}`;

self.addEventListener("install", (event) => {
  // The files are in the browser's HTTP cache from the visit that registers
  // this worker: fetching them again costs a revalidation each.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("qtv-") && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).catch(async () => {
    const kept = await caches.match(request, { cacheName, ignoreSearch: true });
    if (kept) return kept;
    throw new TypeError(`${request.url}: no network, and not kept for offline use`);
  }));
});
