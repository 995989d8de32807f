// The page in a headless browser (QTV_BROWSER: chromium or firefox), as a
// player uses it: the title screen on the canvas, a key for the game, a key
// back to the launcher and its closing screen, QTV.DAT as the engine's disk
// has it, the DOS prompt that runs the launcher again, the game directory
// kept across a reload and forgotten by Reset, a visit with the server gone,
// a phone's taps (Chromium's touch emulation); and not one request that
// leaves 127.0.0.1.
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
const engine = process.env.QTV_BROWSER ?? "chromium";
// A guard against a page that never gets there, not a measure: a loaded machine may be slow.
const screenWaitMs = 20000;
const closingText = path.join(source, "demo", "closing-screen.txt");
const closing = closingScreen(closingText);
const closingAtPrompt = closingScreen(closingText, [23, 24]);

// A proxy for every address but loopback's: whatever reaches it would have
// left the machine. It answers none of them. The browsers' own services
// (Chromium's clock, updates, accounts, autofill; Firefox's remote settings)
// call out whatever the flags say; the page's own requests are all seen as
// well, with their addresses, by the request events.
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

function buildPage(game, out) {
  execFileSync("node", [path.join(source, "web", "build.mjs"), game, path.join(build, "dos", "QTV.COM"), out],
    { stdio: "pipe" });
}

let dir;
let site;
let brokenSite;
let trap;
let browser;
let page;
const pageRequests = [];

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-"));
  buildPage(path.join(build, "web-demo"), path.join(dir, "web"));
  site = await serve(path.join(dir, "web"), { record: true });
  // The demo with an empty QTV.DAT, which the launcher cannot read.
  const broken = path.join(dir, "broken");
  fs.cpSync(path.join(build, "web-demo"), broken, { recursive: true });
  fs.writeFileSync(path.join(broken, "QTV.DAT"), "");
  buildPage(broken, path.join(dir, "broken-web"));
  brokenSite = await serve(path.join(dir, "broken-web"));
  trap = await startTrap();
  browser = await launchBrowser(engine, { proxyPort: trap.port });
  page = await browser.browser.newPage();
  page.on("request", (request) => pageRequests.push(request.url()));
  await page.goto(site.url);
});

