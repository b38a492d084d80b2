// Figures of the browser build (a script, not a test: nothing here passes or
// fails), as `scripts/web figures` runs it:
//
//   node web/figures.mjs --site build-web/site [--desktop build/src/app/purumochi]
//                        [--render-bench build/bench/render_bench] [--seconds 5]
//
// - the page's files: raw, gzip -9 and brotli (the copies the server sends);
// - on an emulated phone (web/test/phone.mjs: 390 x 844 at 3x, touch, the CPU
//   slowed 4x), fresh profile each: the bytes the server sent on the first
//   visit (the service worker's install included; also what the same
//   requests weigh gzipped, for a server without brotli) and on the second;
//   page load to the first frame (median of three first visits);
// - the game's work per frame, p50 and p90, on the lobby and on stage 1 after
//   paying, on the same phone;
// - the WebAssembly heap's high-water mark after that play;
// - beside them the desktop build's frames on Mesa's llvmpipe in the same run
//   (the lobby through `purumochi --offscreen --stats`, the machine through
//   render_bench's BM_StageFrame/1, which draws the same scene).
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { serve } from './serve.mjs';
import { launchBrowser, option, waitFor } from './test/browser.mjs';
import {
  byteCounter, cpuSlowdown, frameWork, loadToFirstFrame, openPhone, phoneScreen, quantile, serviceWorkerReady,
  tap, wasmHeap,
} from './test/phone.mjs';

const root = resolve(new URL('..', import.meta.url).pathname);
const site = resolve(option('--site', join(root, 'build-web/site')));
const desktop = option('--desktop', join(root, 'build/src/app/purumochi'));
const renderBench = option('--render-bench', join(root, 'build/bench/render_bench'));
const seconds = Number(option('--seconds', '5'));
const run = promisify(execFile);

const mb = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;
const ms = (v) => `${v.toFixed(1)} ms`;
const size = (name) => (existsSync(join(site, name)) ? statSync(join(site, name)).size : 0);

console.log('files (raw, gzip -9, brotli):');
for (const name of ['purumochi.wasm', 'purumochi.data', 'purumochi.js', 'index.html', 'sw.js', 'fonts/extra.ttf']) {
  console.log(`  ${name.padEnd(16)} ${mb(size(name)).padStart(10)} ${mb(size(`${name}.gz`)).padStart(10)} ` +
              `${mb(size(`${name}.br`)).padStart(10)}`);
}

const counter = byteCounter();
const { server, url } = await serve({ root: site, port: 0, sent: counter.sent });
const { browser, close } = await launchBrowser();
// What the requests of a visit weigh when every file goes gzipped.
const asGzip = (requests) => requests.reduce((sum, r) => {
  if (r.status !== 200) return sum + r.bytes;
  const name = decodeURIComponent(r.path.split('?')[0]).replace(/^\//, '') || 'index.html';
  return sum + (existsSync(join(site, `${name}.gz`)) ? size(`${name}.gz`) : r.bytes);
}, 0);
try {
  console.log(`phone: ${phoneScreen.width} x ${phoneScreen.height} at ${phoneScreen.deviceScaleFactor}x, touch, ` +
              `CPU slowed ${cpuSlowdown}x:`);
  const loads = [];
  for (let i = 0; i < 3; i++) {
    const phone = await openPhone(browser);
    counter.reset();
    loads.push(await loadToFirstFrame(phone.page, url));
    if (i < 2) {
      await phone.context.close();
      continue;
    }
    await serviceWorkerReady(phone.page);
    const first = counter.requests;
    console.log(`  first visit: ${mb(counter.bytes)} (${counter.bytes} bytes) sent in ${first.length} requests, the ` +
                `service worker's install included; ${mb(asGzip(first))} (${asGzip(first)} bytes) if every file went gzipped`);
    console.log(`  page load to first frame (fresh profile, 3 loads): median ${ms(quantile(loads, 0.5))}, ` +
                `each ${loads.map((v) => v.toFixed(0)).join(', ')} ms`);
    const { page } = phone;
    const query = (e) => page.evaluate((x) => window.purumochi.query(x).output, e);
    const report = (what, work) => console.log(`  ${what}: ${work.length} frames, work p50 ${ms(quantile(work, 0.5))} ` +
                                               `p90 ${ms(quantile(work, 0.9))} p99 ${ms(quantile(work, 0.99))}`);
    await new Promise((r) => setTimeout(r, 1000));
    report('lobby', await frameWork(page, seconds));
    await tap(page, 'PlayButton');
    await waitFor('stage 1', async () => (await query('scene')) === 'stage1_n', 30000);
    await tap(page, 'PayButton');
    await new Promise((r) => setTimeout(r, 1000));
    report('stage 1 after paying', await frameWork(page, seconds));
    await phone.session.send('Performance.enable');
    const js = (await phone.session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize');
    console.log(`  memory: WebAssembly heap high-water mark ${mb(await wasmHeap(page))}, ` +
                `JavaScript heap used ${mb(js ? js.value : 0)}`);
    // Last, as a new start shows the lobby's notice first.
    counter.reset();
    const again = await loadToFirstFrame(page, url, true);
    const game = counter.requests.filter((r) => !['/sw.js', '/test.php'].includes(r.path.split('?')[0]));
    console.log(`  second visit: ${counter.bytes} bytes sent, ${game.reduce((s, r) => s + r.bytes, 0)} of them the ` +
                `game's files (${counter.requests.map((r) => `${r.path} ${r.status}`).join(', ') || 'no requests'}); ` +
                `first frame at ${ms(again)}`);

    await phone.context.close();
  }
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
  const bench = await run(renderBench, ['--benchmark_filter=^BM_StageFrame/1/', '--benchmark_repetitions=1'],
    { maxBuffer: 1 << 24 });
  for (const line of bench.stdout.split('\n').filter((l) => /StageFrame|median|floor|ratio/i.test(l))) console.log(`  stage 1: ${line.trim()}`);
} catch (e) {
  console.log(`  stage 1: not measured (${e.message.split('\n')[0]})`);
}
