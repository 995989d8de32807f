// The page's server: the folder's own files and nothing else, on 127.0.0.1,
// a revalidated file answered without its bytes, and a bad path refused
// without stopping the server.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { serve } from "../serve.mjs";

let dir;
let site;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-serve-"));
  fs.mkdirSync(path.join(dir, "page"));
  fs.mkdirSync(path.join(dir, "page", "sub"));
  fs.writeFileSync(path.join(dir, "page", "index.html"), "<p>page</p>");
  fs.writeFileSync(path.join(dir, "page", "wdosbox.wasm"), "\0asm");
  fs.writeFileSync(path.join(dir, "page", ".hidden"), "hidden");
  fs.writeFileSync(path.join(dir, "page", "sub", "inner.txt"), "inner");
  fs.writeFileSync(path.join(dir, "secret.txt"), "outside");
  site = await serve(path.join(dir, "page"));
});
after(async () => {
  await site.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A raw request, so that paths reach the server exactly as written.
function get(pathname, headers = {}) {
  const { port } = new URL(site.url);
  return new Promise((resolve, reject) => {
    http.get({ host: "127.0.0.1", port, path: pathname, headers }, (response) => {
      let body = "";
      response.on("data", (chunk) => { body += chunk; });
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body }));
    }).on("error", reject);
  });
}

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
