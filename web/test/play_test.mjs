// The browser build played in a real browser (Debian's chromium, headless,
// software WebGL), as `scripts/web test` runs it:
//
//   node web/test/play_test.mjs --site build-web/site --desktop build/src/app/purumochi
//                               [--server build/src/server/purumochi-server] [--scenarios tests/scenarios]
//
// 1. The lobby's first frame shows on the first screenshot taken after it
//    was drawn (the compositor's output, not blank): it is presented.
// 2. あそぶ pressed with the mouse loads stage 1; paying with a touch takes one
//    coin from the readout.
// 3. After a reload the coins are still one lower: the save reached IndexedDB.
// 4. As a phone (390 x 844 at 3x, touch only, the CPU slowed 4x): the first
//    visit installs the page (manifest, icons, service worker), one machine
//    plays by touch, a second visit takes none of the game's files from the
//    network, a reload offline reaches the lobby and says it is offline, and
//    a new build replaces the old one whole. Prints its figures. A typed
//    character only the extra face has fetches it and is drawn again with it.
// 5. With --server purumochi-server: the page signs up, logs in and reads the
//    shared board through its account screens, against that server on a
//    throwaway PostgreSQL cluster, from another origin (CORS).
// 6. Every scenario script runs through the page's driver with exactly the
//    output and exit status of the desktop build's `purumochi drive`.
// Prints one line per check and "N passed, N failed"; exits 1 on a failure.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, relative, resolve } from 'node:path';
import { dateText, serve } from '../serve.mjs';
import { launchBrowser, looksDrawn, option, screenLook, waitFor } from './browser.mjs';
import {
  byteCounter, centreOf, frameWork, hold, loadToFirstFrame, openPhone, quantile, serviceWorkerReady, tap, wasmHeap,
} from './phone.mjs';

const root = resolve(new URL('../..', import.meta.url).pathname);
const site = resolve(option('--site', join(root, 'build-web/site')));
const desktop = option('--desktop', null) && resolve(option('--desktop'));
const scenarioDir = resolve(option('--scenarios', join(root, 'tests/scenarios')));
const gameServer = option('--server', null) && resolve(option('--server'));

