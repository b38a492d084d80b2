// Serves the built page on loopback with the date endpoint beside it, as
// `purumochi date-server` serves it on the desktop: GET /test.php gives the
// local date and time as "YYYY-MM-DD HH:MM:SS".
//
//   node web/serve.mjs [--root build-web/site] [--port 8080]   (--port 0: any free port)
//
// Prints "serving http://127.0.0.1:PORT/" once it listens. Only files under
// the root are served; nothing is listed and nothing outside can be named.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

export function dateText(now = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())} ` +
    `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

// Starts the server; resolves to { server, url } once it listens.
export function serve({ root, port = 8080, host = '127.0.0.1', date = dateText } = {}) {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    const reply = (status, body, type = 'text/plain; charset=utf-8', extra = {}) => {
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache', ...extra });
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return reply(405, 'only GET\n', undefined, { Allow: 'GET, HEAD' });
    let path;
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
      if (!(await stat(file)).isFile()) return reply(404, 'not found\n');
      reply(200, await readFile(file), types[extname(file)] || 'application/octet-stream');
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
