// The page's server: the folder's own files and nothing else, on 127.0.0.1,
// the smallest precompressed form the client accepts, a revalidated file
// answered without its bytes, a bad path refused without stopping the server,
// and a port that is taken said so in one line.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { serve } from "../serve.mjs";

const serverScript = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "serve.mjs");
const script = "let x = 1;\n".repeat(400);

let dir;
let site;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-serve-"));
  fs.mkdirSync(path.join(dir, "page"));
  fs.mkdirSync(path.join(dir, "page", "sub"));
  fs.writeFileSync(path.join(dir, "page", "index.html"), "<p>page</p>");
  fs.writeFileSync(path.join(dir, "page", "wdosbox.wasm"), "\0asm");
  // A script with both forms beside it, the brotli one the smaller; a lone
  // precompressed file is not a file of the page.
  fs.writeFileSync(path.join(dir, "page", "page.js"), script);
  fs.writeFileSync(path.join(dir, "page", "page.js.br"), zlib.brotliCompressSync(script));
  fs.writeFileSync(path.join(dir, "page", "page.js.gz"), zlib.gzipSync(script));
  fs.writeFileSync(path.join(dir, "page", "lone.js.br"), zlib.brotliCompressSync(script));
  fs.writeFileSync(path.join(dir, "page", ".hidden"), "hidden");
  fs.writeFileSync(path.join(dir, "page", "sub", "inner.txt"), "inner");
  fs.writeFileSync(path.join(dir, "secret.txt"), "outside");
  site = await serve(path.join(dir, "page"));
});
after(async () => {
  await site.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A raw request, so that paths reach the server exactly as written; body is
// the bytes as sent, text them as a string.
function get(pathname, headers = {}) {
  const { port } = new URL(site.url);
  return new Promise((resolve, reject) => {
    http.get({ host: "127.0.0.1", port, path: pathname, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: response.statusCode, headers: response.headers, bytes, body: bytes.toString() });
      });
    }).on("error", reject);
  });
}

const getForm = (encoding) => get("/page.js", { "Accept-Encoding": encoding });
const decoders = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (b) => b };

test("the page's server", async (t) => {
  assert.match(site.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);

  await t.test("the folder's files, with their types", async () => {
    const index = await get("/");
    assert.equal(index.status, 200);
    assert.equal(index.body, "<p>page</p>");
    assert.match(index.headers["content-type"], /^text\/html/);
    assert.equal((await get("/wdosbox.wasm")).headers["content-type"], "application/wasm");
  });

  await t.test("a file asked for again with its tag: 304, no bytes", async () => {
    const first = await get("/wdosbox.wasm");
    const again = await get("/wdosbox.wasm", { "If-None-Match": first.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body, "");
  });

  const forms = [
    { accept: "gzip, deflate, br", sent: "br" },
    { accept: "br;q=1.0, gzip;q=0.8", sent: "br" },
    { accept: "gzip", sent: "gzip" },
    { accept: "br;q=0, gzip", sent: "gzip" },
    { accept: "*", sent: "br" },
    { accept: "identity", sent: "none" },
    { accept: undefined, sent: "none" },
  ];
  for (const { accept, sent } of forms) {
    await t.test(`Accept-Encoding ${accept}: ${sent}, with its length and cache headers`, async () => {
      const response = await get("/page.js", accept === undefined ? {} : { "Accept-Encoding": accept });
      assert.equal(response.status, 200);
      assert.equal(response.headers["content-encoding"] ?? "none", sent);
      assert.equal(Number(response.headers["content-length"]), response.bytes.length);
      assert.equal(response.headers.vary, "Accept-Encoding");
      assert.equal(response.headers["cache-control"], "no-cache");
      assert.match(response.headers["content-type"], /^text\/javascript/);
      assert.equal(decoders[sent](response.bytes).toString(), script);
      const again = await get("/page.js", { "If-None-Match": response.headers.etag,
        ...(accept === undefined ? {} : { "Accept-Encoding": accept }) });
      assert.equal(again.status, 304);
    });
  }

  await t.test("HEAD: the headers of GET, no body", async () => {
    const { port } = new URL(site.url);
    const head = await new Promise((resolve, reject) => {
      http.request({ host: "127.0.0.1", port, path: "/page.js", method: "HEAD", headers: { "Accept-Encoding": "br" } },
        (response) => {
          let bytes = 0;
          response.on("data", (chunk) => { bytes += chunk.length; });
          response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, bytes }));
        }).on("error", reject).end();
    });
    const get = await getForm("br");
    assert.equal(head.status, 200);
    assert.equal(head.bytes, 0);
    for (const header of ["content-length", "content-encoding", "etag", "content-type"]) {
      assert.equal(head.headers[header], get.headers[header], header);
    }
  });

  await t.test("a tag of one form does not stand for another", async () => {
    const br = await get("/page.js", { "Accept-Encoding": "br" });
    const plain = await get("/page.js", { "If-None-Match": br.headers.etag });
    assert.equal(plain.status, 200);
    assert.equal(plain.body, script);
  });

  await t.test("a precompressed form without its file is not served", async () => {
    assert.equal((await get("/lone.js", { "Accept-Encoding": "br, gzip" })).status, 404);
  });

  const refused = ["/../secret.txt", "/%2e%2e%2fsecret.txt", "/sub/inner.txt", "/sub%2finner.txt",
    "/.hidden", "/missing.js", "/sub", "/%E0%A4%A"];
  for (const pathname of refused) {
    await t.test(`refused: ${pathname}`, async () => {
      const response = await get(pathname);
      assert.equal(response.status, 404);
      assert.doesNotMatch(response.body, /outside|inner|hidden/);
    });
  }

  await t.test("what was answered is on record", () => {
    assert.ok(site.requests.some((r) => r.path === "/" && r.status === 200 && r.bytes === 11));
    assert.ok(site.requests.some((r) => r.path === "/wdosbox.wasm" && r.status === 304));
  });
});

test("a port that is taken: one line that says so and how to choose another", async () => {
  const { port } = new URL(site.url);
  const run = spawnSync("node", [serverScript, path.join(dir, "page"), port], { encoding: "utf8", timeout: 10000 });
  assert.equal(run.status, 1);
  assert.equal(run.stdout, "");
  const lines = run.stderr.trim().split("\n");
  assert.equal(lines.length, 1, run.stderr);
  assert.match(lines[0], new RegExp(`port ${port} is taken.*PORT=`));
});