let passed = 0;
let failed = 0;
async function check(name, body) {
  const start = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok   ${name} (${Date.now() - start} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
function expectEqual(what, actual, expected) {
  if (actual !== expected) throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
}

// The running game read through the page's driver expressions.
async function query(page, expression) {
  const r = await page.evaluate((e) => window.purumochi.query(e), expression);
  if (r.status !== 0) throw new Error(`query ${expression}: ${r.errors.trim()}`);
  return r.output;
}
// For waitFor: an expression that cannot be read yet (an object still to be
// made) is not the value either.
const valueIs = (page, expression, value) => async () =>
  (await query(page, expression).catch(() => null)) === value;


async function openGame(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await page.evaluate(() => window.purumochi.firstFrame);
}

// The page as a phone meets it, on a copy of the site that a second build can
// replace.
async function phoneChecks(browser) {
  const copy = mkdtempSync(join(tmpdir(), 'purumochi-site-'));
  cpSync(site, copy, { recursive: true, preserveTimestamps: true });
  const counter = byteCounter();
  const served = await serve({ root: copy, port: 0, sent: counter.sent });
  const phone = await openPhone(browser);
  const { page, session } = phone;
  const mb = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;
  const stats = (work) => `p50 ${quantile(work, 0.5).toFixed(1)} ms, p90 ${quantile(work, 0.9).toFixed(1)} ms`;
  const cacheNames = () => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('purumochi-')));
  const versionOf = (dir) => /const VERSION = '([0-9a-f]+)'/.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1];
  page.on('pageerror', (e) => problems.push(`phone page error: ${e.message}`));
  try {
    await check("a phone's first visit draws the lobby and installs the page", async () => {
      const ms = await loadToFirstFrame(page, served.url);
      await waitFor('the lobby on the screen', async () => looksDrawn(await screenLook(page)), 30000, 250);
      await serviceWorkerReady(page);
      // The test's fresh context is an incognito one, where nothing installs.
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      const blocking = installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito');
      expectEqual('installability errors', blocking.join(', '), '');
      const { errors, data } = await session.send('Page.getAppManifest');
      expectEqual('manifest errors', errors.map((e) => e.message).join('; '), '');
      const manifest = JSON.parse(data);
      expectEqual('display', manifest.display, 'fullscreen');
      expectEqual('orientation', manifest.orientation, 'portrait');
      expectEqual('cached builds', JSON.stringify(await cacheNames()), JSON.stringify([`purumochi-${versionOf(copy)}`]));
      // Each large file went once, compressed: the worker's install only revalidated what the page had loaded.
      for (const name of ['purumochi.wasm', 'purumochi.data']) {
        const sent = counter.requests.filter((r) => r.path.split('?')[0] === `/${name}` && r.status === 200);
        expectEqual(`${name} sent`, sent.length, 1);
        const raw = readFileSync(join(copy, name)).length;
        if (!(sent[0].bytes < raw * 0.9)) throw new Error(`${name} went uncompressed (${sent[0].bytes} of ${raw} bytes)`);
      }
      const icon = await page.evaluate(() => document.querySelector('link[rel=icon]').href);
      expectEqual('favicon', (await fetch(icon)).headers.get('content-type'), 'image/png');
      console.log(`     phone: first visit ${mb(counter.bytes)} sent (${counter.requests.length} requests, ` +
                  `service worker included), page load to first frame ${ms.toFixed(0)} ms`);
    });

    await check('on a phone one machine plays by touch', async () => {
      console.log(`     phone: lobby frame work ${stats(await frameWork(page, 3))}`);
      await tap(page, 'PlayButton');
      await waitFor('stage 1', valueIs(page, 'scene', 'stage1_n'), 20000);
      await tap(page, 'PayButton');
      await waitFor('コイン:19', valueIs(page, 'text CoinText', 'コイン:19'), 10000);
      console.log(`     phone: machine frame work ${stats(await frameWork(page, 3))}`);
      await hold(page, 'RightButton', 700);
      await waitFor('the right move spent', valueIs(page, 'shown Lock1', 'true'), 10000);
      await hold(page, 'BackButton', 1200);
      await waitFor('the drop', valueIs(page, 'shown Hako', 'true'), 10000);
      await waitFor('the claw home again', valueIs(page, 'shown StartPanel', 'true'), 60000);
      // The touches started the sound, which the audio thread has been playing.
      const audio = await page.evaluate(() => ({ ...Module.purumochiAudio, state: Module.SDL2.audioContext.state }));
      expectEqual('sound output', `${audio.path} ${audio.state}`, 'AudioWorklet running');
      if (!(audio.played > 0)) throw new Error('the audio thread played nothing');
      console.log(`     phone: WebAssembly heap ${mb(await wasmHeap(page))}`);
    });

    await check("a second visit takes none of the game's files from the network", async () => {
      counter.reset();
      const ms = await loadToFirstFrame(page, served.url, true);
      await waitFor('the lobby on the screen', async () => looksDrawn(await screenLook(page)), 30000, 250);
      const game = counter.requests.filter((r) => r.path.split('?')[0] !== '/sw.js' && r.path !== '/test.php');
      expectEqual('game files from the network', game.map((r) => r.path).join(', '), '');
      console.log(`     phone: second visit ${counter.bytes} bytes sent ` +
                  `(${counter.requests.map((r) => `${r.path} ${r.status}`).join(', ') || 'no requests'}), ` +
                  `page load to first frame ${ms.toFixed(0)} ms`);
    });

    await check('offline, a reload reaches the lobby and says it is offline', async () => {
      await phone.network(true);
      try {
        await loadToFirstFrame(page, served.url, true);
        await waitFor('the lobby on the screen', async () => looksDrawn(await screenLook(page)), 30000, 250);
        expectEqual('scene', await query(page, 'scene'), 'saisyo');
        await waitFor('the offline panel', valueIs(page, 'shown OfflinePanel', 'true'), 10000);
      } finally {
        await phone.network(false);
      }
    });

    await check('a new build replaces the old one whole', async () => {
      // The second build: the same page with one line more.
      const templates = mkdtempSync(join(tmpdir(), 'purumochi-web-'));
      for (const f of ['index.html', 'manifest.webmanifest', 'sw.js']) cpSync(join(root, 'web', f), join(templates, f));
      const html = readFileSync(join(templates, 'index.html'), 'utf8');
      writeFileSync(join(templates, 'index.html'), html.replace('<head>', '<head>\n<meta name="purumochi-build" content="second">'));
      const before = versionOf(copy);
      execFileSync(process.execPath, [join(root, 'web/finish_site.mjs'), '--site', copy, '--web', templates], { stdio: 'pipe' });
      rmSync(templates, { recursive: true, force: true });
      const after = versionOf(copy);
      if (after === before) throw new Error("the second build has the first one's version");
      const build = () => page.evaluate(() => document.querySelector('meta[name=purumochi-build]')?.content || 'first');
      // The reload still runs the first build (its worker answers it); the
      // browser finds the new worker meanwhile, which takes over and drops the old cache.
      await loadToFirstFrame(page, served.url, true);
      expectEqual('build after the update was found', await build(), 'first');
      await waitFor('only the second build cached', async () => {
        const names = await cacheNames();
        return names.length === 1 && names[0] === `purumochi-${after}`;
      }, 90000, 250);
      await loadToFirstFrame(page, served.url, true);
      await waitFor('the lobby on the screen', async () => looksDrawn(await screenLook(page)), 30000, 250);
      expectEqual('build after the next reload', await build(), 'second');
      // A file of another build is refused, never answered with this build's.
      expectEqual('a file at another hash', await page.evaluate(async () => (await fetch('purumochi.data?v=0123')).status), 404);
    });
  } finally {
    await phone.context.close();
    served.server.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

// A rarer kanji typed in a name: a box until the extra face is in, then the
// kanji, redrawn without another keystroke.
async function extraFaceCheck(browser) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, hasTouch: true });
    await page.setBypassServiceWorker(true);
    let held = null;
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.url().includes('fonts/extra.ttf')) held = request;
      else request.continue();
    });
    await openGame(page, url);
    await check('a character only the extra face has is drawn once the face is in', async () => {
      await tap(page, 'OptionButton');
      await tap(page, 'AccountButton');
      await waitFor('the account form', valueIs(page, 'scene', 'Loginsignin'), 10000);
      await tap(page, 'UserNameInput');
      await new Promise((r) => setTimeout(r, 300));
      const cdp = await page.createCDPSession();
      for (const text of ['丂', 'a']) await cdp.send('Input.dispatchKeyEvent', { type: 'char', text });
      await waitFor('the extra face asked for', () => held, 5000);
      // The field's start, where 丂 is (a narrow box while the face is away):
      // the blinking caret stands after the "a".
      const field = await page.evaluate(() => window.purumochi.locate('UserNameInput'));
      const clip = { x: field.x, y: field.y, width: field.height * 0.35, height: field.height };
      const shot = async () => {
        await new Promise((r) => setTimeout(r, 300));
        return page.screenshot({ clip, encoding: 'base64' });
      };
      const before = await shot();
      expectEqual('the box stays as it is while the face is away', await shot(), before);
      held.continue();
      await waitFor('the extra face in', () => page.evaluate(() => Module.purumochiExtraFont.state === 'ready'), 10000);
      const after = await shot();
      expectEqual('typed', await query(page, 'text UserNameInput'), '丂a');
      if (after === before) throw new Error('the name field was not drawn again with the extra face');
    });
  } finally {
    await context.close();
  }
}

