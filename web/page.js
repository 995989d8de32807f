// The page: one run of QTV.COM after another in the DOS engine, its screen on
// the canvas, the keyboard while the canvas has focus, a status line.
"use strict";

const display = document.getElementById("display");
const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const progressBar = document.getElementById("progress");
const notice = document.getElementById("notice");
const newRunButton = document.getElementById("new-run");
const fullscreenButton = document.getElementById("fullscreen");
const resetButton = document.getElementById("reset");
const focusHint = document.getElementById("focus-hint");
const screenText = document.getElementById("text");
// Read back for the text and the end of a run, so kept where reading is cheap.
const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });

// What the page is doing, for the reader of the status line and for tests:
// "loading", "launcher", "game", "ended" or "failed"; ending names the screen
// the run ended on ("closing", "missing-file", "display-refused" or null).
const page = { state: "loading", runs: 0, ci: null, ending: null, loaded: 0, total: 0, kept: null, marks: {} };
window.qtvPage = page;

const programPollMs = 25;
const shellProgram = "DOSBOX";  // the name of the engine's command processor
const launcherStartLog = /\bExecute QTV\.COM\b/i;  // the engine's log line
const unseenLauncherMs = 3000;
const exitWaitMs = 2000;
const settleMs = 100;  // for the last frames of an ended launcher to reach the canvas
const endingWaitMs = 1000;
const bundleName = "game.jsdos";
const engineFiles = ["wdosbox.js", "wdosbox.wasm"];
// What the page keeps of the game directory: not the page's own launcher,
// nor the engine's configuration.
const unkept = (name) => name.toUpperCase() === "QTV.COM" || name.startsWith(".jsdos/");
let image = null;
let bundle = null;
const keysDown = new Set();

const running = () => page.state === "launcher" || page.state === "game" || page.state === "ended";

// Its room is kept while it is not shown: a click that takes the focus from
// the screen must not move the button it is on.
function showFocusHint() {
  focusHint.style.visibility = running() && document.activeElement !== canvas ? "visible" : "hidden";
}

function setState(state, text) {
  page.state = state;
  statusLine.textContent = text;
  newRunButton.hidden = state !== "ended" && state !== "failed";
  progressBar.hidden = state !== "loading";
  showFocusHint();
}

// The screen with square pixels, centred: the largest whole number of device
// pixels per PC pixel that fits, or, where not even one does, the largest
// scale that fits (unsmoothed either way).
function fitScreen() {
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(display.clientWidth / canvas.width, display.clientHeight / canvas.height) * ratio;
  const scale = (fit >= 1 ? Math.floor(fit) : fit) / ratio;
  canvas.style.width = canvas.width * scale + "px";
  canvas.style.height = canvas.height * scale + "px";
  page.scale = scale * ratio;
}
// The area changes with the window, the key row and fullscreen.
new ResizeObserver(fitScreen).observe(display);

function showFullscreenButton() {
  fullscreenButton.hidden = !document.fullscreenEnabled;
  fullscreenButton.textContent = document.fullscreenElement ? "Leave fullscreen" : "Fullscreen";
}
fullscreenButton.addEventListener("click", async () => {
  try {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await document.documentElement.requestFullscreen({ navigationUI: "hide" });
  } catch {
    // refused by the browser: the page stays as it is
  }
  canvas.focus({ preventScroll: true });
});
document.addEventListener("fullscreenchange", () => {
  showFullscreenButton();
  fitScreen();
});

