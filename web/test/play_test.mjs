// The page as players of every kind use it (QTV_BROWSER: chromium or firefox):
// with the keyboard alone, on phones, tablets and laptops, with a game that
// sounds the PC speaker and one that reads the INT 33h mouse, and without
// eyes. Each case keeps a screenshot in build/web-screenshots.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../browser.mjs";
import { serve } from "../serve.mjs";
import { screenDifferences, titleScreen } from "./screens.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "..", "..");
const build = process.env.QTV_BINARY_DIR ?? path.join(source, "build");
const engine = process.env.QTV_BROWSER ?? "chromium";
const shots = path.join(build, "web-screenshots");
// A guard against a page that never gets there, not a measure.
const waitMs = 20000;

let dir;
let browser;
const sites = {};

// The demo's directory with its game replaced by one of the tests' DOS programs.
function buildPage(name, game) {
  const gameDir = path.join(dir, `${name}-game`);
  fs.cpSync(path.join(build, "web-demo"), gameDir, { recursive: true });
  if (game) fs.copyFileSync(path.join(build, "dos", game), path.join(gameDir, "KLEP1.COM"));
  const out = path.join(dir, name);
  execFileSync("node", [path.join(source, "web", "build.mjs"), gameDir, path.join(build, "dos", "QTV.COM"), out],
    { stdio: "pipe" });
  return out;
}

// A copy of the demo's page whose engine API has one piece of its code replaced.
function withEngineApi(name, piece, replacement) {
  const out = path.join(dir, name);
  fs.cpSync(path.join(dir, "demo"), out, { recursive: true });
  const api = fs.readdirSync(out).find((f) => /^emulators.*\.js$/.test(f));
  const code = fs.readFileSync(path.join(out, api), "utf8");
  assert.ok(code.includes(piece), `the engine's API no longer has ${piece}`);
  fs.writeFileSync(path.join(out, api), code.replace(piece, replacement));
  for (const f of fs.readdirSync(out)) if (f.startsWith(api + ".")) fs.rmSync(path.join(out, f));
  return out;
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-play-"));
  fs.mkdirSync(shots, { recursive: true });
  for (const [name, game] of [["demo", null], ["speaker", "SPEAKER.COM"], ["mouse", "MOUSE.COM"]]) {
    sites[name] = await serve(buildPage(name, game));
  }
  // The engine's API hands a started engine over 4 ms after it runs; on a loaded machine
  // later. This page's hands it over 1.5 s late: the title, drawn once, comes before.
  sites.late = await serve(withEngineApi("late", "setTimeout((()=>s(o)),4)", "setTimeout((()=>s(o)),1500)"));
  // This page's engine takes 3 s to pack the files a run changed, as a slow device may.
  const pack = 'this.sendClientMessage("wc-pack-fs-to-bundle",{onlyChanges:t})';
  sites.slowKeep = await serve(withEngineApi("slow-keep", pack, `setTimeout((()=>${pack}),3000)`));
  browser = await launchBrowser(engine);
});

test(`in ${engine}: an engine handed over late still shows the title it drew meanwhile`, async () => {
  const { tab, close } = await openTab(sites.late);
  try {
    await waitForTitle(tab);
  } finally {
    await close();
  }
});

test(`in ${engine}: New run while the last run's files are still being kept starts the new run`, async () => {
  const { tab, close } = await openTab(sites.slowKeep);
  try {
    await waitForTitle(tab);
    await tab.focus("#screen");
    await tab.keyboard.press("Enter");
    await waitForState(tab, "game");  // and the page keeps QTV.DAT as the launcher marked it
    await tab.keyboard.press("Enter");
    await waitForState(tab, "ended");
    await tab.click("#new-run");
    await waitForTitle(tab);
    // Started from what the last run left: the game's count of its runs (the
    // engine never answers for a file it does not have).
    const count = await tab.evaluate(async (ms) => {
      const { hook } = await import(new URL("main.js", document.baseURI).href);
      const read = hook.readFile("KLEP1.CNT").then((bytes) => new TextDecoder().decode(bytes));
      return Promise.race([read, new Promise((resolve) => setTimeout(() => resolve("no KLEP1.CNT"), ms))]);
    }, waitMs / 4);
    assert.equal(count, "1\r\n");
  } finally {
    await close();
  }
});