after(async () => {
  await browser?.close();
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

// What the page is doing and how its runs ended, as the status line's data says.
const state = (tab = page) => tab.$eval("#status", (s) => s.dataset.state);
const statusData = (name, tab = page) => tab.$eval("#status", (s, n) => s.dataset[n] ?? null, name);
const status = (tab = page) => tab.$eval("#status", (s) => s.textContent);
// A file of the running PC's disk, through the page's hook.
const readFile = async (name, tab = page) => Buffer.from(await tab.evaluate(async (n) =>
  Array.from(await (await import(new URL("main.js", document.baseURI).href)).hook.readFile(n)), name));
const waitForState = (wanted, tab = page) => tab.waitForFunction(
  (w) => document.getElementById("status")?.dataset.state === w, { timeout: screenWaitMs, polling: 100 }, wanted);
// The text region holds each piece of text, each within one line.
async function waitForText(lines, tab = page) {
  try {
    await tab.waitForFunction((wanted) => {
      const shown = document.getElementById("text").textContent.split("\n");
      return wanted.every((w) => shown.some((line) => line.includes(w)));
    }, { timeout: screenWaitMs }, lines);
  } catch {
    assert.fail(`not in the text region: ${JSON.stringify(lines)}; it holds: ${await tab.$eval("#text", (e) => e.textContent)}`);
  }
}

const waitForEnd = (tab = page) => waitForState("ended", tab);

// From the title screen through the game (its starts-th start) to the closing screen.
async function playRound(starts, press, tab = page, closed = closing) {
  await waitForScreen(titleScreen, `the title screen (start ${starts})`, tab);
  await press();
  await waitForScreen(demoGameScreen(starts), `the game's screen (start ${starts})`, tab);
  await press();
  await waitForScreen(closed, `the closing screen (start ${starts})`, tab);
  await waitForEnd(tab);
}

test(`in ${engine}: a whole run by the keyboard, then the DOS prompt`, async (t) => {
  await t.test("the title screen: white text in its cells on red, the bytes loaded in full", async () => {
    await waitForScreen(titleScreen, "the title screen");
    assert.equal(await state(), "launcher");
    assert.match(await status(), /QTV\.COM/);
    const { loaded, total, hidden } = await page.$eval("#progress", (p) => ({ loaded: p.value, total: p.max, hidden: p.hidden }));
    assert.ok(total > 1000000 && loaded === total, `${loaded} of ${total} bytes`);
    assert.equal(hidden, true);
  });

  await t.test("the screen as text for a screen reader, and a name on every control", async () => {
    await waitForText(["Association of", "This program is shareware.  Try it before you buy.",
      "Press any key to continue"]);
    assert.equal(await page.$eval("#text", (e) => e.getAttribute("aria-live")), "polite");
    const unnamed = await page.evaluate(() => [...document.querySelectorAll("button, input, canvas, progress")]
      .filter((e) => !(e.getAttribute("aria-label") || e.textContent.trim())).map((e) => e.outerHTML));
    assert.deepEqual(unnamed, []);
  });

  await t.test("the screen: nearly the largest size that fits, with square pixels, centred", async () => {
    for (const [width, height] of [[1000, 600], [1600, 1000], [2300, 1400], [600, 900]]) {
      await page.setViewport({ width, height });
      await new Promise((resolve) => setTimeout(resolve, 200));
      const { box, area, rendering } = await page.evaluate(() => {
        const screen = document.getElementById("screen");
        const r = screen.getBoundingClientRect();
        const d = document.getElementById("display").getBoundingClientRect();
        return { box: [r.left, r.top, r.width, r.height], area: [d.left, d.top, d.width, d.height],
          rendering: getComputedStyle(screen).imageRendering };
      });
      const what = `${box} in ${area} at ${width}x${height}`;
      const largest = Math.min(area[2] / 720, area[3] / 400) * 720;
      assert.equal(rendering, "pixelated", `${what}: smoothed`);
      assert.ok(Math.abs(box[2] / box[3] - 720 / 400) < 0.01, `${what}: pixels not square`);
      assert.ok(box[2] <= largest + 0.5 && box[2] >= 0.9 * largest, `${what}: not near ${largest} wide`);
      assert.ok(Math.abs(box[0] - area[0] - (area[2] - box[2]) / 2) <= 1, `${what}: not centred across`);
      assert.ok(Math.abs(box[1] - area[1] - (area[3] - box[3]) / 2) <= 1, `${what}: not centred down`);
    }
    await page.setViewport({ width: 1000, height: 600 });
  });

  await t.test("the key row: hidden where there is a mouse, shown and hidden again by Keys", async () => {
    const rowShown = () => page.$eval("#keys", (k) => !k.hidden);
    try {
      assert.equal(await rowShown(), false);
      await page.click("#show-keys");
      assert.equal(await rowShown(), true);
      assert.equal(await page.$eval("#show-keys", (b) => b.getAttribute("aria-pressed")), "true");
      await page.click("#show-keys");
      assert.equal(await rowShown(), false);
    } finally {
      await page.click("#screen");  // the keys to the PC again, for the cases that follow
    }
  });

  await t.test("keys reach the PC only while the screen has focus", async () => {
    const hintShown = () => page.$eval("#key-hint", (h) => h.textContent.startsWith("Click the screen"));
    assert.equal(await hintShown(), false);
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await hintShown(), true);
    await page.keyboard.press(" ");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await state(), "launcher");
    await waitForScreen(titleScreen, "the title screen after a key outside the screen");
    await page.click("#screen");
    assert.equal(await hintShown(), false);
  });

  await t.test("hidden, the engine rests; shown, it runs again", async (sub) => {
    const other = await browser.browser.newPage();
    try {
      await other.bringToFront();
      if (await page.evaluate(() => document.visibilityState) === "visible") {
        sub.skip("this headless browser keeps a tab behind another visible");
        return;
      }
      await page.waitForFunction(() => document.getElementById("status").dataset.rest?.includes("hidden"),
        { timeout: screenWaitMs, polling: 100 });
    } finally {
      await other.close();
    }
    await page.bringToFront();
    await page.waitForFunction(() => !document.getElementById("status").dataset.rest?.includes("hidden"),
      { timeout: screenWaitMs, polling: 100 });
    await page.click("#screen");
  });

  await t.test("a key (a cursor key, two bytes to DOS) brings the game, which sees the launcher's mark", async () => {
    // The engine rests while the title waits: the first key wakes it and reaches the PC.
    await page.waitForFunction(() => document.getElementById("status").dataset.rest === "title",
      { timeout: screenWaitMs, polling: 100 });
    await page.evaluate(() => {
      const screen = document.getElementById("screen");
      for (const type of ["keydown", "keyup"]) screen.dispatchEvent(new KeyboardEvent(type, { code: "ArrowDown", key: "ArrowDown" }));
    });
    await waitForScreen(demoGameScreen(1), "the game's screen");
    assert.equal(await state(), "game");
    assert.equal(await page.$eval("#status", (s) => s.dataset.rest ?? null), null);
    await waitForText(["KLEP1, the demo game, is running.", "| Quobix demo installation", "Started 1 time in",
      "Press any key to return to the launcher."]);
    const running = launchState(await readFile("QTV.DAT"));
    assert.deepEqual(running, { firstLine: "Quobix demo installation", flag: "1", model: running.model });
    assert.match(running.model, /^\d+$/);
  });

  await t.test("another key: the closing screen, named; QTV.DAT unmarked; a new run offered", async () => {
    await page.keyboard.press("Enter");
    await waitForScreen(closing, "the closing screen");
    await waitForEnd();
    const ended = launchState(await readFile("QTV.DAT"));
    assert.equal(ended.firstLine, "Quobix demo installation");
    assert.equal(ended.flag, "0");
    assert.equal(await statusData("ending"), "closing");
    assert.match(await status(), /ended on the launcher's closing screen/);
    assert.equal(await page.$eval("#new-run", (b) => b.disabled), false);
  });

  await t.test("QTV typed at the DOS prompt runs the launcher again", async () => {
    await page.keyboard.type("qtv");
    await page.keyboard.press("Enter");
    await playRound(2, () => page.keyboard.press("Enter"), page, closingAtPrompt);
    assert.equal(await statusData("runs"), "1");
    assert.equal((await readFile("KLEP1.CNT")).toString(), "2\r\n");
  });

  await t.test("a new run starts from the title screen again", async () => {
    await page.click("#new-run");
    await page.waitForFunction(() => document.getElementById("status").dataset.runs === "2", { timeout: screenWaitMs });
    await waitForScreen(titleScreen, "the title screen of the new run");
    assert.equal(await page.$eval("#new-run", (b) => b.disabled), true);
  });
});

test(`in ${engine}: the game directory is kept across a reload, and Reset forgets it`, async (t) => {
  await t.test("a reload finds the count and QTV.DAT the first visit wrote", async () => {
    await page.reload();
    await playRound(3, () => page.keyboard.press("Enter"));
    assert.equal(launchState(await readFile("QTV.DAT")).flag, "0");
  });

  await t.test("Reset: the bundle's game directory again", async () => {
    assert.equal(await page.$eval("#reset", (b) => b.disabled), false);
    await page.click("#reset");
    await waitForState("launcher");
    await page.click("#screen");
    await playRound(1, () => page.keyboard.press("Enter"));
    await page.reload();
    await page.click("#screen");
    await playRound(2, () => page.keyboard.press("Enter"), page, closingAtPrompt);
  });
});

test(`in ${engine}: two tabs: one runs the game at a time, and neither undoes the other`, async (t) => {
  const other = await browser.browser.newPage();
  const takeOver = async (tab, from) => {
    await tab.bringToFront();
    await tab.click("#take-over");
    await waitForState("elsewhere", from);
    await tab.waitForFunction(() => document.getElementById("status").dataset.state !== "elsewhere",
      { timeout: screenWaitMs, polling: 100 });
    await tab.click("#screen");
  };
  try {
    await t.test("a second tab: the game runs elsewhere, and Play here is offered", async () => {
      await other.goto(site.url);
      await waitForState("elsewhere", other);
      assert.match(await status(other), /runs in another tab.*Play here/);
      assert.equal(await other.$eval("#take-over", (b) => b.hidden), false);
      assert.equal(await other.$eval("#reset", (b) => b.hidden), true);
      assert.equal(await state(), "ended");
    });

    await t.test("taken over: the count goes on where the first tab left it", async () => {
      await takeOver(other, page);
      assert.match(await status(), /now runs in another tab/);
      await playRound(3, () => other.keyboard.press("Enter"), other);
    });

    await t.test("Reset in one tab, then the other takes over: the reset stands", async () => {
      await other.click("#reset");
      await waitForState("launcher", other);
      await other.click("#screen");
      await playRound(1, () => other.keyboard.press("Enter"), other);
      await takeOver(page, other);
      await playRound(2, () => page.keyboard.press("Enter"));
    });
  } finally {
    await other.close();
  }
});

test(`in ${engine}: the engine starts before the page's own modules have come, in the tab that holds the game`, async () => {
  // A page of its own origin (its own game directory and lock), whose server never sends main.js.
  const held = await serve(path.join(dir, "web"));
  held.stall((name) => (name.startsWith("main-") ? "silent" : null));
  const context = await browser.browser.createBrowserContext();
  // How the tab's first run went: whether it holds the game, and when its engine was handed over.
  const first = async (tab) => tab.evaluate(async (ms) => {
    const start = await import(new URL("start.js", document.baseURI).href);
    const went = start.firstRun.then(async (run) => ({ held: run.held,
      started: run.held ? (await run.run, start.marks.engineStarted) : start.marks.engineStarted ?? null }));
    return Promise.race([went, new Promise((resolve) => setTimeout(() => resolve("nothing after the wait"), ms))]);
  }, screenWaitMs / 2);
  try {
    const tab = await context.newPage();
    await tab.goto(held.url);
    const one = await first(tab);
    assert.equal(one.held, true);
    assert.equal(typeof one.started, "number", "no engine started");
    assert.ok(held.held.some((name) => name.startsWith("main-")), "main.js was not asked for");
    // Another tab of the page, while the first holds the game: no engine of its own.
    const other = await context.newPage();
    await other.goto(held.url);
    assert.deepEqual(await first(other), { held: false, started: null });
  } finally {
    await context.close();
    await held.close();
  }
});

test(`in ${engine}: a server that takes the request and never answers: the page from the cache`, async () => {
  await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null),
    { timeout: screenWaitMs });
  site.held.length = 0;
  site.stall(() => "silent");
  try {
    await page.reload();
    await page.click("#screen");
    await playRound(3, () => page.keyboard.press("Enter"));
    // Every other file is named by its content and comes from the cache without asking.
    assert.deepEqual(site.held.filter((name) => name !== "sw.js"), ["index.html"]);
  } finally {
    site.stall(null);
  }
});

