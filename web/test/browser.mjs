// Starting Debian's chromium for the web tests and figures: headless, with
// software WebGL (SwiftShader), a fresh profile removed afterwards, and
// nothing that reaches the network on its own.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export { option } from '../options.mjs';

export const chromiumPath = process.env.PURUMOCHI_CHROMIUM || '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'purumochi-chromium-'));
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // A page in the background keeps its timers; visibility is what the game watches.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath, headless: true, args, userDataDir: profile });
  const close = async () => {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Resolves when `check` (run in node) returns a truthy value; rejects after
// `ms` with `what` and the last value seen.
export async function waitFor(what, check, ms = 30000, every = 100) {
  const until = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > until) throw new Error(`timed out after ${ms} ms waiting for ${what} (last: ${JSON.stringify(last)})`);
    await new Promise((r) => setTimeout(r, every));
  }
}

// What the player sees of the page: from a real screenshot (the
// compositor's output, not the WebGL buffer), the share of pixels unlike the
// top left one and the number of distinct colours.
export async function screenLook(page) {
  const shot = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const { data } = g.getImageData(0, 0, image.width, image.height);
    const colours = new Set();
    let unlike = 0;
    for (let i = 0; i < data.length; i += 4) {
      const c = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      colours.add(c);
      if (Math.abs(data[i] - data[0]) + Math.abs(data[i + 1] - data[1]) + Math.abs(data[i + 2] - data[2]) > 24) unlike++;
    }
    return { unlike: unlike / (data.length / 4), colours: colours.size };
  }, shot);
}

// A lobby, a machine: many colours over much of the screen. A blank or
// single-colour canvas has a handful.
export const looksDrawn = (look) => look.colours >= 64 && look.unlike >= 0.2;