after(async () => {
  await browser?.close();
  for (const site of Object.values(sites)) await site.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A tab of its own (a context of its own: its own stored files) at a size.
async function openTab(site, viewport = { width: 1366, height: 768 }) {
  const context = await browser.browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.setViewport(viewport);
  await tab.goto(site.url);
  return { tab, close: () => context.close() };
}

async function keepShot(tab, name) {
  await tab.screenshot({ path: path.join(shots, `${engine}-${name}.png`) });
}

async function waitForTitle(tab) {
  try {
    await tab.waitForFunction((fn, e) => new Function(`return (${fn})`)()(e, 1).length === 0,
      { timeout: waitMs, polling: 50 }, screenDifferences.toString(), titleScreen);
  } catch {
    assert.fail(`no title screen (status "${await tab.$eval("#status", (s) => s.textContent)}")`);
  }
}

const state = (tab) => tab.$eval("#status", (s) => s.dataset.state);
const waitForState = (tab, wanted) =>
  tab.waitForFunction((w) => document.getElementById("status")?.dataset.state === w, { timeout: waitMs }, wanted);
// The screen's lines as the page last read them, through its hook.
const screenRows = (tab) => tab.evaluate(async () =>
  (await import(new URL("main.js", document.baseURI).href)).hook.screenRows());
// The screen's text as the page reads it, the given row, once it holds pattern.
async function waitForRow(tab, row, pattern) {
  let line = "";
  for (let waited = 0; waited < waitMs; waited += 100) {
    line = (await screenRows(tab))[row] ?? "";
    if (pattern.test(line)) return line;
    await pause(100);
  }
  return assert.fail(`row ${row} is not ${pattern}: ${JSON.stringify(line)}`);
}
const box = (tab, selector) => tab.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
});