function drawFrame(ci, rgb) {
  const width = ci.width();
  const height = ci.height();
  if (rgb === null || width === 0 || height === 0) return;
  if (image === null || image.width !== width || image.height !== height) {
    canvas.width = width;
    canvas.height = height;
    image = context.createImageData(width, height);
    fitScreen();
  }
  const out = image.data;
  for (let i = 0, o = 0; o < out.length; i += 3, o += 4) {
    out[o] = rgb[i];
    out[o + 1] = rgb[i + 1];
    out[o + 2] = rgb[i + 2];
    out[o + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  page.frames = (page.frames ?? 0) + 1;
  page.marks.firstFrame ??= performance.now();
  showText();
}

// One key event to the PC; the PC repeats held keys itself. Any engine of a
// run takes keys, also one the page has not yet seen start the launcher: its
// title may be on the canvas before the page's poll comes back.
function pressKey(key, pressed) {
  const ci = page.ci;
  if (ci === null || page.state === "failed") return;
  if (pressed === keysDown.has(key)) return;
  if (pressed) keysDown.add(key);
  else keysDown.delete(key);
  ci.sendKeyEvent(key, pressed);
}

function sendKey(event, pressed) {
  const key = engineKey(event);
  if (key === 0) return;
  event.preventDefault();
  pressKey(key, pressed);
}

function releaseKeys() {
  const ci = page.ci;
  for (const key of keysDown) if (ci !== null) ci.sendKeyEvent(key, false);
  keysDown.clear();
}

canvas.addEventListener("keydown", (event) => sendKey(event, true));
canvas.addEventListener("keyup", (event) => sendKey(event, false));
canvas.addEventListener("blur", () => {
  releaseKeys();
  showFocusHint();
});
canvas.addEventListener("focus", showFocusHint);

// --- The screen as text, for a screen reader ------------------------------

const textEveryMs = 500;
let readGlyph = null;
let textPending = false;
let glyphsAsked = false;

async function loadGlyphs() {
  if (glyphsAsked) return;
  glyphsAsked = true;
  try {
    const response = await fetch("font.json");
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    readGlyph = glyphReader(await response.json());
    showText();
  } catch (error) {
    screenText.textContent = `The screen cannot be read as text: font.json could not be loaded (${error.message ?? error}).`;
  }
}

// At most every textEveryMs, and only a change: the region is announced.
function showText() {
  if (textPending || readGlyph === null || canvas.width % textCellWidth || canvas.height % textCellHeight) return;
  textPending = true;
  setTimeout(() => {
    textPending = false;
    const text = readScreen(context, canvas.width, canvas.height, readGlyph).join("\n").trimEnd();
    if (screenText.textContent !== text) screenText.textContent = text;
    page.text = text;
  }, textEveryMs);
}

// --- What the screen shows when the launcher has ended -------------------

const vgaColours = [[0, 0, 0], [0, 0, 0xaa], [0, 0xaa, 0], [0, 0xaa, 0xaa], [0xaa, 0, 0], [0xaa, 0, 0xaa],
  [0xaa, 0x55, 0], [0xaa, 0xaa, 0xaa]];  // the backgrounds; bit 7 of an attribute blinks
// Text mode's 80 by 25 cells, however many pixels the machine's adapter gives each.
const textColumns = 80;
const textRows = 25;
// The launcher's two screens that end a run without the game: the rows of
// their message lines, with the first and last column that has a character.
const failureScreens = [
  { ending: "missing-file", rows: [[1, 3, 49], [2, 3, 32]] },
  { ending: "display-refused", rows: [[1, 3, 48], [2, 3, 50], [3, 3, 49], [4, 3, 49]] },
];
const promptColumns = 5;  // "C:\>" and the cursor behind it may follow the message
const closingMatch = 0.9;  // of the image's cells with its background

function cellPixels() {
  const { width, height } = canvas;
  const pixels = context.getImageData(0, 0, width, height).data;
  return { pixels, width, columns: textColumns, rows: textRows,
    cellWidth: Math.floor(width / textColumns), cellHeight: Math.floor(height / textRows) };
}

// The background of cell (row, column): its top left pixel, which no
// character of the text font covers.
function cellBackground({ pixels, width, cellWidth, cellHeight }, row, column) {
  const at = (row * cellHeight * width + column * cellWidth) * 4;
  return [pixels[at], pixels[at + 1], pixels[at + 2]];
}

function cellHasInk(screen, row, column) {
  const [r, g, b] = cellBackground(screen, row, column);
  const { cellWidth, cellHeight } = screen;
  for (let y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
    for (let x = column * cellWidth; x < (column + 1) * cellWidth; ++x) {
      const at = (y * screen.width + x) * 4;
      if (screen.pixels[at] !== r || screen.pixels[at + 1] !== g || screen.pixels[at + 2] !== b) return true;
    }
  }
  return false;
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);

// The closing screen is QTV.SCR's image: its cells' backgrounds on the canvas.
function showsImage(screen, file) {
  if (file.length < 9 || file[0] !== 0xfd) return false;
  const offset = file[3] | (file[4] << 8);
  const length = Math.min(file[5] | (file[6] << 8), file.length - 7);
  let cells = 0;
  let matching = 0;
  for (let at = offset & ~1; at + 1 < offset + length && at < screen.columns * screen.rows * 2; at += 2) {
    const cell = at / 2;
    const attribute = file[7 + at - offset + 1];
    ++cells;
    const background = vgaColours[(attribute >> 4) & 7];
    if (near(cellBackground(screen, Math.floor(cell / screen.columns), cell % screen.columns), background)) ++matching;
  }
  return cells > 0 && matching >= cells * closingMatch;
}

function showsFailureScreen(screen, { rows }) {
  const messageRows = new Map(rows.map(([row, first, last]) => [row, [first, last]]));
  for (let row = 0; row < screen.rows; ++row) {
    const expected = messageRows.get(row);
    let first = -1;
    let last = -1;
    for (let column = expected ? 0 : promptColumns; column < screen.columns; ++column) {
      if (!cellHasInk(screen, row, column)) continue;
      if (first < 0) first = column;
      last = column;
    }
    if (expected ? first !== expected[0] || last !== expected[1] : first >= 0) return false;
  }
  return true;
}

async function endingScreen(ci) {
  if (canvas.width % textColumns !== 0 || canvas.height % textRows !== 0) return null;
  const screen = cellPixels();
  const failure = failureScreens.find((s) => showsFailureScreen(screen, s));
  if (failure) return failure.ending;
  try {
    if (showsImage(screen, await ci.fsReadFile("QTV.SCR"))) return "closing";
  } catch {
    // no QTV.SCR: not the closing screen
  }
  return null;
}

const endings = {
  closing: "the launcher's closing screen",
  "missing-file": "the missing-file screen (a file the launcher needs is missing or unreadable)",
  "display-refused": "the display-refused screen (the PC's display is not EGA or VGA)",
};

// The engine's frames lag behind its programs: the screen is looked at again
// for a while before it is taken for none of the launcher's.
async function runEnded(ci) {
  page.ending = null;
  for (let waited = 0; page.ending === null && waited < endingWaitMs; waited += settleMs) {
    await new Promise((resolve) => setTimeout(resolve, settleMs));
    if (page.ci !== ci) return;
    page.ending = await endingScreen(ci);
  }
  const screen = page.ending ? `on ${endings[page.ending]}` : "";
  setState("ended", `The run has ended ${screen}. DOS's prompt takes keys: QTV and Enter runs the launcher again.`);
  await keep(ci);
}

// --- Following a run ------------------------------------------------------

// The running DOS program, as the engine names it, tells the stage of the run:
// QTV.COM itself, the game (KLEP1 or what it runs), and DOSBox's own shell
// again once the launcher has ended. A launcher that ends between two looks
// (on a failure screen) is known by the engine's log of its start, which
// comes just before it is loaded: so the shell must then be seen twice. Should
// that log ever change, a shell that stays alone for long ends the run too.
// At the prompt the run is followed on: QTV typed there starts another.
async function followRun(ci, run) {
  let started = performance.now();
  let launcherSeen = false;
  let shellLooksAfterStart = 0;
  while (page.ci === ci) {
    const startLogged = run.launcherStarted;
    const program = (await ci.getRunningProgram()).toUpperCase();
    if (program === shellProgram || program === "") {
      if (startLogged) shellLooksAfterStart += 1;
      const ended = launcherSeen || shellLooksAfterStart >= 2 || performance.now() - started > unseenLauncherMs;
      if (ended && page.state !== "ended") {
        releaseKeys();
        await runEnded(ci);
        launcherSeen = false;
        run.launcherStarted = false;
        shellLooksAfterStart = 0;
      }
      if (page.state === "ended") started = performance.now();
    } else if (program === "QTV") {
      launcherSeen = true;
      shellLooksAfterStart = 0;
      page.marks.launcherSeen ??= performance.now();
      if (page.state !== "launcher") {
        setState("launcher", "QTV.COM, the launcher, is running");
        registerServiceWorker();
        loadGlyphs();
      }
    } else if (launcherSeen) {
      const text = program === "KLEP1" ? "KLEP1, the game, is running" : `The game is running (${program})`;
      if (page.state !== "game") keep(ci);  // QTV.DAT as the launcher marked it, should the page be closed now
      if (statusLine.textContent !== text) setState("game", text);
    }
    await new Promise((resolve) => setTimeout(resolve, programPollMs));
  }
}

// --- Loading, with the bytes loaded of the total --------------------------

// The engine loads its files itself (XMLHttpRequest): they are counted as
// they arrive, as the bundle is, and a file that fails is named.
const loads = new Map();  // file -> { loaded, done }
const failedFiles = [];
const fileName = (url) => new URL(url, document.baseURI).pathname.split("/").pop();

const sizes = JSON.parse(progressBar.dataset.sizes || "{}");

function showProgress() {
  let loaded = 0;
  let total = 0;
  for (const [name, size] of Object.entries(sizes)) {
    const load = loads.get(name);
    total += size;
    if (load) loaded += load.done ? size : Math.min(load.loaded, size);
  }
  page.loaded = loaded;
  page.total = total;
  progressBar.max = total;
  progressBar.value = loaded;
  const kb = (n) => Math.round(n / 1000).toLocaleString("en-US");
  if (page.state === "loading") statusLine.textContent = `Loading the DOS engine and the game: ${kb(loaded)} of ${kb(total)} kB`;
}

function countLoad(request, name) {
  if (loads.has(name)) return;  // the engine's worker asks for its script again
  const load = { loaded: 0, done: false };
  loads.set(name, load);
  request.addEventListener("progress", (event) => {
    load.loaded = event.loaded;
    showProgress();
  });
  request.addEventListener("load", () => {
    if (request.status >= 400) failedFiles.push(`${name} (${request.status} ${request.statusText})`);
    else load.done = true;
    showProgress();
  });
  request.addEventListener("error", () => failedFiles.push(`${name} (no answer from the server)`));
}

const openRequest = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function open(method, url, ...rest) {
  const name = fileName(url);
  if (engineFiles.includes(name) || name === bundleName) countLoad(this, name);
  return openRequest.call(this, method, url, ...rest);
};

function loadBundle() {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open("GET", bundleName);
    request.responseType = "arraybuffer";
    request.onload = () => (request.status === 200 ? resolve(new Uint8Array(request.response))
      : reject(new Error(`${bundleName} could not be loaded (${request.status} ${request.statusText})`)));
    request.onerror = () => reject(new Error(`${bundleName} could not be loaded (no answer from the server)`));
    request.send();
  });
}

