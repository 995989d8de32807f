// The page: one run of QTV.COM after another in the DOS engine, its screen on
// the canvas, the keyboard while the canvas has focus, a status line.
"use strict";

const display = document.getElementById("display");
const canvas = document.getElementById("screen");
const statusLine = document.getElementById("status");
const newRunButton = document.getElementById("new-run");
const focusHint = document.getElementById("focus-hint");
const context = canvas.getContext("2d", { alpha: false });

// Every file the engine loads lies beside the page.
emulators.pathPrefix = new URL(".", document.baseURI).href;

// What the page is doing, for the reader of the status line and for tests:
// "loading", "launcher", "game", "ended" or "failed".
const page = { state: "loading", runs: 0, ci: null };
window.qtvPage = page;

const programPollMs = 25;
const shellProgram = "DOSBOX";  // the name of the engine's command processor
const launcherStartLog = /\bExecute QTV\.COM\b/i;  // the engine's log line
const unseenLauncherMs = 3000;
const exitWaitMs = 2000;
let image = null;
const keysDown = new Set();

const running = () => page.state === "launcher" || page.state === "game";

function showFocusHint() {
  focusHint.hidden = !running() || document.activeElement === canvas;
}

function setState(state, text) {
  page.state = state;
  statusLine.textContent = text;
  newRunButton.hidden = state !== "ended" && state !== "failed";
  showFocusHint();
}

// The whole screen in the window with square pixels: one scale for both axes.
function fitScreen() {
  const scale = Math.min(display.clientWidth / canvas.width, display.clientHeight / canvas.height);
  canvas.style.width = Math.floor(canvas.width * scale) + "px";
  canvas.style.height = Math.floor(canvas.height * scale) + "px";
}
window.addEventListener("resize", fitScreen);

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
}

function sendKey(event, pressed) {
  const key = engineKey(event);
  if (key === 0) return;
  event.preventDefault();
  const ci = page.ci;
  if (ci === null || !running()) return;
  if (pressed === keysDown.has(key)) return;  // the PC repeats keys itself
  if (pressed) keysDown.add(key);
  else keysDown.delete(key);
  ci.sendKeyEvent(key, pressed);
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

// The running DOS program, as the engine names it, tells the stage of the run:
// QTV.COM itself, the game (KLEP1 or what it runs), and DOSBox's own shell
// again once the launcher has ended. A launcher that ends between two looks
// (on a failure screen) is known by the engine's log of its start, which
// comes just before it is loaded: so the shell must then be seen twice. Should
// that log ever change, a shell that stays alone for long ends the run too.
async function followRun(ci, run) {
  const started = performance.now();
  let launcherSeen = false;
  let shellLooksAfterStart = 0;
  while (page.ci === ci) {
    const startLogged = run.launcherStarted;
    const program = (await ci.getRunningProgram()).toUpperCase();
    if (program === shellProgram || program === "") {
      if (startLogged) shellLooksAfterStart += 1;
      if (launcherSeen || shellLooksAfterStart >= 2 || performance.now() - started > unseenLauncherMs) {
        setState("ended", "The run has ended: the launcher's closing screen");
        releaseKeys();
        return;
      }
    } else if (program === "QTV") {
      launcherSeen = true;
      shellLooksAfterStart = 0;
      if (page.state !== "launcher") setState("launcher", "QTV.COM, the launcher, is running");
    } else if (launcherSeen) {
      const text = program === "KLEP1" ? "KLEP1, the game, is running" : `The game is running (${program})`;
      if (statusLine.textContent !== text) setState("game", text);
    }
    await new Promise((resolve) => setTimeout(resolve, programPollMs));
  }
}

async function startRun() {
  setState("loading", "Loading the DOS engine and the game");
  if (page.ci !== null) {
    const old = page.ci;
    page.ci = null;
    // An engine that has failed may never confirm its exit.
    await Promise.race([old.exit(), new Promise((resolve) => setTimeout(resolve, exitWaitMs))]);
  }
  try {
    // The engine's WebAssembly loads and compiles while the bundle arrives.
    const engine = emulators.wasmModules().then((modules) => modules.dosbox());
    const response = await fetch("game.jsdos");
    if (!response.ok) throw new Error(`game.jsdos: ${response.status} ${response.statusText}`);
    const bundle = new Uint8Array(await response.arrayBuffer());
    await engine;
    const ci = await emulators.dosboxWorker(bundle);
    page.ci = ci;
    page.runs += 1;
    const run = { launcherStarted: false };
    ci.events().onMessage((type, message) => {
      if (launcherStartLog.test(String(message))) run.launcherStarted = true;
    });
    ci.events().onFrame((rgb) => drawFrame(ci, rgb));
    canvas.focus();
    await followRun(ci, run);
  } catch (error) {
    setState("failed", "The DOS engine failed: " + (error && error.message ? error.message : error));
  }
}

newRunButton.addEventListener("click", startRun);
fitScreen();
startRun();