test(`in ${engine}: a second visit plays with the server gone, at / and at /index.html alike`, async () => {
  await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null),
    { timeout: screenWaitMs });
  // The browser set offline where it can be (Chromium); the server is gone in both.
  if (engine === "chromium") await page.setOfflineMode(true);
  await site.close();
  await page.reload();
  await page.click("#screen");
  await playRound(4, () => page.keyboard.press("Enter"));
  // The same page by its other name: kept for offline use too, with the same saves.
  await page.goto(`${site.url}index.html`);
  await page.click("#screen");
  await playRound(5, () => page.keyboard.press("Enter"));
});

test(`in ${engine}: a launcher that ends at once, on its missing-file screen, ends the run and is named`, async () => {
  const broken = await browser.browser.newPage();
  try {
    await broken.goto(brokenSite.url);
    await waitForScreen(missingFileScreen, "the missing-file screen", broken);
    await waitForEnd(broken);
    assert.equal(await broken.$eval("#new-run", (b) => b.disabled), false);
    assert.equal(await statusData("ending", broken), "missing-file");
    assert.match(await status(broken), /ended on the missing-file screen/);
    assert.equal(launchState(await readFile("QTV.DAT", broken)).firstLine, "");
  } finally {
    await broken.close();
  }
});

test(`in ${engine}: a phone's taps play the whole run`, { skip: engine !== "chromium" && "touch emulation is Chromium's" }, async () => {
  const context = await browser.browser.createBrowserContext();
  try {
    const phone = await context.newPage();
    await phone.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    // The demo's server is gone (the visit without it): the phone has its own.
    const demo = await serve(path.join(dir, "web"));
    try {
      await phone.goto(demo.url);
      // Shown once the page is wired, which may be after it has loaded.
      await phone.waitForFunction(() => !document.getElementById("keys").hidden, { timeout: screenWaitMs })
        .catch(() => assert.fail("the key row is not shown"));
      const tap = async (selector) => {
        const box = await (await phone.$(selector)).boundingBox();
        await phone.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      };
      await playRound(1, () => tap("#screen"), phone);
      // The device's keyboard types QTV at the prompt; the key row's Enter runs it.
      await tap("#keyboard-button");
      assert.equal(await phone.evaluate(() => document.activeElement.id), "device-keyboard");
      await phone.keyboard.sendCharacter("qtv");
      await tap('#keys [data-key="Enter"]');
      await playRound(2, () => tap('#keys [data-key="Space"]'), phone, closingAtPrompt);
    } finally {
      await demo.close();
    }
  } finally {
    await context.close();
  }
});

