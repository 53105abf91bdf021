// Serves a built page folder on a loopback address, with the headers the game needs: it runs
// threads on shared memory, which browsers allow only to cross-origin isolated pages (COOP and
// COEP). Files are sent gzip-compressed when the browser accepts it.
//
//   node tools/web/serve.mjs DIR [PORT]      (PORT 0 picks a free one; default 8088)
//
// Also a module: startServer(dir, port) resolves to {server, url}.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

const isolation = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
  "Cross-Origin-Resource-Policy": "same-origin",
  "X-Content-Type-Options": "nosniff",
  "Cache-Control": "no-cache",
};

export function startServer(dir, port = 8088, host = "127.0.0.1") {
  const root = path.resolve(dir);
  // Compressed bodies, by path and modification time.
  const packed = new Map();

  async function answer(req, res) {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD", ...isolation }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400, isolation).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    // Only files inside the folder: no "..", no hidden files.
    const file = path.resolve(root, "." + path.posix.normalize("/" + name));
    if ((file !== root && !file.startsWith(root + path.sep)) ||
        file.split(path.sep).some((part) => part.startsWith("."))) {
      res.writeHead(404, isolation).end();
      return;
    }
    let info;
    try {
      info = await stat(file);
    } catch {
      info = null;
    }
    if (!info || !info.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain", ...isolation }).end("not found\n");
      return;
    }
    // Revalidated on every load (no-cache), and sent again only when it changed.
    const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
    const headers = {
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      Vary: "Accept-Encoding",
      ETag: etag,
      ...isolation,
    };
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, headers).end();
      return;
    }
    let body = await readFile(file);
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      const key = file + ":" + info.mtimeMs;
      if (!packed.has(key)) packed.set(key, gzipSync(body, { level: 6 }));
      body = packed.get(key);
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === "HEAD" ? undefined : body);
  }

  const server = createServer((req, res) => {
    answer(req, res).catch((e) => {
      console.error("serve: " + e.message);
      if (!res.headersSent) res.writeHead(500, isolation);
      res.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      resolve({ server, url: `http://${host}:${bound}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2];
  const port = process.argv[3] === undefined ? 8088 : Number(process.argv[3]);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node tools/web/serve.mjs DIR [PORT]");
    process.exit(2);
  }
  try {
    const { url } = await startServer(dir, port);
    console.log(`Serving ${path.resolve(dir)} at ${url} (Ctrl-C stops)`);
  } catch (e) {
    console.error(`serve: cannot listen on 127.0.0.1:${port}: ${e.message}`);
    process.exit(1);
  }
}
