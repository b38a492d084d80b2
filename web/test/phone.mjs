// The page as a phone opens it, for the browser test and the figures: a
// 390 x 844 screen at 3x density, touch only, the CPU slowed 4x through the
// DevTools protocol, in a browser context of its own (a fresh profile: no
// cache, no service worker, no IndexedDB).
import { waitFor } from './browser.mjs';

export const phoneScreen = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const cpuSlowdown = 4;

// A new context and page emulating the phone. `network(offline)` cuts the
// page off the network (or gives it back) as a phone losing its signal.
export async function openPhone(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phoneScreen);
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await session.send('Network.enable');
  const network = (offline) => session.send('Network.emulateNetworkConditions', {
    offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
  });
  return { context, page, session, network };
}

// Bytes the server sent, counted through serve()'s `sent` hook: every
// request of the page and of its service worker alike.
export function byteCounter() {
  const counter = {
    bytes: 0,
    requests: [],
    sent(path, status, bytes) {
      counter.bytes += bytes;
      counter.requests.push({ path, status, bytes });
    },
    reset() {
      counter.bytes = 0;
      counter.requests = [];
    },
  };
  return counter;
}

// Opens the game at `url` and resolves to ms from navigation to its first
// frame (performance.now() when the game drew it).
export async function loadToFirstFrame(page, url, reload = false) {
  if (reload) await page.reload({ waitUntil: 'load' });
  else await page.goto(url, { waitUntil: 'load' });
  return page.evaluate(() => window.purumochi.firstFrame);
}

// Resolves once a service worker controls the page and has this build cached.
export async function serviceWorkerReady(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await waitFor('the service worker in control', () => page.evaluate(() => !!navigator.serviceWorker.controller), 60000);
}

// The game's own work per frame (stepping and issuing the drawing), over
// `seconds` of animation frames.
export function frameWork(page, seconds) {
  return page.evaluate((s) => new Promise((done) => {
    Module.purumochiFrameWork = [];
    const end = performance.now() + s * 1000;
    const tick = (now) => {
      if (now < end) return requestAnimationFrame(tick);
      const work = Module.purumochiFrameWork;
      Module.purumochiFrameWork = null;
      done(work);
    };
    requestAnimationFrame(tick);
  }), seconds);
}

export const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * (sorted.length - 1)))] : NaN;
};

// The WebAssembly heap's size: it only grows, so this is its high-water mark.
export const wasmHeap = (page) => page.evaluate(() => Module.HEAP8.length);

// The centre of the shown element named `name`, in page pixels.
export async function centreOf(page, name) {
  const box = await waitFor(`${name} on the screen`, () => page.evaluate((n) => window.purumochi.locate(n), name));
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A finger's tap on the element named `name`.
export async function tap(page, name) {
  const { x, y } = await centreOf(page, name);
  await page.touchscreen.tap(x, y);
}

// A finger on the element named `name` for `ms`, then lifted.
export async function hold(page, name, ms) {
  const { x, y } = await centreOf(page, name);
  await page.touchscreen.touchStart(x, y);
  await new Promise((r) => setTimeout(r, ms));
  await page.touchscreen.touchEnd();
}