// --- The game directory kept between visits -------------------------------

// The entries of a zip archive (stored or deflated), name -> bytes.
async function readZip(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== 0x06054b50) --end;
  if (end < 0) return {};
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const entries = {};
  for (let i = 0; i < count; ++i) {
    const method = view.getUint16(at + 10, true);
    const packed = view.getUint32(at + 20, true);
    const nameLength = view.getUint16(at + 28, true);
    const skip = nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    const local = view.getUint32(at + 42, true);
    const name = new TextDecoder("latin1").decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const dataAt = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    const data = bytes.subarray(dataAt, dataAt + packed);
    if (!name.endsWith("/")) {
      entries[name] = method === 0 ? new Uint8Array(data)
        : new Uint8Array(await new Response(new Blob([data]).stream()
          .pipeThrough(new DecompressionStream("deflate-raw"))).arrayBuffer());
    }
    at += 46 + skip;
  }
  return entries;
}

// One change of the kept files at a time, so that Reset cannot come between
// reading the engine's changes and keeping them.
let saving = Promise.resolve();

function keep(ci) {
  saving = saving.then(() => keepChanges(ci));
  return saving;
}

// A page put away or closed may not come back: what the run has changed so far is kept.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden" && page.ci !== null && running()) keep(page.ci);
});

