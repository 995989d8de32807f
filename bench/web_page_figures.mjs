// The web page's figures: node bench/web_page_figures.mjs [WEB_DIR]
// As make serve sends the page (web/serve.mjs, the smallest precompressed
// form the browser accepts) to headless Chromium, each load in a fresh
// browser context (empty cache, no service worker):
// - the bytes sent until the title screen stands, body bytes as on the wire;
// - the time from navigation to the title screen on the canvas, on loopback
//   and at 1.6 Mbit/s with 150 ms of latency (Chromium's network throttling);
// - in Chromium and Firefox, a second visit's time to the title against a
//   first's, on loopback and with each answer held back 150 ms by the server;
// - in both, the cores the whole browser uses while the title waits;
// - in both, the page's time to the title against the same engine and bundle
//   started the plain way (a bare page written beside it).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { engines, launchBrowser } from "../web/browser.mjs";
import { serve } from "../web/serve.mjs";
import { screenDifferences, titleScreen } from "../web/test/screens.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.argv[2] ?? path.join(here, "..", "build", "web");
const loopbackRuns = 9;
const slowRuns = 3;
const visitRuns = 5;
const visitDelayMs = 150;
const plainRuns = 9;
const plainTarget = 1.05;
const restSettleMs = 1000;
const restWindowMs = 5000;
const restTargetCores = 0.15;
const clockTicks = 100;  // USER_HZ, the unit of /proc's CPU times
const sentTargetBytes = 500 * 1000;
const loopbackTargetMs = 300;
const slowTargetMs = 4000;
const slowLine = { bitsPerSecond: 1.6e6, latencyMs: 150 };

const number = (n) => Math.round(n).toLocaleString("en-US");
const verdict = (met) => (met ? "met" : "NOT MET");
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${number(Math.min(...values))}-${number(Math.max(...values))}`;

// What the same server sends of the same files to a browser that takes only gzip.
function sentAsGzip(site, paths) {
  const length = (file) => new Promise((resolve, reject) => {
    http.request(new URL(file, site.url), { method: "HEAD", headers: { "Accept-Encoding": "gzip" } }, (response) => {
      response.resume();
      resolve(Number(response.headers["content-length"]));
    }).on("error", reject).end();
  });
  return Promise.all(paths.map(length)).then((lengths) => lengths.reduce((sum, n) => sum + n, 0));
}

// One load in a fresh context: the time of the first poll (every 10 ms, in
// the page) that finds the title screen, counted from navigation start, and
// the requests answered until then.
async function timeToTitle(browser, site, throttled) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (throttled) {
      const bytesPerSecond = slowLine.bitsPerSecond / 8;
      await page.emulateNetworkConditions({ download: bytesPerSecond, upload: bytesPerSecond, latency: slowLine.latencyMs });
    }
    site.requests.length = 0;
    await page.goto(site.url);
    const found = await page.waitForFunction(
      (fn, e) => (new Function(`return (${fn})`)()(e, 1).length === 0 ? performance.now() : false),
      { timeout: 60000, polling: 10 }, screenDifferences.toString(), titleScreen);
    const ms = await found.jsonValue();
    const marks = await page.evaluate(async () => (await import(new URL("main.js", document.baseURI).href)).hook.marks);
    return { ms, marks, requests: [...site.requests] };
  } finally {
    await context.close();
  }
}

// The time of the first poll (every 10 ms, in the page) that finds the title
// screen, counted from navigation start.
async function titleAt(page, url) {
  await page.goto(url);
  const found = await page.waitForFunction(
    (fn, e) => (new Function(`return (${fn})`)()(e, 1).length === 0 ? performance.now() : false),
    { timeout: 60000, polling: 10 }, screenDifferences.toString(), titleScreen);
  return found.jsonValue();
}

// A first visit and a second, once the service worker holds the page, in a
// fresh context each time, with every answer of the server held back by
// delayMs: the medians of visitRuns.
async function visits(engine, delayMs) {
  const site = await serve(webDir, { delayMs });
  const browser = await launchBrowser(engine);
  const first = [];
  const second = [];
  try {
    for (let i = 0; i < visitRuns; ++i) {
      const context = await browser.browser.createBrowserContext();
      try {
        const page = await context.newPage();
        first.push(await titleAt(page, site.url));
        await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null),
          { timeout: 60000 });
        const again = await context.newPage();
        await page.close();
        second.push(await titleAt(again, site.url));
      } finally {
        await context.close();
      }
    }
  } finally {
    await browser.close();
    await site.close();
  }
  return { first: median(first), second: median(second) };
}

async function printVisits() {
  console.log(`  a second visit against a first (service worker holding the page), median of ${visitRuns} each:`);
  for (const engine of ["chromium", "firefox"]) {
    for (const delayMs of [0, visitDelayMs]) {
      const { first, second } = await visits(engine, delayMs);
      const where = delayMs ? `${delayMs} ms per response` : "loopback";
      console.log(`    ${engines[engine].label}, ${where}: first ${number(first)} ms, second ${number(second)} ms, ` +
        `ratio ${(second / first).toFixed(2)} (target < 1): ${verdict(second < first)}`);
    }
  }
}

// The same engine and bundle started the plain way, beside the page in a
// copy of its folder: the engine's script, the bundle fetched while the
// engine loads and compiles, the engine started on it, its frames drawn.
function writePlainPage(dir) {
  const html = fs.readFileSync(path.join(dir, "index.html"), "utf8");
  const { imports } = JSON.parse(html.match(/<script type="importmap">(.*?)<\/script>/)[1]);
  const served = (name) => imports[`./${name}`].slice(2);
  fs.writeFileSync(path.join(dir, "plain.html"), `<!DOCTYPE html>
