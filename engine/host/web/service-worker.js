// The page's offline copy. It keeps one build's files in a cache named by the build's
// version (filled in when the page is built): the page asks for the program and the
// resources as FILE?v=VERSION, so a cached file always belongs to the build that asks
// for it. The page itself, build.json (which names the version) and the icons come from
// the network first and from the cache when there is none. A new build has a new
// service worker: it caches its own files, takes over, and deletes the older caches,
// so the next load plays the new build.
"use strict";
const kVersion = "@VERSION@";
const kCache = "pebble-hoppers-" + kVersion;
const kFiles = [
  "index.html", "build.json", "manifest.webmanifest", "icon-192.png", "icon-512.png", "favicon.ico",
  "index.js?v=" + kVersion, "index.wasm?v=" + kVersion, "index.data?v=" + kVersion,
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((file) => new Request(file, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("pebble-hoppers-") && name !== kCache)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (url.searchParams.has("v")) {
    event.respondWith(caches.match(request).then((cached) => cached || fetch(request)));
    return;
  }
  const navigation = request.mode === "navigate";
  event.respondWith(fetch(request).catch(async () => {
    const cached = await caches.match(request, { ignoreSearch: navigation });
    return cached || (navigation && await caches.match("index.html")) || Response.error();
  }));
});
