// A static web server for the page on 127.0.0.1 only.
// As a program: node web/serve.mjs DIR [PORT]   (PORT 0: any free port)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".jsdos": "application/zip",
  ".txt": "text/plain; charset=utf-8",
};

// Serves the files directly in dir; resolves to { url, close, requests }, where
// requests lists what was answered, in order: { path, status, bytes }.
export function serve(dir, port = 0) {
  const root = fs.realpathSync(dir);
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    response.on("finish", () => requests.push({
      path: url.pathname, status: response.statusCode, bytes: Number(response.getHeader("Content-Length") || 0),
    }));
    let name;
    try {
      name = url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
    } catch {
      name = "";  // a malformed escape names no file
    }
    const file = path.join(root, name);
    // Only the folder's own files: no way up or down out of it.
    if (name === "" || name.includes("/") || name.includes("\\") || name.startsWith(".") || request.method !== "GET") {
      response.writeHead(404).end();
      return;
    }
    fs.stat(file, (statError, stat) => {
      if (statError || !stat.isFile()) {
        response.writeHead(404).end();
        return;
      }
      // The engine asks for its script twice (once to compile, once for its
      // worker): the second time the browser's copy is still good.
      const etag = `"${stat.size}-${Math.floor(stat.mtimeMs)}"`;
      const headers = { ETag: etag, "Cache-Control": "no-cache" };
      if (request.headers["if-none-match"] === etag) {
        response.writeHead(304, headers).end();
        return;
      }
      fs.readFile(file, (error, data) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        for (const [key, value] of Object.entries(headers)) response.setHeader(key, value);
        response.setHeader("Content-Type", types[path.extname(name)] || "application/octet-stream");
        response.setHeader("Content-Length", data.length);
        response.writeHead(200).end(data);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        requests,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
      });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port = "8017"] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node web/serve.mjs DIR [PORT]");
    process.exit(2);
  }
  const { url } = await serve(dir, Number(port));
  console.log(`Serving ${dir} at ${url} (Ctrl-C stops it)`);
}
