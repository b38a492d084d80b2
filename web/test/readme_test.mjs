// The README's browser commands exactly as a new player types them:
// `./scripts/web` from the repository's top, then the page and the date
// endpoint fetched from the address it prints, then Ctrl-C.
//
//   node web/test/readme_test.mjs
//
// Exits 1 with the command's output when any step fails.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';

const root = resolve(new URL('../..', import.meta.url).pathname);
const child = spawn('./scripts/web', [], { cwd: root, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
child.stdout.on('data', (d) => { output += d; });
child.stderr.on('data', (d) => { output += d; });
const exited = new Promise((done) => child.on('exit', (code, signal) => done({ code, signal })));

const fail = (why) => {
  console.log(`FAIL ${why}\n--- ./scripts/web said:\n${output.slice(-4000)}`);
  try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone already */ }
  process.exit(1);
};

// The build may take minutes on a fresh machine; the libraries are cached.
let stopping = false;
const address = await Promise.race([
  new Promise((done) => {
    const look = () => {
      const m = /serving (http:\/\/\S+\/)/.exec(output);
      if (m) done(m[1]);
      else setTimeout(look, 200);
    };
    look();
  }),
  exited.then(({ code, signal }) => stopping || fail(`./scripts/web ended (status ${code}, signal ${signal}) before serving`)),
  new Promise((done) => setTimeout(done, 50 * 60 * 1000).unref()).then(() => fail('no address printed in 50 minutes')),
]);

const page = await fetch(address).catch((e) => fail(`GET ${address}: ${e.message}`));
const html = await page.text();
if (page.status !== 200 || !html.includes('<canvas id="canvas"') || !/purumochi\.js\?v=[0-9a-f]{64}/.test(html)) {
  fail(`GET ${address}: status ${page.status}, not the game's page`);
}
const date = await fetch(new URL('test.php', address)).catch((e) => fail(`GET /test.php: ${e.message}`));
const text = await date.text();
if (date.status !== 200 || !/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(text)) fail(`GET /test.php: status ${date.status}, "${text}"`);

// Ctrl-C: the whole command stops.
stopping = true;
process.kill(-child.pid, 'SIGINT');
const { code, signal } = await Promise.race([exited, new Promise((done) => setTimeout(() => done({ code: 'still running' }), 10000).unref())]);
if (code === 'still running') fail('still running 10 s after Ctrl-C');
console.log(`ok   ./scripts/web served ${address}: the page and the date "${text}"; stopped by Ctrl-C (${signal || code})`);
