// The page's static web server, on 127.0.0.1 only: sirv sends the files,
// their precompressed forms and their tags; this file decides which requests
// reach it. As a program: node web/serve.mjs DIR PORT   (PORT 0: any free port)
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { importPackage } from "./modules.mjs";
import { contentNamed } from "./names.mjs";
import { encodings } from "./precompress.mjs";

const sirv = await importPackage("sirv");

const types = { ".jsdos": "application/zip", ".txt": "text/plain; charset=utf-8" };
// A file named by its content never changes; the others are revalidated on
// every use, so that a rebuilt page is seen at once.
const forever = "public, max-age=31536000, immutable";

// The encodings the request accepts (Accept-Encoding, q=0 refusing one, *
// standing for any), as sirv reads them.
function accepted(header = "") {
  const names = new Set();
  for (const part of header.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  if (names.has("*")) for (const e of encodings) names.add(e.name);
  return encodings.filter((e) => names.has(e.name)).map((e) => e.name).join(", ");
}

// The file of the folder a request names, or null: only the folder's own
// plain files, never a way out of it (also by a link), never a precompressed
// form without its file.
function fileOf(root, target) {
  let pathname;
  try {
    pathname = new URL(target, "http://127.0.0.1").pathname;
    pathname = pathname === "/" ? "index.html" : decodeURIComponent(pathname.slice(1));
  } catch {
    return null;
  }
  if (pathname === "" || /[/\\\0]/.test(pathname) || pathname.startsWith(".")) return null;
  const inside = (file) => {
    try {
      const real = fs.realpathSync(file);
      return path.dirname(real) === root && fs.statSync(real).isFile();
    } catch {
      return false;
    }
  };
  const file = path.join(root, pathname);
  if (!inside(file)) return null;
  // A form sirv would send in its place must stay inside too.
  for (const e of encodings) if (fs.existsSync(file + e.suffix) && !inside(file + e.suffix)) return null;
  return { name: pathname, file };
}

// sirv's tag of the form it sends (the first accepted form there is): a
// weak tag of its size and time.
function tagOf(file, acceptedNames) {
  const form = encodings.find((e) => acceptedNames.includes(e.name) && fs.existsSync(file + e.suffix));
  const stat = fs.statSync(form ? file + form.suffix : file);
  return `W/"${stat.size}-${stat.mtime.getTime()}"`;
}

// If-None-Match as HTTP has it: * or a list of tags, compared weakly.
function notModified(header, tag) {
  if (header === undefined) return false;
  if (header.trim() === "*") return true;
  const opaque = (t) => t.trim().replace(/^W\//, "");
  return header.split(",").some((t) => opaque(t) === opaque(tag));
}

// Serves the files directly in dir; resolves to { url, close, requests,
// stall, held }. With record, requests lists what was answered, in order:
// { path, status, bytes, encoding }, bytes being the body's length as sent;
// without it nothing is kept of a request once it is answered. delayMs holds
// back each answer, as a slow link would. For tests of a network that fails
// the page: stall(how), how(name) being "silent" (no answer at all),
// "partial" (half the file, then nothing) or null; held lists the names of
// the requests so held.
export function serve(dir, { port = 0, record = false, delayMs = 0 } = {}) {
  const root = fs.realpathSync(dir);
  const requests = [];
  const held = [];
  let stalled = () => null;
  const send = sirv(root, {
    dev: true,  // each request looks at the folder as it is now
    etag: true,
    brotli: true,
    gzip: true,
    extensions: [],
    setHeaders(response, pathname) {
      const type = types[path.extname(pathname)];
      if (type) response.setHeader("Content-Type", type);
      response.setHeader("Cache-Control", contentNamed.test(pathname) ? forever : "no-cache");
    },
  });
  const answer = (request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    const found = fileOf(root, request.url);
    if (found === null) {
      response.writeHead(404).end();
      return;
    }
    const how = stalled(found.name);
    if (how !== null) {
      held.push(found.name);
      if (how === "partial") {
        const data = fs.readFileSync(found.file);
        response.writeHead(200, { "Content-Length": data.length, "Cache-Control": "no-store" });
        response.write(data.subarray(0, data.length >> 1));
      }
      return;
    }
    // sirv takes the path alone, the encodings as it reads them, and a tag it compares whole.
    request.url = "/" + encodeURIComponent(found.name);
    request.headers["accept-encoding"] = accepted(request.headers["accept-encoding"]);
    const tag = tagOf(found.file, request.headers["accept-encoding"].split(", "));
    if (notModified(request.headers["if-none-match"], tag)) request.headers["if-none-match"] = tag;
    else delete request.headers["if-none-match"];
    delete request.headers.range;  // the whole file: the page asks for no part
    send(request, response, () => response.writeHead(404).end());
  };
  const server = http.createServer({ maxHeaderSize: 16384 }, (request, response) => {
    if (record) {
      const asked = request.url;
      response.on("finish", () => requests.push({
        path: (() => { try { return new URL(asked, "http://127.0.0.1").pathname; } catch { return asked; } })(),
        status: response.statusCode, bytes: Number(response.getHeader("Content-Length") || 0),
        encoding: response.getHeader("Content-Encoding") ?? null,
      }));
    }
    // A response that fails midway (the client gone) ends that response alone.
    response.on("error", () => response.destroy());
    const go = () => {
      try {
        answer(request, response);
      } catch {
        if (!response.headersSent) response.writeHead(500).end();
        else response.destroy();
      }
    };
    if (delayMs > 0) setTimeout(go, delayMs);
    else go();
  });
  // A request the parser refuses (NUL bytes, a header too large, no HTTP at all) gets its answer.
  server.on("clientError", (error, socket) => {
    if (!socket.writable) return socket.destroy();
    const status = error.code === "HPE_HEADER_OVERFLOW" ? "431 Request Header Fields Too Large" : "400 Bad Request";
    socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        requests,
        held,
        stall: (how) => { stalled = how ?? (() => null); },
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
  const [dir, portText] = process.argv.slice(2);
  const port = Number(portText);
  if (!dir || portText === undefined || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node web/serve.mjs DIR PORT   (PORT from 0, any free port, to 65535)");
    process.exit(2);
  }
  try {
    const { url } = await serve(dir, { port });
    console.log(`Serving ${dir} at ${url} (Ctrl-C stops it)`);
  } catch (error) {
    const reason = why[error.code];
    if (!reason) {
      console.error(`make serve: ${error.message}`);
    } else {
      const other = port === 65535 ? port - 1 : port + 1;
      console.error(`make serve: ${reason(port)}; choose another with PORT=, for example: make serve PORT=${other}`);
    }
    process.exit(1);
  }
}
