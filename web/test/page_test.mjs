// The page in headless Chromium, as a player uses it: the title screen on the
// canvas, a key for the game, a key back to the launcher and its closing
// screen, QTV.DAT as the engine's disk has it, a new run; and not one
// request that leaves 127.0.0.1.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../browser.mjs";
import { serve } from "../serve.mjs";
import { closingScreen, demoGameScreen, missingFileScreen, screenDifferences, titleScreen } from "./screens.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "..", "..");
const build = process.env.QTV_BINARY_DIR ?? path.join(source, "build");
const screenWaitMs = 20000;

// A proxy for every address but loopback's: whatever reaches it would have
// left the machine. It answers none of them. Chromium's own services (its
// clock, updates, accounts) call out whatever the flags say; the page's own
// requests are all seen as well, with their addresses, by the request events.
function startTrap() {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(request.url);
    response.writeHead(403).end();
  });
  server.on("connect", (request, socket) => {
    seen.push(`CONNECT ${request.url}`);
    socket.destroy();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    seen, port: server.address().port, close: () => new Promise((done) => server.close(done)),
  })));
}

function launchState(bytes) {
  const lines = Buffer.from(bytes).toString("latin1").replace(/\x1a+$/, "").split("\r\n");
  return { firstLine: lines[0], flag: lines[1]?.trim(), model: lines[2]?.trim() };
}

let dir;
let site;
let brokenSite;
let trap;
let chromium;
let page;
const pageRequests = [];

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-"));
  execFileSync("node", [path.join(source, "web", "build.mjs"), path.join(build, "web-demo"),
    path.join(build, "dos", "QTV.COM"), path.join(dir, "web")], { stdio: "pipe" });
  site = await serve(path.join(dir, "web"));
  // The demo with an empty QTV.DAT, which the launcher cannot read.
  const broken = path.join(dir, "broken");
  fs.cpSync(path.join(build, "web-demo"), broken, { recursive: true });
  fs.writeFileSync(path.join(broken, "QTV.DAT"), "");
  execFileSync("node", [path.join(source, "web", "build.mjs"), broken,
    path.join(build, "dos", "QTV.COM"), path.join(dir, "broken-web")], { stdio: "pipe" });
  brokenSite = await serve(path.join(dir, "broken-web"));
  trap = await startTrap();
  chromium = await launchBrowser([`--proxy-server=http://127.0.0.1:${trap.port}`]);
  page = await chromium.browser.newPage();
  page.on("request", (request) => pageRequests.push(request.url()));
  await page.goto(site.url);
});

