// The first run, set going before the page's other modules have come (this
// module runs on its own, as soon as it and its few imports are in): the tab
// asks for the game directory and reads the files kept once it holds it,
// while the bundle comes and the engine loads and compiles; then the engine
// starts on them. Only then does main.js come, to wire the page and take the
// run over, so that the page's own modules do not hold the engine up.
import { createEngine } from "./engine.js";
import { createDownloads, loadingText, showProgress } from "./progress.js";
import { keptFiles, openStorage } from "./storage.js";
import { createTabs } from "./tabs.js";

// The times of the first run's steps, from navigation on (run.js and main.js
// add theirs).
export const marks = {};

// main.js wires the page's elements: once they are all there.
const parsed = document.readyState !== "loading" ? Promise.resolve()
  : new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }));

// Until main.js has wired the page, the loading's progress is shown from here.
let onProgress = (progress) => parsed.then(() => {
  if (onProgress !== showEarly) return;
  const bar = document.getElementById("progress");
  showProgress(bar, progress);
  bar.hidden = false;
  document.getElementById("status").textContent = loadingText(progress);
});
const showEarly = onProgress;
const sizes = JSON.parse(document.querySelector("script[data-sizes]")?.dataset.sizes || "{}");
export const downloads = createDownloads(sizes, (progress) => onProgress(progress));
// progress({ loaded, total }) from now on, and at once for what has come.
export function followDownloads(progress) {
  onProgress = progress;
  downloads.report();
}

export const tabs = createTabs();

// The engine's API is a script of its own, which may not have come yet, or
// have failed (index.html marks it so).
const apiScript = document.querySelector("script[data-engine-api]");
const engineApi = new Promise((resolve, reject) => {
  const failed = () => reject(new Error("emulators.js could not be loaded"));
  if (typeof emulators !== "undefined") resolve();
  else if (apiScript?.dataset.engineApi === "failed") failed();
  else {
    apiScript?.addEventListener("load", resolve, { once: true });
    apiScript?.addEventListener("error", failed, { once: true });
  }
});
let engine = null;
// The page's one engine, once its API is in.
export const pageEngine = () => (engine ??= createEngine(emulators, downloads));

let wiring = null;
const wirePage = () => {
  wiring ??= parsed.then(() => import("./main.js"));
};

async function setGoing() {
  try {
    const holding = tabs.tryHold();
    // The store's first opening is slow in some browsers: done beside the lock, read once it is held.
    const opened = openStorage();
    opened.catch(() => {});
    await engineApi;
    const started = pageEngine();
    const compiled = started.compiled();
    const bundle = started.bundle().then((bytes) => {
      marks.bundleLoaded ??= performance.now();
      return bytes;
    });
    compiled.catch(() => {});
    bundle.catch(() => {});  // said by the run, once
    const held = await holding;
    if (!held) {
      opened.then((db) => db.close(), () => {});
      wirePage();
      return { held };
    }
    const kept = keptFiles(opened);
    const run = (async () => {
      try {
        const [bytes, files] = await Promise.all([bundle, kept, compiled]);
        marks.engineCompiled ??= performance.now();
        const starting = started.start(bytes, files);
        wirePage();
        const ci = await starting;
        marks.engineStarted ??= performance.now();
        return ci;
      } finally {
        wirePage();
      }
    })();
    run.catch(() => {});  // said by the run
    return { held, kept, run };
  } catch (error) {
    wirePage();
    throw error;
  }
}

// { held, kept, run }: whether the tab holds the game directory, and if so
// the files kept (read once it is held) and the engine started on them; or
// null for a page opened as a file, which has no engine.
export const firstRun = location.protocol === "file:" ? null : setGoing();
firstRun?.catch(() => {});  // main.js says why
if (firstRun === null) wirePage();