<html><head><meta charset="utf-8"><script src="${served("emulators.js")}"></script></head>
<body><canvas id="screen" width="720" height="400"></canvas><script>
(async () => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  emulators.pathPrefix = new URL(".", location.href).href;
  emulators.wdosboxJs = "${served("wdosbox.js")}";
  const engine = emulators.wasmModules().then((modules) => modules.dosbox());
  const bundle = new Uint8Array(await (await fetch("${served("game.jsdos")}")).arrayBuffer());
  await engine;
  const ci = await emulators.dosboxWorker([bundle]);
  let image = null;
  ci.events().onFrame((rgb) => {
    const width = ci.width();
    const height = ci.height();
    if (image === null || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
    }
    for (let i = 0, o = 0; o < image.data.length; i += 3, o += 4) {
      image.data[o] = rgb[i];
      image.data[o + 1] = rgb[i + 1];
      image.data[o + 2] = rgb[i + 2];
      image.data[o + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  });
})();
</script></body></html>
`);
}

// The page's time to the title against the plain way's, interleaved, each
// load in a fresh context: the medians and the median of the pairs' ratios.
async function againstPlain(engine) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-plain-"));
  const copy = path.join(dir, "web");
  fs.cpSync(webDir, copy, { recursive: true });
  writePlainPage(copy);
  const site = await serve(copy);
  const browser = await launchBrowser(engine);
  const page = [];
  const plain = [];
  const ratios = [];
  try {
    const load = async (url) => {
      const context = await browser.browser.createBrowserContext();
      try {
        return await titleAt(await context.newPage(), url);
      } finally {
        await context.close();
      }
    };
    for (let i = 0; i < plainRuns; ++i) {
      const [a, b] = i % 2 === 0 ? [await load(site.url), await load(`${site.url}plain.html`)]
        : [...[await load(`${site.url}plain.html`), await load(site.url)].reverse()];
      page.push(a);
      plain.push(b);
      ratios.push(a / b);
    }
  } finally {
    await browser.close();
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return { page, plain, ratios };
}

async function printAgainstPlain() {
  console.log(`  the page's time to the title against the same engine and bundle started the plain way, ` +
    `loopback, ${plainRuns} pairs interleaved, load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores:`);
  for (const engine of ["chromium", "firefox"]) {
    const { page, plain, ratios } = await againstPlain(engine);
    const ratio = median(ratios);
    const spread = `${Math.min(...ratios).toFixed(2)}-${Math.max(...ratios).toFixed(2)}`;
    console.log(`    ${engines[engine].label}: page ${number(median(page))} ms (${range(page)}), ` +
      `plain ${number(median(plain))} ms (${range(plain)}) (medians), paired median ${ratio.toFixed(2)} ` +
      `(pairs ${spread}) (target <= ${plainTarget}): ${verdict(ratio <= plainTarget)}`);
  }
}

