// Serves the built page on loopback with the date endpoint beside it, as
// `purumochi date-server` serves it on the desktop: GET /test.php gives the
// local date and time as "YYYY-MM-DD HH:MM:SS".
//
//   node web/serve.mjs [--root build-web/site] [--port 8080]   (--port 0: any free port)
//
// Prints "serving http://127.0.0.1:PORT/" once it listens. Only files under
// the root are served; nothing is listed and nothing outside can be named.
// A file goes out compressed as the browser accepts: the copy that
// web/finish_site.mjs wrote beside it (NAME.br, NAME.gz) when it is as new as
// the file, else gzipped here.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.otf': 'font/otf',
  '.ttf': 'font/ttf',
};
const compressed = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.css', '.json', '.webmanifest', '.otf', '.ttf']);

// The encodings the request accepts, from its Accept-Encoding header.
export function accepted(header = '') {
  const out = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

// The body and encoding to send `file` with to a client accepting `encodings`.
async function encoded(file, encodings) {
  if (!compressed.has(extname(file))) return { body: await readFile(file), encoding: null };
  const { mtimeMs } = await stat(file);
  for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!encodings.has(encoding)) continue;
    try {
      if ((await stat(file + suffix)).mtimeMs >= mtimeMs) return { body: await readFile(file + suffix), encoding };
    } catch {
      // no compressed copy: the next encoding, or gzip made here
    }
  }
  const body = await readFile(file);
  return encodings.has('gzip') ? { body: gzipSync(body), encoding: 'gzip' } : { body, encoding: null };
}

export function dateText(now = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ` +
    `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

// Starts the server; resolves to { server, url } once it listens. `sent`,
// when given, hears of every reply: (path, status, body bytes sent).
// Files carry an ETag and are sent only when the browser's copy is not the
// one on disk (a 304 with no body otherwise): the service worker's install
// then costs a revalidation of what the page has just loaded, not a second
// download.
export function serve({ root, port = 8080, host = '127.0.0.1', date = dateText, sent = () => {} } = {}) {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    let path = req.url;
    const reply = (status, body, type = 'text/plain; charset=utf-8', extra = {}) => {
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache', ...extra });
      const out = req.method === 'HEAD' || status === 304 ? undefined : body;
      res.end(out);
      sent(path, status, out ? out.length : 0);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return reply(405, 'only GET\n', undefined, { Allow: 'GET, HEAD' });
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      return reply(400, 'bad path\n');
    }
    if (path === '/test.php') return reply(200, date());
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) return reply(404, 'not found\n');
    try {
      const info = await stat(file);
      if (!info.isFile()) return reply(404, 'not found\n');
      const encodings = accepted(req.headers['accept-encoding']);
      const { body, encoding } = await encoded(file, encodings);
      const tag = `W/"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}-${encoding || 'identity'}"`;
      const extra = { Vary: 'Accept-Encoding', ETag: tag };
      if (encoding) extra['Content-Encoding'] = encoding;
      if ((req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(tag)) {
        return reply(304, undefined, types[extname(file)] || 'application/octet-stream', extra);
      }
      extra['Content-Length'] = body.length;
      reply(200, body, types[extname(file)] || 'application/octet-stream', extra);
    } catch {
      reply(404, 'not found\n');
    }
  });
  return new Promise((resolveListen, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      const { port: actual } = server.address();
      resolveListen({ server, url: `http://${host}:${actual}/` });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const port = Number(option('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve: --port expects 0 to 65535');
    process.exit(2);
  }
  try {
    const { url } = await serve({ root: option('--root', 'build-web/site'), port });
    console.log(`serving ${url}`);
  } catch (e) {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  }
}
