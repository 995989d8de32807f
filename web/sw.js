// The page's service worker: the page, the engine and the game kept in a
// cache named by the build. A file named by its content comes from the cache
// first; the page itself from the network, and from the cache when the
// network fails or has not answered within navigationWaitMs. make web puts
// pageVersion, pageFiles and contentNamed in front of this.
"use strict";

const cacheName = `qtv-${pageVersion}`;
const navigationWaitMs = 3000;

self.addEventListener("install", (event) => {
  // The files are in the browser's HTTP cache from the visit that registers
  // this worker: fetching them again costs at most a revalidation each.
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("qtv-") && n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Opened once: every answer from the cache looks in it.
let cache = null;
const opened = () => (cache ??= caches.open(cacheName));

// The page is one page under / and /index.html.
const kept = async (url) => (await opened())
  .match(url.pathname.endsWith("/index.html") ? new URL("./", url).href : url.href, { ignoreSearch: true });

const missing = (url) => new TypeError(`${url}: no network, and not kept for offline use`);

async function cacheFirst(request, url) {
  return (await kept(url)) ?? fetch(request);
}

// The network's answer, unless it fails, or is slow while the cache has one.
function networkFirst(request, url) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(async () => {
      const response = await kept(url);
      if (response) resolve(response);  // the network's answer, should it come, is then too late
    }, navigationWaitMs);
    fetch(request).then(resolve, async () => {
      const response = await kept(url);
      if (response) resolve(response);
      else reject(missing(url));
    }).finally(() => clearTimeout(timer));
  });
}

self.addEventListener("fetch", (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  event.respondWith(contentNamed.test(url.pathname) ? cacheFirst(request, url) : networkFirst(request, url));
});