test(`in ${engine}: a page a player cannot use says why`, async (t) => {
  const tab = await browser.browser.newPage();
  try {
    await t.test("opened as a file: a server is needed, and how to start one", async () => {
      await tab.goto(`file://${path.join(dir, "broken-web", "index.html")}`);
      await waitForState("failed", tab);
      assert.match(await status(tab), /needs a web server.*make serve and open the address it prints/);
    });

    await t.test("an engine file that fails to load is named, and loads when tried again", async () => {
      const out = path.join(dir, "no-wasm");
      fs.cpSync(path.join(dir, "broken-web"), out, { recursive: true });
      const moved = path.join(dir, "moved");
      fs.mkdirSync(moved);
      for (const f of fs.readdirSync(out)) if (/^wdosbox-.*\.wasm/.test(f)) fs.renameSync(path.join(out, f), path.join(moved, f));
      const incomplete = await serve(out);
      try {
        await tab.goto(incomplete.url);
        await waitForState("failed", tab);
        assert.match(await status(tab),
          /^wdosbox\.wasm could not be loaded \(the server answered 404 Not Found\)\. Check .*, then choose Try again\.$/);
        assert.equal(await tab.$eval("#new-run", (b) => (b.hidden ? null : b.textContent)), "Try again");
        for (const f of fs.readdirSync(moved)) fs.renameSync(path.join(moved, f), path.join(out, f));
        await tab.click("#new-run");
        await waitForScreen(missingFileScreen, "the missing-file screen after trying again", tab);
        assert.equal(await tab.$eval("#new-run", (b) => b.textContent), "New run");
      } finally {
        await incomplete.close();
      }
    });

    await t.test("a download that stalls: said after 10 s, and tried again", async () => {
      const stalling = await serve(path.join(dir, "broken-web"));
      try {
        stalling.stall((name) => (name.startsWith("game-") ? "partial" : null));
        await tab.goto(stalling.url);
        await tab.waitForFunction(() => document.getElementById("status").textContent.includes(" of "), { timeout: screenWaitMs });
        const started = Date.now();
        await waitForState("failed", tab);
        const waited = Date.now() - started;
        assert.ok(waited > 8000, `given up after ${waited} ms`);
        assert.match(await status(tab),
          /^game\.jsdos stopped arriving \(nothing came for 10 s\)\. Check .*, then choose Try again\.$/);
        stalling.stall(null);
        await tab.click("#new-run");
        await waitForScreen(missingFileScreen, "the missing-file screen after trying again", tab);
      } finally {
        await stalling.close();
      }
    });

    await t.test("the fullscreen button puts the page in fullscreen and back", async () => {
      await tab.goto(brokenSite.url);
      await waitForEnd(tab);
      await tab.click("#show-keys");
      await tab.click("#fullscreen");
      // The button's label follows the browser's fullscreenchange event, which comes a frame after
      // fullscreenElement is set: the label is waited for, as a player sees it.
      await tab.waitForFunction(() => document.fullscreenElement !== null &&
        document.getElementById("fullscreen").textContent === "Leave fullscreen", { timeout: screenWaitMs });
      // The bar is out of the way in fullscreen: the key row's button leaves it.
      await tab.click("#leave-fullscreen");
      await tab.waitForFunction(() => document.fullscreenElement === null, { timeout: screenWaitMs });
    });
  } finally {
    await tab.close();
  }
});

