// Finishes build-web/site after the game is linked:
//
//   node web/finish_site.mjs --site build-web/site [--icons DIR] [--web web] [--settings FILE]
//
// - the icons painted into DIR/NxN/apps/purumochi.png become site/icons/icon-N.png;
// - FILE becomes the page's settings, site/settings.conf (empty without one:
//   a build never keeps the settings of an earlier one);
// - index.html and the manifest are copied from the web folder, the page
//   naming purumochi.js, .wasm and .data by content hash (NAME?v=SHA-256);
// - sw.js gets this build's version and the hash of every file it serves;
// - every file is also written compressed, NAME.gz and NAME.br, for
//   web/serve.mjs to send as the browser accepts.
// Files whose compressed copies are newer than they are not compressed again.
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { option } from './options.mjs';

const here = dirname(new URL(import.meta.url).pathname);
const site = resolve(option('--site', 'build-web/site'));
const icons = option('--icons', null);
const web = resolve(option('--web', here));
const settings = option('--settings', '');

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const hashOf = (name) => sha256(readFileSync(join(site, name)));

// The page's own files, in the order the service worker fetches them.
const iconSizes = [16, 32, 180, 192, 512];
mkdirSync(join(site, 'icons'), { recursive: true });
if (icons) {
  for (const size of iconSizes) {
    copyFileSync(join(icons, `${size}x${size}`, 'apps', 'purumochi.png'), join(site, 'icons', `icon-${size}.png`));
  }
}

const settingsText = settings ? readFileSync(settings) : Buffer.alloc(0);
const settingsFile = join(site, 'settings.conf');
// Written only when it changes, so its compressed copies stay fresh.
if (!existsSync(settingsFile) || !readFileSync(settingsFile).equals(settingsText)) writeFileSync(settingsFile, settingsText);

// The files the page asks for by hash (NAME?v=SHA-256).
const engine = ['purumochi.js', 'purumochi.wasm', 'purumochi.data', 'settings.conf'];
const lazy = ['fonts/extra.ttf'];
const files = {};
for (const name of [...engine, ...lazy]) files[name] = hashOf(name);

// The page loads purumochi.js by hash and tells it the hashes of the rest.
const named = Object.fromEntries([...engine.slice(1), ...lazy].map((n) => [n, `${n}?v=${files[n]}`]));
let page = readFileSync(join(web, 'index.html'), 'utf8');
const script = '<script src="purumochi.js"></script>';
const table = '/*@FILES@*/{}';
if (!page.includes(script) || !page.includes(table)) {
  console.error(`finish_site: ${join(web, 'index.html')} lacks ${script} or ${table}`);
  process.exit(1);
}
page = page.replace(script, `<script src="purumochi.js?v=${files['purumochi.js']}"></script>`)
  .replace(table, JSON.stringify(named));
writeFileSync(join(site, 'index.html'), page);
copyFileSync(join(web, 'manifest.webmanifest'), join(site, 'manifest.webmanifest'));

const shell = ['index.html', 'manifest.webmanifest', ...iconSizes.map((s) => `icons/icon-${s}.png`)];
for (const name of shell) files[name] = hashOf(name);
const precache = [...shell, ...engine];
const version = sha256(precache.map((n) => `${n} ${files[n]}\n`).join('') + `${lazy[0]} ${files[lazy[0]]}\n`).slice(0, 16);
const worker = readFileSync(join(web, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(files))
  .replace('@PRECACHE@', JSON.stringify(precache))
  .replace('@HASHED@', JSON.stringify([...engine, ...lazy]));
writeFileSync(join(site, 'sw.js'), worker);

// Compressed copies of everything the server sends.
const compressible = (name) => !/\.(png|gz|br)$/.test(name);
const walk = (dir) => readdirSync(dir, { withFileTypes: true })
  .flatMap((e) => (e.isDirectory() ? walk(join(dir, e.name)) : [join(dir, e.name)]));
for (const file of walk(site).filter(compressible)) {
  const mtime = statSync(file).mtimeMs;
  const fresh = (suffix) => existsSync(file + suffix) && statSync(file + suffix).mtimeMs >= mtime;
  if (fresh('.gz') && fresh('.br')) continue;
  const raw = readFileSync(file);
  writeFileSync(file + '.gz', gzipSync(raw, { level: 9 }));
  writeFileSync(file + '.br', brotliCompressSync(raw, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: raw.length },
  }));
}
console.log(`finish_site: version ${version} in ${site}`);