after(async () => {
  await chromium?.close();
  await site?.close();
  await brokenSite?.close();
  await trap?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

async function waitForScreen(expected, what, tab = page) {
  const differences = (fn, e, limit) => new Function(`return (${fn})`)()(e, limit);
  try {
    await tab.waitForFunction((fn, e) => new Function(`return (${fn})`)()(e, 1).length === 0,
      { timeout: screenWaitMs, polling: 50 }, screenDifferences.toString(), expected);
  } catch (error) {
    const found = await tab.evaluate(differences, screenDifferences.toString(), expected, 8);
    const status = await tab.$eval("#status", (s) => s.textContent);
    assert.fail(`${what} not on the canvas (status "${status}"): ${found.join("; ")}`);
  }
}

const state = () => page.evaluate(() => window.qtvPage.state);
const readLaunchState = async () =>
  launchState(await page.evaluate(async () => Array.from(await window.qtvPage.ci.fsReadFile("QTV.DAT"))));

test("a whole run: title screen, game, closing screen, new run", async (t) => {
  await t.test("the title screen: white text in its cells on red", async () => {
    await waitForScreen(titleScreen, "the title screen");
    assert.equal(await state(), "launcher");
    assert.match(await page.$eval("#status", (s) => s.textContent), /QTV\.COM/);
  });

  await t.test("the screen fills the window with square pixels", async () => {
    for (const [width, height] of [[1000, 600], [600, 900]]) {
      await page.setViewport({ width, height });
      const box = await page.$eval("#screen", (s) => [s.clientWidth, s.clientHeight]);
      const display = await page.$eval("#display", (d) => [d.clientWidth, d.clientHeight]);
      assert.ok(Math.abs(box[0] / box[1] - 720 / 400) < 0.01, `${box} is not 720:400`);
      assert.ok(box[0] <= display[0] && box[1] <= display[1], `${box} overflows ${display}`);
      assert.ok(box[0] >= display[0] - 1 || box[1] >= display[1] - 1, `${box} does not fill ${display}`);
    }
  });

  await t.test("keys reach the PC only while the screen has focus", async () => {
    const hintHidden = () => page.$eval("#focus-hint", (h) => h.hidden);
    assert.equal(await hintHidden(), true);
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await hintHidden(), false);
    await page.keyboard.press("Space");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await state(), "launcher");
    await waitForScreen(titleScreen, "the title screen after a key outside the screen");
    await page.click("#screen");
    assert.equal(await hintHidden(), true);
  });

  await t.test("a key (a cursor key, two bytes to DOS) brings the game, which sees the launcher's mark", async () => {
    await page.keyboard.press("ArrowDown");
    await waitForScreen(demoGameScreen, "the game's screen");
    assert.equal(await state(), "game");
    const running = await readLaunchState();
    assert.deepEqual(running, { firstLine: "Quobix demo installation", flag: "1", model: running.model });
    assert.match(running.model, /^\d+$/);
  });

  await t.test("another key: the closing screen, QTV.DAT unmarked, a new run offered", async () => {
    await page.keyboard.press("Enter");
    await waitForScreen(closingScreen(path.join(source, "demo", "closing-screen.txt")), "the closing screen");
    await page.waitForFunction(() => window.qtvPage.state === "ended", { timeout: screenWaitMs });
    const ended = await readLaunchState();
    assert.equal(ended.firstLine, "Quobix demo installation");
    assert.equal(ended.flag, "0");
    assert.match(await page.$eval("#status", (s) => s.textContent), /ended/);
    assert.equal(await page.$eval("#new-run", (b) => b.hidden), false);
  });

  await t.test("a new run starts from the title screen again", async () => {
    await page.click("#new-run");
    await page.waitForFunction(() => window.qtvPage.runs === 2, { timeout: screenWaitMs });
    await waitForScreen(titleScreen, "the title screen of the new run");
    assert.equal(await page.$eval("#new-run", (b) => b.hidden), true);
  });

  await t.test("every request went to 127.0.0.1, and found its file", () => {
    const browserServices = /^(CONNECT |http:\/\/)(clients2\.google\.com|update\.googleapis\.com|accounts\.google\.com)[:/]/;
    assert.deepEqual(trap.seen.filter((request) => !browserServices.test(request)), []);
    for (const url of pageRequests) {
      const { protocol, hostname } = new URL(url.startsWith("blob:") ? url.slice(5) : url);
      assert.ok(protocol === "data:" || (protocol === "http:" && hostname === "127.0.0.1"), url);
    }
    const served = new Set(site.requests.map((r) => r.path));
    for (const file of ["/", "/page.js", "/keys.js", "/emulators.js", "/wdosbox.js", "/wdosbox.wasm", "/game.jsdos"]) {
      assert.ok(served.has(file), `${file} not loaded from the page's server`);
    }
    for (const { path: asked, status } of site.requests) assert.ok(status === 200 || status === 304, `${asked}: ${status}`);
  });
});

test("a launcher that ends at once, on its missing-file screen, ends the run", async () => {
  const broken = await chromium.browser.newPage();
  try {
    await broken.goto(brokenSite.url);
    await waitForScreen(missingFileScreen, "the missing-file screen", broken);
    await broken.waitForFunction(() => window.qtvPage.state === "ended", { timeout: screenWaitMs });
    assert.equal(await broken.$eval("#new-run", (b) => b.hidden), false);
    const left = launchState(await broken.evaluate(async () => Array.from(await window.qtvPage.ci.fsReadFile("QTV.DAT"))));
    assert.equal(left.firstLine, "");
  } finally {
    await broken.close();
  }
});