test(`in ${engine}: every request went to 127.0.0.1, and found its file`, () => {
  const browserServices = new RegExp("^(CONNECT |http://)(clients2\\.google\\.com|update\\.googleapis\\.com|" +
    "accounts\\.google\\.com|content-autofill\\.googleapis\\.com|firefox\\.settings\\.services\\.mozilla\\.com)[:/]");
  assert.deepEqual(trap.seen.filter((request) => !browserServices.test(request)), []);
  for (const url of pageRequests) {
    const { protocol, hostname } = new URL(url.startsWith("blob:") ? url.slice(5) : url);
    assert.ok(protocol === "data:" || (protocol === "http:" && hostname === "127.0.0.1"), url);
  }
  // Under the names the page's files have in web/, without the content's hash the build gives them.
  const served = new Set(site.requests.map((r) => r.path.replace(/-[0-9a-f]{16}(\.[a-z]+)$/, "$1")));
  for (const file of ["/", "/main.js", "/run.js", "/keys.js", "/touch.js", "/storage.js", "/emulators.js", "/wdosbox.js",
    "/wdosbox.wasm", "/game.jsdos", "/sw.js"]) {
    assert.ok(served.has(file), `${file} not loaded from the page's server`);
  }
  for (const { path: asked, status: code } of site.requests) assert.ok(code === 200 || code === 304, `${asked}: ${code}`);
});