// The CPU time of a process and all its descendants, in seconds, from /proc.
function treeCpuSeconds(root) {
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const pid = Number(entry);
    const parent = Number(fields[1]);
    times.set(pid, Number(fields[11]) + Number(fields[12]));
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  let ticks = 0;
  const walk = (pid) => {
    ticks += times.get(pid) ?? 0;
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return ticks / clockTicks;
}

// The cores the whole browser (every process of it) uses over restWindowMs
// while the title screen waits for a key, restSettleMs after it stands.
async function coresWhileTitleWaits(engine) {
  const site = await serve(webDir);
  const browser = await launchBrowser(engine);
  try {
    const page = await browser.browser.newPage();
    await titleAt(page, site.url);
    await new Promise((resolve) => setTimeout(resolve, restSettleMs));
    const pid = browser.browser.process().pid;
    const before = treeCpuSeconds(pid);
    await new Promise((resolve) => setTimeout(resolve, restWindowMs));
    return (treeCpuSeconds(pid) - before) / (restWindowMs / 1000);
  } finally {
    await browser.close();
    await site.close();
  }
}

async function printRest() {
  for (const engine of ["chromium", "firefox"]) {
    const cores = await coresWhileTitleWaits(engine);
    console.log(`  ${engines[engine].label} while the title waits for a key, all its processes over ${restWindowMs / 1000} s: ` +
      `${cores.toFixed(2)} of a core (target <= ${restTargetCores}): ${verdict(cores <= restTargetCores)}`);
  }
}

async function main() {
  if (!fs.existsSync(path.join(webDir, "index.html"))) {
    console.error(`web page figures: ${webDir} has no page (make web builds it)`);
    process.exit(1);
  }
  const site = await serve(webDir, { record: true });
  const chromium = await launchBrowser("chromium");
  try {
    const loopback = [];
    const marks = {};
    let first = null;
    for (let i = 0; i < loopbackRuns; ++i) {
      const run = await timeToTitle(chromium.browser, site, false);
      loopback.push(run.ms);
      for (const [name, at] of Object.entries(run.marks)) (marks[name] ??= []).push(at);
      first ??= run.requests;
    }
    const slow = [];
    for (let i = 0; i < slowRuns; ++i) slow.push((await timeToTitle(chromium.browser, site, true)).ms);

    const answered = first.filter((r) => r.status === 200);
    const sent = answered.reduce((sum, r) => sum + r.bytes, 0);
    const raw = answered.reduce((sum, r) => sum + fs.statSync(path.join(webDir, r.path === "/" ? "index.html" : r.path.slice(1))).size, 0);
    const gzipSent = await sentAsGzip(site, answered.map((r) => r.path));
    const files = answered.map((r) => `${r.path} ${number(r.bytes)}${r.encoding ? " " + r.encoding : ""}`);
    const loopbackMedian = median(loopback);
    const slowMedian = median(slow);
    console.log(`Web page (${webDir}), sent by make serve's server on 127.0.0.1 to headless Chromium (accepts br):`);
    console.log(`  bytes sent until the title screen: ${number(sent)} (of ${number(raw)} unpacked) ` +
      `(target <= ${number(sentTargetBytes)}): ${verdict(sent <= sentTargetBytes)}`);
    console.log(`    ${files.join(", ")}`);
    console.log(`  the same files to a browser that takes only gzip: ${number(gzipSent)}`);
    console.log(`  page load to title screen, loopback: median ${number(loopbackMedian)} ms of ${loopbackRuns} ` +
      `(${range(loopback)} ms) (target <= ${number(loopbackTargetMs)} ms): ${verdict(loopbackMedian <= loopbackTargetMs)}`);
    // Where the time goes, as the page marks its steps (web/main.js).
    const steps = Object.entries(marks).sort((a, b) => median(a[1]) - median(b[1]))
      .map(([name, at]) => `${name} ${number(median(at))}`);
    console.log(`    medians, ms from navigation: ${steps.join(", ")}, title ${number(loopbackMedian)}`);
    console.log(`  the same at ${slowLine.bitsPerSecond / 1e6} Mbit/s and ${slowLine.latencyMs} ms latency: median ` +
      `${number(slowMedian)} ms of ${slowRuns} (${range(slow)} ms) (target <= ${number(slowTargetMs)} ms): ` +
      `${verdict(slowMedian <= slowTargetMs)}`);
  } finally {
    await chromium.close();
    await site.close();
  }
  await printVisits();
  await printRest();
  await printAgainstPlain();
}

await main();
