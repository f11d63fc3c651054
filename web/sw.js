// Offline play: every file of the build is cached when the service worker installs, and served
// from the cache first. The build writes its own version into CACHE, so a new build installs a
// new cache and drops the old one.
'use strict';
const CACHE = 'trampoline-park-@BUILD_VERSION@';
const FILES = [
  './', 'index.html', 'manifest.webmanifest', 'icon.svg',
  'trampoline-park.js', 'trampoline-park.wasm', 'trampoline-park.data',
];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.startsWith('trampoline-park-') && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
