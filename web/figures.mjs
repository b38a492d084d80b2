// Figures of the browser build (a script, not a test: nothing here passes or
// fails), as `scripts/web figures` runs it:
//
//   node web/figures.mjs --site build-web/site [--desktop build/src/app/purumochi]
//                        [--render-bench build/bench/render_bench] [--seconds 5]
//
// - the page's files, raw and gzipped (what a server that compresses sends);
// - page load to the first frame drawn, in headless chromium, from a fresh
//   profile each time (median of three loads);
// - frame times in the browser (SwiftShader, software WebGL) at 720 x 1280
//   pixels: the lobby, and stage 1 after paying; each beside the desktop
//   build's in the same run on Mesa's llvmpipe (the lobby through
//   `purumochi --offscreen --stats`, the machine through render_bench's
//   BM_StageFrame/1, which draws the same scene);
// - the page's memory: the WebAssembly heap and the JavaScript heap.
import { execFile } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { gzipSync } from 'node:zlib';
import { serve } from './serve.mjs';
import { launchBrowser, option, waitFor } from './test/browser.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const site = resolve(option('--site', join(root, 'build-web/site')));
const desktop = option('--desktop', join(root, 'build/src/app/purumochi'));
const renderBench = option('--render-bench', join(root, 'build/bench/render_bench'));
const seconds = Number(option('--seconds', '5'));
const run = promisify(execFile);

const mb = (bytes) => `${(bytes / 1048576).toFixed(2)} MB`;
const ms = (v) => `${v.toFixed(2)} ms`;
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * (sorted.length - 1)))];
};

console.log('files (raw, gzip -9):');
for (const name of ['purumochi.wasm', 'purumochi.data', 'purumochi.js', 'index.html']) {
  const raw = readFileSync(join(site, name));
  console.log(`  ${name.padEnd(16)} ${mb(statSync(join(site, name)).size).padStart(9)}  ${mb(gzipSync(raw, { level: 9 }).length).padStart(9)}`);
}

const { server, url } = await serve({ root: site, port: 0 });
const { browser, close } = await launchBrowser();
const phone = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true };
try {
  const loads = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await page.goto(url, { waitUntil: 'load' });
    loads.push(await page.evaluate(() => window.purumochi.firstFrame));
    await context.close();
  }
  console.log(`page load to first frame (fresh profile, 3 loads): median ${ms(quantile(loads, 0.5))}, ` +
              `each ${loads.map((v) => v.toFixed(0)).join(', ')} ms`);

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(url, { waitUntil: 'load' });
  await page.evaluate(() => window.purumochi.firstFrame);
  const query = (e) => page.evaluate((x) => window.purumochi.query(x).output, e);
  // Animation frame intervals (what the player sees) and the game's own work
  // per frame (stepping and issuing the drawing) over `seconds`.
  const measure = () => page.evaluate((s) => new Promise((done) => {
    const intervals = [];
    Module.purumochiFrameWork = [];
    let last = performance.now();
    const end = last + s * 1000;
    const tick = (now) => {
      intervals.push(now - last);
      last = now;
      if (now < end) return requestAnimationFrame(tick);
      const work = Module.purumochiFrameWork;
      Module.purumochiFrameWork = null;
      done({ intervals, work });
    };
    requestAnimationFrame(tick);
  }), seconds);
  const report = (what, r) => {
    console.log(`  ${what}: ${r.intervals.length} frames, interval median ${ms(quantile(r.intervals, 0.5))} ` +
                `p99 ${ms(quantile(r.intervals, 0.99))}; work median ${ms(quantile(r.work, 0.5))} ` +
                `p99 ${ms(quantile(r.work, 0.99))}`);
  };
  console.log(`browser, SwiftShader, ${phone.width * phone.deviceScaleFactor} x ${phone.height * phone.deviceScaleFactor} pixels:`);
  await new Promise((r) => setTimeout(r, 1000));
  report('lobby', await measure());

  const centre = async (name) => {
    const b = await waitFor(name, () => page.evaluate((n) => window.purumochi.locate(n), name));
    return [b.x + b.width / 2, b.y + b.height / 2];
  };
  await page.mouse.click(...(await centre('PlayButton')));
  await waitFor('stage 1', async () => (await query('scene')) === 'stage1_n');
  await page.touchscreen.tap(...(await centre('PayButton')));
  await new Promise((r) => setTimeout(r, 1000));
  report('stage 1 after paying', await measure());

  const memory = await page.evaluate(() => ({ wasm: Module.HEAP8.length, js: performance.memory ? performance.memory.usedJSHeapSize : 0 }));
  const session = await page.createCDPSession();
  const metrics = Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  console.log(`page memory: WebAssembly heap ${mb(memory.wasm)}, JavaScript heap used ${mb(metrics.JSHeapUsedSize || memory.js)}`);
  await context.close();
} finally {
  await close();
  server.close();
}

console.log('desktop, llvmpipe, 720 x 1280 pixels:');
try {
  const lobby = await run(desktop, ['--offscreen', '--frames', String(60 * seconds), '--stats', '--size', '720x1280'],
    { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, maxBuffer: 1 << 24 });
  for (const line of lobby.stdout.split('\n').filter((l) => /frames:|window:/.test(l))) console.log(`  lobby: ${line}`);
} catch (e) {
  console.log(`  lobby: not measured (${e.message.split('\n')[0]})`);
}
try {
  const bench = await run(renderBench, ['--benchmark_filter=BM_StageFrame/1$', '--benchmark_repetitions=1'],
    { maxBuffer: 1 << 24 });
  for (const line of bench.stdout.split('\n').filter((l) => /StageFrame|median|floor|ratio/i.test(l))) console.log(`  stage 1: ${line.trim()}`);
} catch (e) {
  console.log(`  stage 1: not measured (${e.message.split('\n')[0]})`);
}