// A port nothing listens on now.
async function freePort() {
  const probe = await serve({ root: site, port: 0 });
  const port = probe.server.address().port;
  await new Promise((done) => probe.server.close(done));
  return port;
}

// The page against the game server: its account screens and the shared
// board, the page and the API on two origins.
async function onlineChecks(browser) {
  const cluster = mkdtempSync(join(tmpdir(), 'purumochi-web-pg-'));
  const copy = mkdtempSync(join(tmpdir(), 'purumochi-site-'));
  let serverProcess = null;
  let served = null;
  let context = null;
  try {
    execFileSync(join(root, 'scripts/pg-cluster'), ['start', cluster], { stdio: 'pipe' });
    const conninfo = readFileSync(join(cluster, 'conninfo'), 'utf8').trim();
    const apiPort = await freePort();
    const api = `http://127.0.0.1:${apiPort}`;
    cpSync(site, copy, { recursive: true, preserveTimestamps: true });
    // The site built with the server's address in its settings.
    writeFileSync(join(cluster, 'settings.conf'), `backend_address = "${api}"\n`);
    execFileSync(process.execPath, [join(root, 'web/finish_site.mjs'), '--site', copy, '--settings', join(cluster, 'settings.conf')],
                 { stdio: 'pipe' });
    served = await serve({ root: copy, port: 0 });
    const origin = new URL(served.url).origin;
    let log = '';
    // Board 0 keeps the best score here: the page keeps no replays for the server to check.
    serverProcess = spawn(gameServer, ['--database', conninfo, '--port', String(apiPort), '--allow-origins', origin,
                                       '--access-log', '/dev/null', '--hash-workers', '2', '--checked-boards', 'none'],
                          { stdio: ['ignore', 'pipe', 'pipe'] });
    serverProcess.stdout.on('data', (d) => { log += d; });
    serverProcess.stderr.on('data', (d) => { log += d; });
    await waitFor(`purumochi-server on ${api}`, async () => {
      if (serverProcess.exitCode !== null) throw new Error(`purumochi-server stopped: ${log}`);
      return (await fetch(`${api}/healthz`).catch(() => null))?.ok;
    }, 30000, 200);
    // Another player already on the board, put there through the API itself.
    const call = async (method, path, body, token) => {
      const headers = { 'Content-Type': 'application/json' };
      if (token) headers.Authorization = `Bearer ${token}`;
      const r = await fetch(`${api}${path}`, { method, headers, body: JSON.stringify(body) });
      if (!r.ok) throw new Error(`${method} ${path}: ${r.status} ${await r.text()}`);
      return r.json();
    };
    await call('POST', '/v1/accounts', { name: 'Dango', password: 'mitarashi dango' });
    const { token } = await call('POST', '/v1/sessions', { name: 'Dango', password: 'mitarashi dango' });
    await call('POST', '/v1/boards/0/scores', { score: 9 }, token);

    context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    page.on('pageerror', (e) => problems.push(`online page error: ${e.message}`));
    const typeInto = async (name, text) => {
      await tap(page, name);
      await new Promise((r) => setTimeout(r, 300));  // the field takes the keyboard on its next frame
      await page.keyboard.type(text, { delay: 20 });
    };
    await openGame(page, served.url);

    await check('the page signs up and logs in on the game server', async () => {
      await tap(page, 'OptionButton');
      await tap(page, 'AccountButton');
      await waitFor('the account form', valueIs(page, 'scene', 'Loginsignin'), 10000);
      await typeInto('UserNameInput', 'mochi');
      await typeInto('PassWordInput', 'kinako mochi');
      await tap(page, 'SignUpButton');
      await waitFor('新規登録に成功', valueIs(page, 'text StatusText', '新規登録に成功'), 20000);
      await tap(page, 'LogInButton');
      await waitFor('the log-out screen', valueIs(page, 'scene', 'LogOut'), 20000);
      expectEqual('user', await query(page, 'user'), 'mochi');
    });

    await check('the page reads the shared board from the game server', async () => {
      await tap(page, 'BackButton');
      await waitFor('the lobby', valueIs(page, 'scene', 'saisyo'), 10000);
      // A lobby after the first shows its notice first.
      await new Promise((r) => setTimeout(r, 1000));
      if ((await query(page, 'shown NoticePanel')) === 'true') await tap(page, 'NoticeClose');
      await tap(page, 'RankingButton');
      await waitFor('Dango first on the board', valueIs(page, 'text RankRow1', '1位  Dango  9個'), 20000);
    });
  } finally {
    if (context) await context.close();
    if (served) served.server.close();
    if (serverProcess) serverProcess.kill();
    try {
      execFileSync(join(root, 'scripts/pg-cluster'), ['remove', cluster], { stdio: 'pipe' });
    } catch (e) {
      console.log(`     (the test cluster in ${cluster} was not removed: ${e.message})`);
    }
    rmSync(copy, { recursive: true, force: true });
  }
}