test(`in ${engine}: the keys belong to the player`, async (t) => {
  const { tab, close } = await openTab(sites.demo);
  try {
    await waitForTitle(tab);
    // What the page let the browser do with each key, seen after the page's own handlers.
    await tab.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener("keydown", (e) => window.keysSeen.push({ code: e.code, ctrl: e.ctrlKey, taken: e.defaultPrevented }));
    });

    await t.test("Tab and Shift+Tab move the focus through every control, each visibly focused", async () => {
      await tab.focus("#screen");
      const visited = [];
      // Round from the screen to the page's last control (the browser's own bar is next).
      const last = await tab.evaluate(() => [...document.querySelectorAll("button, input, canvas")]
        .filter((e) => !e.disabled && e.tabIndex >= 0 && e.checkVisibility()).pop().id);
      for (let i = 0; i < 12 && visited[visited.length - 1] !== last; ++i) {
        await tab.keyboard.press("Tab");
        const focused = await tab.evaluate(() => {
          const e = document.activeElement;
          const style = getComputedStyle(e);
          const ring = (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2) || style.boxShadow !== "none";
          return { id: e === document.body ? null : e.id || e.tagName, ring };
        });
        if (focused.id === null || focused.id === "screen") break;
        assert.ok(focused.ring, `${focused.id} has no visible focus`);
        visited.push(focused.id);
      }
      for (const control of ["show-keys", "crisp", "mute", "fullscreen"]) {
        assert.ok(visited.includes(control), `${control} not reached: ${visited}`);
      }
      assert.ok(!visited.includes("device-keyboard"), `the device keyboard's input is in the tab order: ${visited}`);
      // And back: Shift+Tab from the second control to the first, from the first to the screen.
      await tab.focus(`#${visited[1]}`);
      for (const expected of [visited[0], "screen"]) {
        await tab.keyboard.down("Shift");
        await tab.keyboard.press("Tab");
        await tab.keyboard.up("Shift");
        assert.equal(await tab.evaluate(() => document.activeElement.id), expected);
      }
      assert.ok(await tab.$eval("#screen", (c) => getComputedStyle(c).boxShadow !== "none"), "the screen has no visible focus");
      await keepShot(tab, "keys-focus");
      // Not one of the Tabs reached the PC: the title still waits.
      assert.equal(await state(tab), "launcher");
      await waitForTitle(tab);
    });

    await t.test("while a control has focus, no key reaches the PC", async () => {
      await tab.focus("#mute");
      for (const key of ["x", "ArrowDown", "Escape", "F1"]) await tab.keyboard.press(key);
      await pause(500);
      assert.equal(await state(tab), "launcher");
      await waitForTitle(tab);
    });

    await t.test("the zoom keys stay the browser's; the line beside the screen says where Tab goes", async () => {
      await tab.focus("#screen");
      await tab.evaluate(() => { window.keysSeen = []; });
      for (const key of ["Equal", "Minus", "Digit0"]) {
        await tab.keyboard.down("Control");
        await tab.keyboard.press(key);
        await tab.keyboard.up("Control");
      }
      const zoom = (await tab.evaluate(() => window.keysSeen)).filter((k) => k.ctrl && k.code !== "ControlLeft");
      assert.deepEqual(zoom.map((k) => [k.code, k.taken]), [["Equal", false], ["Minus", false], ["Digit0", false]]);
      await tab.evaluate(() => document.body.style.zoom = "");
      assert.match(await tab.$eval("#key-hint", (e) => e.textContent), /Tab/);
      await waitForTitle(tab);
    });

    await t.test("the key row's Tab reaches the game", async () => {
      await tab.click("#show-keys");
      await tab.click('#keys [data-key="Tab"]');
      await waitForState(tab, "game");
      await tab.keyboard.press("Enter");
      await waitForState(tab, "ended");
    });

    await t.test("in fullscreen every key, Tab and Esc among them, goes to the PC", async () => {
      await tab.click("#new-run");
      await waitForTitle(tab);
      await tab.click("#fullscreen");
      await tab.waitForFunction(() => document.fullscreenElement !== null &&
        document.getElementById("fullscreen").textContent === "Leave fullscreen", { timeout: waitMs });
      assert.match(await tab.$eval("#key-hint", (e) => e.textContent), /Esc/);
      await tab.evaluate(() => { window.keysSeen = []; });
      await tab.keyboard.press("Tab");
      await waitForState(tab, "game");
      assert.deepEqual((await tab.evaluate(() => window.keysSeen)).map((k) => [k.code, k.taken]), [["Tab", true]]);
      await keepShot(tab, "keys-fullscreen");
      await tab.evaluate(() => document.exitFullscreen());
      await tab.waitForFunction(() => document.fullscreenElement === null, { timeout: waitMs });
    });
  } finally {
    await close();
  }
});

// Phones and tablets (touch, device pixels), laptops and a desktop.
const sizes = [
  { name: "phone-portrait", width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, minWidth: 0.9 * 390 },
  { name: "phone-landscape", width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: "small-phone", width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true, minWidth: 0.9 * 360 },
  { name: "tablet", width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true, minWidth: 0.9 * 820 },
  { name: "laptop-1366", width: 1366, height: 768, minWidth: 1000 },
  { name: "laptop-1280", width: 1280, height: 800, minWidth: 1000 },
  { name: "desktop", width: 1920, height: 1080, minWidth: 1400 },
];
const touchEmulated = engine === "chromium";

