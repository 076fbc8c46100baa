// The service worker: keeps the whole site in the browser's cache, so the
// game starts with no network after the first visit. scripts/web.sh stamps
// VERSION with a digest of the site's files; a new build installs a new
// cache and the old one is dropped. Paths are relative to where the site
// lives, so it works from a sub-folder of any static server.
'use strict';

const VERSION = 'unstamped';
const FILES = [
  './', 'index.html', 'style.css', 'tarven-page.js', 'tarven-speaker.js', 'tarven.js', 'tarven.wasm',
  'TARVEN1.OVL', 'TARVEN2.OVL', 'TARVEN.DAT', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
];
// Caches belong to the whole origin: the name carries the site's folder.
const PREFIX = 'tarven ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((name) => new Request(name, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The cached copy first (the game is one build: its files change together,
// with VERSION); the network for anything not cached.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
