// The page server: the isolation headers on every answer, nothing outside its folder, gzip
// and revalidation.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { gunzipSync } from "node:zlib";
import { startServer } from "../../tools/web/serve.mjs";

let dir;
let server;
let base;

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), "farm-serve-"));
  mkdirSync(path.join(dir, "page"));
  writeFileSync(path.join(dir, "page", "index.html"), "<p>farm</p>");
  writeFileSync(path.join(dir, "page", "farm.wasm"), Buffer.alloc(4096, 7));
  writeFileSync(path.join(dir, "page", ".hidden"), "no");
  writeFileSync(path.join(dir, "secret.txt"), "outside");
  ({ server, url: base } = await startServer(path.join(dir, "page"), 0));
});

after(() => {
  server.close();
  rmSync(dir, { recursive: true, force: true });
});

function get(pathname, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const u = new URL(base);
    const req = request({ host: u.hostname, port: u.port, path: pathname, method, headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

test("answers carry the cross-origin isolation headers", async () => {
  for (const p of ["/", "/farm.wasm", "/missing.js"]) {
    const r = await get(p);
    assert.equal(r.headers["cross-origin-opener-policy"], "same-origin", p);
    assert.equal(r.headers["cross-origin-embedder-policy"], "require-corp", p);
  }
});

test("files and their types", async () => {
  const cases = [
    ["/", 200, "text/html; charset=utf-8", "<p>farm</p>"],
    ["/index.html", 200, "text/html; charset=utf-8", "<p>farm</p>"],
    ["/farm.wasm", 200, "application/wasm", null],
  ];
  for (const [p, status, type, body] of cases) {
    const r = await get(p);
    assert.equal(r.status, status, p);
    assert.equal(r.headers["content-type"], type, p);
    if (body !== null) assert.equal(r.body.toString(), body, p);
  }
});

test("nothing outside the folder, and no hidden files", async () => {
  for (const p of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/.hidden",
    "/%2Ehidden", "//etc/passwd", "/missing"]) {
    const r = await get(p);
    assert.equal(r.status, 404, p);
    assert.ok(!r.body.toString().includes("outside"), p);
  }
  assert.equal((await get("/x", {}, "POST")).status, 405);
  assert.equal((await get("/%E0%A4%A")).status, 400);
});

test("gzip when accepted, and 304 for an unchanged file", async () => {
  const packed = await get("/farm.wasm", { "accept-encoding": "gzip, br" });
  assert.equal(packed.headers["content-encoding"], "gzip");
  assert.deepEqual(gunzipSync(packed.body), Buffer.alloc(4096, 7));
  const plain = await get("/farm.wasm");
  assert.equal(plain.headers["content-encoding"], undefined);
  assert.equal(plain.body.length, 4096);
  const again = await get("/farm.wasm", { "if-none-match": plain.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
});