test(`in ${engine}: the screen as large as the device allows`, async (t) => {
  for (const size of sizes) {
    if (size.hasTouch && !touchEmulated) continue;
    await t.test(size.name, async () => {
      const { minWidth, name, ...viewport } = size;
      const { tab, close } = await openTab(sites.demo, viewport);
      try {
        await waitForTitle(tab);
        const screen = await box(tab, "#screen");
        const room = await box(tab, "#display");
        const what = `${JSON.stringify(screen)} in ${JSON.stringify(room)}`;
        assert.ok(Math.abs(screen.width / screen.height - 720 / 400) < 0.01, `not square pixels: ${what}`);
        assert.ok(screen.width <= room.width + 0.5 && screen.height <= room.height + 0.5, `does not fit: ${what}`);
        // Filled, or nearly, by a whole number of device pixels.
        const largest = Math.min(room.width / 720, room.height / 400) * 720;
        assert.ok(screen.width >= 0.9 * largest, `does not fill: ${what}`);
        if (minWidth) assert.ok(screen.width >= minWidth, `${screen.width} wide, under ${minWidth}: ${what}`);
        assert.equal(await tab.$eval("#screen", (c) => getComputedStyle(c).imageRendering), "pixelated");
        await keepShot(tab, `size-${name}`);

        // Crisp: a whole number of device pixels per PC pixel; chosen once, kept.
        await tab.click("#crisp");
        await tab.waitForFunction(() => document.getElementById("crisp").getAttribute("aria-pressed") === "true");
        await pause(100);
        const ratio = viewport.deviceScaleFactor ?? 1;
        const crisp = await box(tab, "#screen");
        const factor = (crisp.width * ratio) / 720;
        assert.ok(Math.abs(factor - Math.round(factor)) < 0.01 && factor >= 1, `crisp at ${factor} device pixels`);
        assert.ok(crisp.width <= screen.width + 0.5);
        await tab.reload();
        await waitForTitle(tab);
        assert.equal(await tab.$eval("#crisp", (b) => b.getAttribute("aria-pressed")), "true");
        assert.deepEqual(await box(tab, "#screen"), crisp);
        await tab.click("#crisp");
      } finally {
        await close();
      }
    });
  }

  await t.test("nothing moves from the title to the end of a run", async () => {
    for (const viewport of [{ width: 1366, height: 768 }, ...(touchEmulated ? [sizes[1]] : [])]) {
      const { minWidth, name, ...v } = viewport;
      const { tab, close } = await openTab(sites.demo, v);
      try {
        await waitForTitle(tab);
        const before = { screen: await box(tab, "#screen"), bar: await box(tab, "#bar") };
        await tab.focus("#screen");
        await tab.keyboard.press("Enter");
        await waitForState(tab, "game");
        await tab.keyboard.press("Enter");
        await waitForState(tab, "ended");
        await pause(200);
        const ended = { screen: await box(tab, "#screen"), bar: await box(tab, "#bar") };
        assert.deepEqual(ended, before, `at ${v.width}x${v.height}`);
        await keepShot(tab, `ended-${v.width}x${v.height}`);
      } finally {
        await close();
      }
    }
  });

  await t.test("fullscreen: the screen takes the whole display, the controls out of the way", async () => {
    const { tab, close } = await openTab(sites.demo);
    try {
      await waitForTitle(tab);
      await tab.click("#fullscreen");
      await tab.waitForFunction(() => document.fullscreenElement !== null, { timeout: waitMs });
      await pause(200);
      const screen = await box(tab, "#screen");
      const whole = await tab.evaluate(() => [window.innerWidth, window.innerHeight]);
      assert.ok(screen.width >= whole[0] - 1 || screen.height >= whole[1] - 1, `${JSON.stringify(screen)} in ${whole}`);
      // Whatever lies where the bar was is the stage's: the screen's room.
      assert.equal(await tab.evaluate(() => {
        const bar = document.getElementById("bar").getBoundingClientRect();
        const over = document.elementFromPoint(bar.left + bar.width / 2, Math.min(bar.top + 2, window.innerHeight - 2));
        return document.getElementById("stage").contains(over);
      }), true, "the bar is still shown");
      await keepShot(tab, "fullscreen");
    } finally {
      await close();
    }
  });
});

