// A static web server for the page on 127.0.0.1 only.
// As a program: node web/serve.mjs DIR [PORT]   (PORT 0: any free port)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { encodings } from "./precompress.mjs";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".jsdos": "application/zip",
  ".txt": "text/plain; charset=utf-8",
};

// The encodings the request accepts (Accept-Encoding, q=0 refusing one).
function accepted(header = "") {
  const names = new Set();
  for (const part of header.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

// The smallest form of file the request accepts: the precompressed ones
// beside it, or the file itself.
function chooseForm(file, acceptEncoding, done) {
  const names = accepted(acceptEncoding);
  const candidates = encodings.filter((e) => names.has(e.name) || names.has("*"))
    .map((e) => ({ encoding: e.name, file: file + e.suffix }));
  candidates.push({ encoding: null, file });
  let best = null;
  let pending = candidates.length;
  candidates.forEach((candidate, i) => fs.stat(candidate.file, (error, stat) => {
    if (!error && stat.isFile()) candidates[i] = { ...candidate, stat };
    else candidates[i] = null;
    if (--pending > 0) return;
    for (const c of candidates) if (c && (best === null || c.stat.size < best.stat.size)) best = c;
    // The file itself must be there: a lone FILE.br is not FILE.
    done(candidates[candidates.length - 1] === null ? null : best);
  }));
}

// Serves the files directly in dir; resolves to { url, close, requests }, where
// requests lists what was answered, in order: { path, status, bytes, encoding },
// bytes being what was sent of the body.
export function serve(dir, port = 0) {
  const root = fs.realpathSync(dir);
  const requests = [];
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    response.on("finish", () => requests.push({
      path: url.pathname, status: response.statusCode, bytes: Number(response.getHeader("Content-Length") || 0),
      encoding: response.getHeader("Content-Encoding") ?? null,
    }));
    let name;
    try {
      name = url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
    } catch {
      name = "";  // a malformed escape names no file
    }
    // Only the folder's own files: no way up or down out of it.
    if (name === "" || name.includes("/") || name.includes("\\") || name.startsWith(".") ||
        (request.method !== "GET" && request.method !== "HEAD")) {
      response.writeHead(404).end();
      return;
    }
    chooseForm(path.join(root, name), request.headers["accept-encoding"], (form) => {
      if (form === null) {
        response.writeHead(404).end();
        return;
      }
      // Revalidated on every use, so a rebuilt page is seen at once; an
      // unchanged file costs a 304 without its bytes.
      const { stat, encoding } = form;
      const etag = `"${stat.size}-${Math.floor(stat.mtimeMs)}${encoding ? "-" + encoding : ""}"`;
      const headers = { ETag: etag, "Cache-Control": "no-cache", Vary: "Accept-Encoding" };
      if (request.headers["if-none-match"] === etag) {
        response.writeHead(304, headers).end();
        return;
      }
      fs.readFile(form.file, (error, data) => {
        if (error) {
          response.writeHead(404).end();
          return;
        }
        for (const [key, value] of Object.entries(headers)) response.setHeader(key, value);
        response.setHeader("Content-Type", types[path.extname(name)] || "application/octet-stream");
        if (encoding) response.setHeader("Content-Encoding", encoding);
        response.setHeader("Content-Length", data.length);
        response.writeHead(200).end(request.method === "HEAD" ? undefined : data);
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

const why = {
  EADDRINUSE: (port) => `port ${port} is taken (another server, or another make serve)`,
  EACCES: (port) => `port ${port} needs privileges this user does not have`,
};

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, portText = "8017"] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node web/serve.mjs DIR [PORT]   (PORT from 0, any free port, to 65535)");
    process.exit(2);
  }
  try {
    const { url } = await serve(dir, port);
    console.log(`Serving ${dir} at ${url} (Ctrl-C stops it)`);
  } catch (error) {
    const reason = why[error.code];
    if (!reason) {
      console.error(`make serve: ${error.message}`);
    } else {
      const other = port === 65535 ? 8018 : port + 1;
      console.error(`make serve: ${reason(port)}; choose another with PORT=, for example: make serve PORT=${other}`);
    }
    process.exit(1);
  }
}
