// The page's service worker: the game starts without the network after its
// first visit. web/finish_site.mjs fills in this build's version and the
// SHA-256 of every file it names; the page asks for each file as NAME?v=HASH.
//
// - Installing fetches this build's files into a cache of its own and checks
//   each against its hash: a server that already holds another build fails
//   the install instead of caching a mix.
// - A file is answered from the caches only under its exact hashed name; one
//   not there is fetched, checked against its hash and kept (the extra font,
//   loaded only when a text needs it). A hash that does not match is a 404:
//   a page of one build never runs with a file of another.
// - Activating deletes every other build's cache.
// The date endpoint, accounts and the board are not touched: they need the
// network and the game says so when it is not there.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;  // { 'purumochi.wasm': 'sha-256 hex', ... }
const PRECACHE = @PRECACHE@;  // the names fetched at install
const PAGE_HASHED = new Set(@HASHED@);  // the names the page itself asks for as NAME?v=HASH
const CACHE = `purumochi-${VERSION}`;
const scope = new URL(self.registration.scope);

const hashed = (name) => `${name}?v=${FILES[name]}`;

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file `name` at `hash` from the server, or null when the server holds
// other contents (a newer or older build). Asked for under the address the
// page uses and revalidated: what the page has just loaded is not sent again.
async function fetchChecked(name, hash) {
  const address = PAGE_HASHED.has(name) ? `${name}?v=${hash}` : name;
  const response = await fetch(new URL(address, scope), { cache: 'no-cache' });
  if (!response.ok) return null;
  const body = await response.arrayBuffer();
  if ((await sha256(body)) !== hash) return null;
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');
  headers.delete('Content-Length');
  return new Response(body, { status: 200, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const name of PRECACHE) {
      const response = await fetchChecked(name, FILES[name]);
      if (!response) throw new Error(`purumochi: ${name} on the server is not this build's; not installed`);
      await cache.put(new URL(hashed(name), scope), response);
    }
    // The page's address itself stands for index.html.
    await cache.put(scope, (await cache.match(new URL(hashed('index.html'), scope))).clone());
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('purumochi-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The file name a request of this scope asks for and the hash it names
// (null for the page itself), or undefined when it is not one of the game's files.
function gameFile(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return undefined;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === '' || name === 'index.html') return { name: 'index.html', hash: url.searchParams.get('v') };
  if (!(name in FILES)) return undefined;
  return { name, hash: url.searchParams.get('v') || FILES[name] };
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const file = gameFile(url);
  if (!file) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    if (file.name === 'index.html' && !file.hash) {
      const page = await cache.match(scope) || await cache.match(new URL(hashed('index.html'), scope));
      return page || fetch(request);
    }
    const key = new URL(`${file.name}?v=${file.hash}`, scope);
    const cached = await caches.match(key);
    if (cached) return cached;
    const response = await fetchChecked(file.name, file.hash).catch(() => null);
    if (!response) return new Response(`${file.name} at ${file.hash} is not available\n`, { status: 404 });
    if (file.hash === FILES[file.name]) await cache.put(key, response.clone());
    return response;
  })());
});