// The test's ear: every node the page connects to its output is heard by an
// analyser too, which passes nothing on.
function listenToOutput() {
  window.outputPeak = () => Math.max(0, ...(window.ears ?? []).map((ear) => {
    const samples = new Float32Array(ear.fftSize);
    ear.getFloatTimeDomainData(samples);
    return Math.max(...samples.map(Math.abs));
  }));
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const ear = this.context.createAnalyser();
      ear.fftSize = 8192;
      const nothing = this.context.createGain();
      nothing.gain.value = 0;
      connect.call(this, ear);
      connect.call(ear, nothing);
      connect.call(nothing, target);
      (window.ears ??= []).push(ear);
    }
    return connect.call(this, target, ...rest);
  };
}

// The loudest sample that reached the output over a while.
async function loudest(tab, ms) {
  let peak = 0;
  for (let waited = 0; waited < ms; waited += 100) {
    peak = Math.max(peak, await tab.evaluate(() => window.outputPeak()));
    await pause(100);
  }
  return peak;
}

test(`in ${engine}: the game's PC speaker is heard, the launcher is silent, mute is kept`, async () => {
  const context = await browser.browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    await tab.setViewport({ width: 1366, height: 768 });
    await tab.evaluateOnNewDocument(listenToOutput);
    await tab.goto(sites.speaker.url);
    await waitForTitle(tab);
    // The first gesture, a click, lets the page sound; the title makes none.
    await tab.click("#screen");
    assert.equal(await loudest(tab, 1000), 0, "the launcher's title is not silent");
    await tab.keyboard.press("Enter");
    await waitForRow(tab, 0, /^SPEAKER/);
    const heard = await loudest(tab, 3000);
    assert.ok(heard > 0.05, `the speaker's tone at the output: ${heard}`);
    await keepShot(tab, "sound");

    await tab.click("#mute");
    await pause(500);
    assert.equal(await loudest(tab, 1000), 0, "muted, yet heard");
    await tab.reload();
    await waitForTitle(tab);
    assert.equal(await tab.$eval("#mute", (b) => b.getAttribute("aria-pressed")), "true");
    await tab.click("#mute");
    await tab.focus("#screen");
    await tab.keyboard.press("Enter");
    await waitForRow(tab, 0, /^SPEAKER/);
    assert.ok(await loudest(tab, 3000) > 0.05, "not heard again after mute is undone");
    await tab.keyboard.press("Enter");
    await waitForState(tab, "ended");
  } finally {
    await context.close();
  }
});

// What the tests' mouse program shows on its first row.
function readMouse(row) {
  const fields = Object.fromEntries([...row.matchAll(/(\w+)=(-?\d+)/g)].map(([, k, v]) => [k, Number(v)]));
  assert.ok("x" in fields && "y" in fields, row);
  return fields;
}