// What the run changed in the game directory, added to what earlier visits kept.
async function keepChanges(ci) {
  if (page.ci !== ci) return;
  try {
    const changes = await readZip(await ci.persist(true) ?? new Uint8Array(0));
    const kept = { ...(page.kept ?? {}) };
    let changed = false;
    for (const [name, data] of Object.entries(changes)) {
      if (unkept(name)) continue;
      kept[name] = data;
      changed = true;
    }
    if (!changed) return;
    await keepFiles(kept);
    page.kept = kept;
    resetButton.disabled = false;
  } catch (error) {
    notice.textContent = "The game's files could not be kept in this browser: " + (error?.message ?? error);
    notice.hidden = false;
  }
}

resetButton.addEventListener("click", async () => {
  resetButton.disabled = true;
  await stopEngine();
  saving = saving.then(async () => {
    try {
      await forgetFiles();
    } catch {
      // nothing was kept
    }
    page.kept = {};
  });
  await saving;
  await startRun();
});

// --- Runs -------------------------------------------------------------------

async function stopEngine() {
  if (page.ci === null) return;
  const old = page.ci;
  page.ci = null;
  // An engine that has failed may never confirm its exit.
  await Promise.race([old.exit(), new Promise((resolve) => setTimeout(resolve, exitWaitMs))]);
}

