// Keeps the game's files so it starts without a network. Each build has its
// own cache (its version is in this file, so a new build installs a new
// worker); once the new one takes over, older caches are deleted.
"use strict";
const VERSION = "@BRICKLING_VERSION@";
const CACHE = "brickling-" + VERSION;
const FILES = @BRICKLING_PRECACHE@;

self.addEventListener("install", (event) => {
  // The hashed files are in the browser's own cache from the page's first
  // load, so this does not download them twice.
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("brickling-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  if (req.mode === "navigate") {
    // The page from the network when there is one (a new build shows at
    // once), else the kept one, whatever its query (?start=N).
    event.respondWith(fetch(req).catch(() => caches.match("./", { cacheName: CACHE })
      .then((r) => r || Response.error())));
    return;
  }
  // caches.match, not caches.open: opening makes the cache again, and an old
  // worker still answering the page's requests while a new one takes over
  // would bring back the cache the new one has just deleted.
  event.respondWith(caches.match(req, { cacheName: CACHE, ignoreSearch: true })
    .then((hit) => hit || fetch(req)));
});