test(`in ${engine}: the game's INT 33h mouse follows the pointer and its buttons`, async (t) => {
  const { tab, close } = await openTab(sites.mouse);
  try {
    await waitForTitle(tab);
    await tab.focus("#screen");
    await tab.keyboard.press("Enter");
    const first = readMouse(await waitForRow(tab, 0, /^MOUSE buttons=\d/));
    assert.ok(first.buttons >= 2, `the driver reports ${first.buttons} buttons`);
    const screen = await box(tab, "#screen");

    await t.test("absolute positions: the PC's 640 by 200 text-mode range across the screen", async () => {
      // The middle of a cell: the driver moves by whole cells in text mode.
      for (const [column, row] of [[20, 12], [60, 6], [40, 22], [79, 24]]) {
        const [fx, fy] = [(column + 0.5) / 80, (row + 0.5) / 25];
        await tab.mouse.move(screen.x + fx * screen.width, screen.y + fy * screen.height, { steps: 4 });
        const shown = await waitForRow(tab, 0, new RegExp(` x=${column * 8} y=${row * 8} `));
        assert.equal(readMouse(shown).held, 0);
      }
    });

    await t.test("the left and right buttons, held and pressed", async () => {
      await tab.mouse.down({ button: "left" });
      assert.equal(readMouse(await waitForRow(tab, 0, / held=1 /)).held, 1);
      await tab.mouse.up({ button: "left" });
      await tab.mouse.down({ button: "right" });
      await waitForRow(tab, 0, / held=2 /);
      await tab.mouse.up({ button: "right" });
      const row = readMouse(await waitForRow(tab, 0, / held=0 left=1 right=1 /));
      assert.ok(row.mx !== 0 || row.my !== 0, "no motion counted");
      await keepShot(tab, "mouse");
    });

    await t.test("in fullscreen a click locks the pointer: the mouse moves by its motion alone", async () => {
      await tab.click("#fullscreen");
      await tab.waitForFunction(() => document.fullscreenElement !== null, { timeout: waitMs });
      const s = await box(tab, "#screen");
      await tab.mouse.click(s.x + s.width / 2, s.y + s.height / 2);
      await tab.waitForFunction(() => document.pointerLockElement?.id === "screen", { timeout: waitMs });
      await waitForRow(tab, 0, / left=2 /);
      // Headless Chromium follows each synthetic move under the lock by its reverse, as it puts
      // the pointer back: the motion itself is seen in Firefox.
      if (engine === "firefox") {
        await pause(300);
        const before = readMouse((await screenRows(tab))[0]);
        await tab.mouse.move(s.x + s.width / 2 + 120, s.y + s.height / 2 + 60, { steps: 6 });
        const moved = readMouse(await waitForRow(tab, 0, new RegExp(` x=(?!${before.x} )`)));
        assert.ok(moved.mx > before.mx && moved.x > before.x, `${JSON.stringify(before)} then ${JSON.stringify(moved)}`);
      }
      await keepShot(tab, "mouse-locked");
      await tab.evaluate(() => document.exitPointerLock());
      await tab.evaluate(() => document.exitFullscreen());
      await tab.waitForFunction(() => document.fullscreenElement === null, { timeout: waitMs });
    });

    await t.test("on touch, a drag moves the mouse and a tap then clicks", { skip: !touchEmulated && "touch emulation is Chromium's" }, async () => {
      // A context of its own: in the same one, the tab above holds the game directory.
      const phoneContext = await browser.browser.createBrowserContext();
      const phone = await phoneContext.newPage();
      await phone.setViewport(sizes[0]);
      await phone.goto(sites.mouse.url);
      await waitForTitle(phone);
      const tapAt = async (x, y) => phone.touchscreen.tap(x, y);
      const s = await box(phone, "#screen");
      await tapAt(s.x + s.width / 2, s.y + s.height / 2);  // the title's key
      await waitForRow(phone, 0, /^MOUSE/);
      await phone.touchscreen.touchStart(s.x + s.width * 0.2, s.y + s.height * 0.5);
      await phone.touchscreen.touchMove(s.x + s.width * 0.5, s.y + s.height * 0.5);
      await phone.touchscreen.touchMove(s.x + s.width * 0.8, s.y + s.height * 0.5);
      await phone.touchscreen.touchEnd();
      const dragged = readMouse(await waitForRow(phone, 0, / x=(5[0-9][0-9]|4[6-9][0-9]) /));
      assert.equal(dragged.left, 0, "a drag clicked");
      await tapAt(s.x + s.width * 0.8, s.y + s.height * 0.5);
      await waitForRow(phone, 0, / left=1 /);
      assert.equal(await state(phone), "game");
      await keepShot(phone, "mouse-touch");
      await phoneContext.close();
    });

    await tab.keyboard.press("Enter");
    await waitForState(tab, "ended");
  } finally {
    await close();
  }
});

// WCAG's relative luminance and contrast of two CSS colours (rgb() or rgba() opaque).
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, bl] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [l1, l2] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (l1 + 0.05) / (l2 + 0.05);
}