async function startRun() {
  setState("loading", "Loading the DOS engine and the game");
  page.ending = null;
  await stopEngine();
  try {
    // The engine's WebAssembly loads and compiles while the bundle arrives.
    const engine = emulators.wasmModules().then((modules) => modules.dosbox());
    if (bundle === null) bundle = await loadBundle();
    page.marks.bundleLoaded ??= performance.now();
    if (page.kept === null) page.kept = await keptFiles();
    resetButton.disabled = Object.keys(page.kept).length === 0;
    await engine;
    page.marks.engineCompiled ??= performance.now();
    // Copies: the engine hands its inputs over to its worker, which takes them away.
    const init = [bundle.slice(), ...Object.entries(page.kept).map(([path, contents]) => ({ path, contents: contents.slice() }))];
    const ci = await emulators.dosboxWorker(init);
    page.ci = ci;
    page.runs += 1;
    page.marks.workerStarted ??= performance.now();
    const run = { launcherStarted: false };
    ci.events().onMessage((type, message) => {
      if (launcherStartLog.test(String(message))) run.launcherStarted = true;
    });
    // An engine on its way out may send a last frame or two.
    ci.events().onFrame((rgb) => page.ci === ci && drawFrame(ci, rgb));
    canvas.focus({ preventScroll: true });
    await followRun(ci, run);
  } catch (error) {
    const why = error && error.message ? error.message : String(error);
    const files = failedFiles.length > 0 ? ` ${failedFiles.join(", ")} could not be loaded.` : "";
    setState("failed", `The DOS engine failed:${files} ${why}`);
  }
}

// --- Offline ----------------------------------------------------------------

// The service worker keeps the page, the engine and the game for a visit
// without the network; registered once the launcher runs, so that it fetches
// nothing the first load still needs.
let workerRegistered = false;
function registerServiceWorker() {
  if (workerRegistered || !("serviceWorker" in navigator)) return;
  workerRegistered = true;
  navigator.serviceWorker.register("sw.js").catch((error) => {
    notice.textContent = "This page will need the network next time: " + (error?.message ?? error);
    notice.hidden = false;
  });
}

function explainFileProtocol() {
  setState("failed", "This page needs a web server: the browser does not let a page opened as a file load " +
    "its engine. Run make serve and open http://127.0.0.1:8017/, or serve this folder with any " +
    "web server (python3 -m http.server -b 127.0.0.1 -d build/web).");
}

newRunButton.addEventListener("click", startRun);
setUpTouch(pressKey, canvas);
showFullscreenButton();
fitScreen();
if (location.protocol === "file:") {
  explainFileProtocol();
} else if (typeof emulators === "undefined") {
  setState("failed", "The DOS engine failed: emulators.js could not be loaded.");
} else {
  // Every file the engine loads lies beside the page.
  emulators.pathPrefix = new URL(".", document.baseURI).href;
  startRun();
}
