// The page's server: the folder's own files and nothing else, on 127.0.0.1,
// the smallest precompressed form the client accepts, a revalidated file
// answered without its bytes, a bad request answered without stopping the
// server, no link out of the folder followed, memory that stays put under
// load, and a port that is taken said so in one line.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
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
  // Links: one out of the folder, one whose brotli form leads out, one that stays inside.
  fs.symlinkSync(path.join(dir, "secret.txt"), path.join(dir, "page", "out.txt"));
  fs.writeFileSync(path.join(dir, "page", "form.js"), script);
  fs.symlinkSync(path.join(dir, "secret.txt"), path.join(dir, "page", "form.js.br"));
  fs.symlinkSync("index.html", path.join(dir, "page", "same.html"));
  site = await serve(path.join(dir, "page"), { record: true });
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
    "/.hidden", "/missing.js", "/sub", "/%E0%A4%A", "/out.txt", "/%00", "/index.html%00"];
  for (const pathname of refused) {
    await t.test(`refused: ${pathname}`, async () => {
      const response = await get(pathname);
      assert.equal(response.status, 404);
      assert.doesNotMatch(response.body, /outside|inner|hidden/);
    });
  }

  await t.test("a form that leads out of the folder: not its file either", async () => {
    const response = await get("/form.js", { "Accept-Encoding": "br" });
    assert.equal(response.status, 404);
    assert.doesNotMatch(response.body, /outside/);
  });

  await t.test("a link that stays inside the folder: its file", async () => {
    assert.equal((await get("/same.html")).body, "<p>page</p>");
  });

  await t.test("/ and /index.html: the same page, the same tag", async () => {
    const [root, index] = [await get("/"), await get("/index.html")];
    assert.equal(index.body, root.body);
    assert.equal(index.headers.etag, root.headers.etag);
  });

  const tag = async () => (await get("/wdosbox.wasm")).headers.etag;
  const conditions = [
    { header: async () => await tag(), status: 304 },
    { header: async () => (await tag()).replace(/^W\//, ""), status: 304 },
    { header: async () => `"other", ${await tag()}`, status: 304 },
    { header: async () => "*", status: 304 },
    { header: async () => '"other", W/"1-2"', status: 200 },
  ];
  for (const [i, { header, status }] of conditions.entries()) {
    await t.test(`If-None-Match, case ${i + 1}: ${status}`, async () => {
      const value = await header();
      assert.equal((await get("/wdosbox.wasm", { "If-None-Match": value })).status, status, value);
    });
  }

  await t.test("what was answered is on record", () => {
    assert.ok(site.requests.some((r) => r.path === "/" && r.status === 200 && r.bytes === 11));
    assert.ok(site.requests.some((r) => r.path === "/wdosbox.wasm" && r.status === 304));
  });
});

// A request as bytes on a socket of its own: the status of the answer, or
// "none" when the server closed the socket without one. A request cut short
// is followed by the end of the client's sending.
function rawRequest(bytes, cutShort) {
  const { port } = new URL(site.url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let answer = "";
    socket.on("data", (chunk) => { answer += chunk.toString("latin1"); });
    socket.on("end", () => resolve(answer.match(/^HTTP\/1\.1 (\d{3})/)?.[1] ?? "none"));
    socket.on("error", reject);
    if (cutShort) socket.end(bytes);
    else socket.write(bytes);
  });
}

const huge = "x".repeat(64 * 1024);
const badRequests = [
  ["a NUL byte escaped in the path", "GET /%00 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "404"],
  ["a NUL byte in the path", "GET /\0 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "400"],
  ["a NUL byte in a header", "GET / HTTP/1.1\r\nHost: a\0b\r\nConnection: close\r\n\r\n", "400"],
  ["an absolute-form target", "GET http://127.0.0.1/index.html HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "200"],
  ["a malformed absolute-form target", "GET http://[ HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "404"],
  ["an asterisk target", "GET * HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "404"],
  ["a target of escapes that decode to nothing", "GET /%%% HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "404"],
  ["a huge header", `GET / HTTP/1.1\r\nHost: a\r\nX-Big: ${huge}\r\nConnection: close\r\n\r\n`, "431"],
  ["a huge target", `GET /${huge} HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n`, "431"],
  ["POST", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "405"],
  ["PUT", "PUT /index.html HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx", "405"],
  ["DELETE", "DELETE /index.html HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "405"],
  ["OPTIONS", "OPTIONS * HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "405"],
  ["an unknown method", "BREW /pot HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", "400"],
  ["no HTTP at all", "hello\r\n\r\n", "400"],
  ["a request cut short", "GET /index.html HTTP/1.1\r\nHost:", "400", true],
];

test("bad requests: each answered, and the server goes on", async (t) => {
  for (const [what, bytes, status, cutShort] of badRequests) {
    await t.test(`${what}: ${status}`, async () => {
      assert.equal(await rawRequest(bytes, cutShort), status);
      assert.equal((await get("/")).status, 200, "the server answers after it");
    });
  }
  await t.test("other methods are told which are allowed", async () => {
    const { port } = new URL(site.url);
    const allow = await new Promise((resolve, reject) => {
      http.request({ host: "127.0.0.1", port, path: "/", method: "POST" }, (response) => {
        response.resume();
        resolve(response.headers.allow);
      }).on("error", reject).end();
    });
    assert.equal(allow, "GET, HEAD");
  });
});

// The server as make serve runs it, in a process of its own, under a bounded
// load. Its heap is held small, so that the collector runs often and what
// stays is what the server keeps: a server that keeps a little of every
// request grows, or runs out of heap and ends.
test("memory stays put under load", async () => {
  const child = spawn("node", ["--max-semi-space-size=1", "--max-old-space-size=32", serverScript,
    path.join(dir, "page"), "0"], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const url = await new Promise((resolve, reject) => {
      child.stdout.on("data", (chunk) => {
        const found = chunk.toString().match(/http:\/\/127\.0\.0\.1:\d+\//);
        if (found) resolve(found[0]);
      });
      child.on("exit", (code) => reject(new Error(`the server ended (${code})`)));
    });
    const rss = () => Number(fs.readFileSync(`/proc/${child.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1]) * 1024;
    const agent = new http.Agent({ keepAlive: true, maxSockets: 16 });
    const paths = ["/", "/page.js", "/missing.js", "/%00", "/../secret.txt", "/out.txt"];
    const load = async (count) => {
      let next = 0;
      const worker = async () => {
        while (next < count) {
          const at = next++;
          await new Promise((resolve, reject) => {
            http.get(new URL(paths[at % paths.length], url), { agent, headers: { "Accept-Encoding": "br" } }, (response) => {
              response.resume();
              response.on("end", resolve);
            }).on("error", reject);
          });
        }
      };
      await Promise.all(Array.from({ length: 16 }, worker));
    };
    await load(5000);  // warmed up: the heap as it stays
    const before = rss();
    await load(60000);
    const after = rss();
    agent.destroy();
    const mb = (n) => (n / 1e6).toFixed(1);
    console.log(`load run: RSS ${mb(before)} MB after 5,000 requests, ${mb(after)} MB after 60,000 more`);
    assert.equal(child.exitCode, null, "the server ended under load");
    assert.ok(after - before < 4e6, `RSS grew from ${mb(before)} to ${mb(after)} MB`);
  } finally {
    child.kill();
  }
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