test(`in ${engine}: the page without eyes`, async (t) => {
  const { tab, close } = await openTab(sites.demo);
  try {
    await waitForTitle(tab);
    const announced = () => tab.$eval("#text", (e) => e.textContent);

    await t.test("the title is read as words, without its box and block characters", async () => {
      await tab.waitForFunction(() => document.getElementById("text").textContent.includes("Press any key"), { timeout: waitMs });
      const text = await announced();
      assert.doesNotMatch(text, /[\u2500-\u259f]/);
      for (const words of ["Association of", "Shareware", "Professionals", "MEMBER",
        "This program is shareware.  Try it before you buy.", "Press any key to continue"]) {
        assert.ok(text.includes(words), `${words} not in: ${text}`);
      }
      // A row of box lines alone is not read at all, not even as a blank line.
      assert.ok(!text.split("\n").some((line) => line.trim() === ""), JSON.stringify(text));
      assert.ok(text.length < 600, `${text.length} characters announced`);
    });

    await t.test("the screen's description is its text", async () => {
      assert.equal(await tab.$eval("#text", (e) => e.hasAttribute("aria-label")), false);
      if (engine !== "chromium") return;  // the accessibility tree over CDP is Chromium's
      const session = await tab.createCDPSession();
      const { nodes } = await session.send("Accessibility.getFullAXTree");
      const canvas = nodes.find((n) => n.properties?.some((p) => p.name === "focusable") && n.role?.value === "img" ||
        n.name?.value?.startsWith("The PC's screen"));
      assert.ok(canvas, "the screen is not in the accessibility tree");
      assert.match(canvas.description?.value ?? "", /Press any key to continue/);
      await session.detach();
    });

    await t.test("on the game's screen, with its cursor blinking, the text is the game's", async () => {
      await tab.focus("#screen");
      await tab.keyboard.press("Enter");
      await waitForState(tab, "game");
      await tab.waitForFunction(() => document.getElementById("text").textContent.includes("to return to the launcher"),
        { timeout: waitMs });
      // Read several times across the cursor's blinks: the same each time, the line ending where the game's does.
      const reads = new Set();
      for (let i = 0; i < 6; ++i) {
        reads.add(await announced());
        await pause(300);
      }
      assert.equal(reads.size, 1, [...reads].join("\n---\n"));
      const lines = [...reads][0].split("\n");
      assert.ok(lines.includes("Press any key to return to the launcher."), lines.join("|"));
      assert.ok(lines.includes("KLEP1, the demo game, is running."), lines.join("|"));
      await tab.keyboard.press("Enter");
      await waitForState(tab, "ended");
    });

    await t.test("every control is 4.5:1 against its background, in every state", async () => {
      await tab.click("#show-keys");
      const controls = await tab.$$eval("button, #status, #key-hint", (all) => all.filter((e) => e.checkVisibility()).map((e) => e.id || e.dataset.key || e.dataset.modifier || e.textContent));
      const failing = [];
      const measure = async (what) => {
        const colours = await tab.evaluate(() => [...document.querySelectorAll("button, #status, #key-hint")].filter((e) => e.checkVisibility()).map((e) => {
          let back = e;
          let background = getComputedStyle(back).backgroundColor;
          while (/rgba\(.*, 0\)|transparent/.test(background) && back.parentElement) {
            back = back.parentElement;
            background = getComputedStyle(back).backgroundColor;
          }
          return { name: e.id || e.dataset.key || e.dataset.modifier, color: getComputedStyle(e).color, background };
        }));
        for (const c of colours) {
          const ratio = contrast(c.color, c.background);
          if (ratio < 4.5) failing.push(`${c.name} ${what}: ${ratio.toFixed(2)} (${c.color} on ${c.background})`);
        }
      };
      await measure("at rest");
      assert.ok(controls.length >= 12, controls.join(","));
      for (const selector of ["#show-keys", "#mute", '#keys [data-modifier="ControlLeft"]', "#crisp", "#fullscreen"]) {
        await tab.hover(selector);
        await measure(`hovered (${selector})`);
        await tab.focus(selector);
        await measure(`focused (${selector})`);
      }
      await tab.click('#keys [data-modifier="ControlLeft"]');
      await tab.click('#keys [data-modifier="AltLeft"]');
      await tab.click("#mute");
      await tab.click("#crisp");
      await tab.mouse.move(0, 0);
      await measure("pressed");
      await tab.evaluate(() => { for (const b of document.querySelectorAll("button")) b.disabled = true; });
      await measure("disabled");
      assert.deepEqual(failing, []);
    });
  } finally {
    await close();
  }
});
