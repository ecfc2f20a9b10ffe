// Serves a folder on 127.0.0.1, as any static host serves the site, with the headers a careful
// host adds: the site's Content-Security-Policy (the page carries it too), no type sniffing, and
// no caching without asking again, so that a new version is found at once.
//   node scripts/serve-web.mjs FOLDER [PORT]     PORT 0: any free port; the address goes to stdout
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';

const [folder = '.', portText = '8000'] = process.argv.slice(2);
const root = resolve(folder);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
};
const headers = {
  // Nothing but the site's own files, in directives every engine knows: WebKit knows no
  // manifest-src and logs an error for it, and with default-src 'none' and no manifest-src the
  // others would refuse the manifest.
  'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; " +
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'X-Content-Type-Options': 'nosniff',
  'Cache-Control': 'no-cache',
};

const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  try {
    if (!file.startsWith(root + sep) || !(await stat(file)).isFile())
      throw new Error('not a file of the site');
    const body = await readFile(file);
    response.writeHead(200, {...headers, 'Content-Type': types[extname(file)] ?? 'application/octet-stream'});
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, {...headers, 'Content-Type': 'text/plain; charset=utf-8'});
    response.end('Not found\n');
  }
});
server.listen(Number(portText), '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