let dateRequests = 0;
const { server, url } = await serve({ root: site, port: 0, date: () => (dateRequests++, dateText()) });
const { browser, close } = await launchBrowser();
const problems = [];
try {
  const page = await browser.newPage();
  // A phone's screen, touch and all.
  await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 1, hasTouch: true, isMobile: false });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // The game writes its faults to standard error as "purumochi: ..."; the page
  // shows them as console warnings.
  page.on('console', (m) => {
    if (m.type() === 'error' || m.text().startsWith('purumochi: ')) problems.push(`console: ${m.text()}`);
    // Sound plays on the audio thread (web/pre.js), not through the deprecated node.
    if (m.text().includes('ScriptProcessorNode')) problems.push(`console: ${m.text()}`);
  });

  await check('the lobby draws its first frame', async () => {
    await openGame(page, url);
    const look = await screenLook(page);
    if (!looksDrawn(look)) throw new Error(`the first frame is not on the screen (${look.colours} colours)`);
    expectEqual('scene', await query(page, 'scene'), 'saisyo');
    expectEqual('coin readout', await query(page, 'text ikerude.kane'), 'コイン:20');
  });

  await check('あそぶ with the mouse loads stage 1; paying with a touch takes a coin', async () => {
    const play = await centreOf(page, 'PlayButton');
    await page.mouse.click(play.x, play.y);
    await waitFor('stage 1', valueIs(page, 'scene', 'stage1_n'), 10000);
    await waitFor('the machine drawn', async () => looksDrawn(await screenLook(page)), 10000, 250);
    expectEqual('coin readout', await query(page, 'text CoinText'), 'コイン:20');
    await tap(page, 'PayButton');
    await waitFor('コイン:19', valueIs(page, 'text CoinText', 'コイン:19'), 5000);
    expectEqual('stored coins', await query(page, 'store MONEY'), '19');
    expectEqual('written to IndexedDB', await page.evaluate(() => window.purumochi.persisted()), true);
  });

  await check('a reload keeps the coins', async () => {
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.purumochi.firstFrame);
    expectEqual('scene', await query(page, 'scene'), 'saisyo');
    await waitFor('コイン:19 in the lobby', valueIs(page, 'text ikerude.kane', 'コイン:19'), 5000);
  });

  await check('hidden and shown again, the game pauses and resumes', async () => {
    // What a hidden tab tells the page; the frames go on here, but the game
    // must hear it. Back from the background, the lobby asks the date again,
    // and only a game that heard it went away comes back.
    const asked = dateRequests;
    const setHidden = (hidden) => page.evaluate((h) => {
      if (h) {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      } else {
        delete document.visibilityState;
        delete document.hidden;
      }
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await new Promise((r) => setTimeout(r, 200));
    expectEqual('date requests while hidden', dateRequests, asked);
    await setHidden(false);
    await waitFor('a new date request', () => dateRequests > asked, 5000);
  });

  await phoneChecks(browser);
  await extraFaceCheck(browser);
  if (gameServer) await onlineChecks(browser);

  if (desktop) {
    const scripts = readdirSync(scenarioDir).filter((f) => f.endsWith('.pm')).sort();
    const driverPage = await browser.newPage();
    driverPage.on('pageerror', (e) => problems.push(`driver page error: ${e.message}`));
    await driverPage.goto(`${url}?driver`, { waitUntil: 'load' });
    await driverPage.evaluate(() => window.purumochi.ready);
    // The desktop's `purumochi drive` of a file (or of `text` on standard input).
    const driveOnDesktop = (name, text) => new Promise((done, fail) => {
      const child = execFile(desktop, text === undefined ? ['drive', name] : ['drive'], { cwd: root, maxBuffer: 1 << 24 },
        (e, stdout, stderr) => {
          if (e && typeof e.code !== 'number') return fail(e);
          done({ status: e ? e.code : 0, output: stdout, errors: stderr });
        });
      if (text !== undefined) child.stdin.end(text);
    });
    const sameAsDesktop = async (name, text, fromStdin) => {
      const want = await driveOnDesktop(name, fromStdin ? text : undefined);
      const got = await driverPage.evaluate((t, n) => window.purumochi.drive(t, n), text, name);
      expectEqual('exit status', got.status, want.status);
      expectEqual('output', got.output, want.output);
      expectEqual('errors', got.errors, want.errors);
      return got;
    };
    await check('a failing script fails in the page as on the desktop', async () => {
      const got = await sameAsDesktop('<stdin>', 'boot\nframe\nprint text ikerude.kane\nexpect scene stage9_n\n', true);
      expectEqual('status', got.status, 1);
      expectEqual('printed', got.output, 'コイン:20\n');
    });
    for (const file of scripts) {
      const path = join(scenarioDir, file);
      const name = relative(root, path);
      await check(`scenario ${basename(file, '.pm')} runs in the page as on the desktop`,
        () => sameAsDesktop(name, readFileSync(path, 'utf8'), false));
    }
  }

  await check('no page errors', async () => {
    if (problems.length) throw new Error(problems.join('; '));
  });
} finally {
  await close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
