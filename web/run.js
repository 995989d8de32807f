// One run of QTV.COM after another in the DOS engine, followed by the
// program the engine runs and told on the status line. The status line's
// data-state is what the page is doing: "loading", "launcher", "game",
// "ended", "failed" or "elsewhere" (another tab has the game); data-ending names the screen the last run ended on
// ("closing", "missing-file", "display-refused" or none), data-runs counts
// the engines started, and data-rest says why the engine is paused: "title"
// (the launcher's title waits for a key: the first key wakes it and is
// handed on), "hidden" (the tab is), both or none.
import { endingScreen, endings } from "./endings.js";
import { LoadError } from "./progress.js";

const programPollMs = 25;
const shellProgram = "DOSBOX";  // the name of the engine's command processor
const launcherStartLog = /\bExecute QTV\.COM\b/i;  // the engine's log line
const unseenLauncherMs = 3000;
const exitWaitMs = 2000;
const settleMs = 100;  // for the last frames of an ended launcher to reach the canvas
const endingWaitMs = 1000;
// The engine runs flat out whatever the PC does; a screen that stands this
// long while the launcher runs is the title waiting for a key.
const titleRestMs = 500;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// engine: engine.js's; persistence: persistence.js's; display: display.js's;
// keyboard: keyboard.js's; onChange(state) after every change of state;
// onLauncher() when the launcher is first seen in a run; marks: the times of
// the first run's steps, for the benchmark; onEngine(ci) for each engine started.
export function createRuns({ statusLine, engine, persistence, display, keyboard, onChange, onLauncher, onEngine, marks }) {
  let state = "loading";
  let ci = null;
  let runs = 0;
  const rest = new Set();  // why the engine is paused
  let titleTimer = null;
  let woken = false;  // by a key, since the launcher started

  function setRest(reason, resting) {
    const was = rest.size > 0;
    if (resting) rest.add(reason);
    else rest.delete(reason);
    if (rest.size > 0) statusLine.dataset.rest = [...rest].sort().join(" ");
    else delete statusLine.dataset.rest;
    if (ci !== null && was !== rest.size > 0) {
      if (rest.size > 0) ci.pause();
      else ci.resume();
    }
  }

  // After each frame: the title is at rest once the screen stands still.
  function frameDrawn() {
    clearTimeout(titleTimer);
    if (state !== "launcher" || woken) return;
    titleTimer = setTimeout(() => {
      if (state === "launcher" && !woken) setRest("title", true);
    }, titleRestMs);
  }

  function setState(next, text) {
    state = next;
    statusLine.textContent = text;
    statusLine.dataset.state = next;
    onChange(next);
  }

  function setEnding(ending) {
    if (ending) statusLine.dataset.ending = ending;
    else delete statusLine.dataset.ending;
  }

  // engine -> AbortController, aborted once its changes may no longer be kept.
  const keepers = new WeakMap();
  const keep = (run) => persistence.keep(run, keepers.get(run).signal);

  // The engine's frames lag behind its programs: the screen is looked at
  // again for a while before it is taken for none of the launcher's.
  async function runEnded(run) {
    let ending = null;
    setEnding(null);
    for (let waited = 0; ending === null && waited < endingWaitMs; waited += settleMs) {
      await pause(settleMs);
      if (ci !== run) return;
      ending = await endingScreen(display.context, (name) => run.fsReadFile(name));
    }
    setEnding(ending);
    const screen = ending ? `on ${endings[ending]}` : "";
    setState("ended", `The run has ended ${screen}. DOS's prompt takes keys: QTV and Enter runs the launcher again.`);
    await keep(run);
  }

  // The running DOS program, as the engine names it, tells the stage of the
  // run: QTV.COM itself, the game (KLEP1 or what it runs), and DOSBox's own
  // shell again once the launcher has ended. A launcher that ends between two
  // looks (on a failure screen) is known by the engine's log of its start,
  // which comes just before it is loaded: so the shell must then be seen
  // twice. Should that log ever change, a shell that stays alone for long
  // ends the run too. At the prompt the run is followed on: QTV typed there
  // starts another.
  async function follow(run, log) {
    let started = performance.now();
    let launcherSeen = false;
    let shellLooksAfterStart = 0;
    while (ci === run) {
      const startLogged = log.launcherStarted;
      const program = (await run.getRunningProgram()).toUpperCase();
      if (program === shellProgram || program === "") {
        if (startLogged) shellLooksAfterStart += 1;
        const ended = launcherSeen || shellLooksAfterStart >= 2 || performance.now() - started > unseenLauncherMs;
        if (ended && state !== "ended") {
          keyboard.releaseAll();
          await runEnded(run);
          launcherSeen = false;
          log.launcherStarted = false;
          shellLooksAfterStart = 0;
        }
        if (state === "ended") started = performance.now();
      } else if (program === "QTV") {
        launcherSeen = true;
        shellLooksAfterStart = 0;
        marks.launcherSeen ??= performance.now();
        if (state !== "launcher") {
          woken = false;
          setState("launcher", "QTV.COM, the launcher, is running");
          frameDrawn();
          onLauncher();
        }
      } else if (launcherSeen) {
        const text = program === "KLEP1" ? "KLEP1, the game, is running" : `The game is running (${program})`;
        if (state !== "game") keep(run);  // QTV.DAT as the launcher marked it, should the page be closed now
        if (statusLine.textContent !== text) setState("game", text);
      }
      await pause(programPollMs);
    }
  }

  async function startFirst({ kept, run }) {
    await persistence.files(kept);
    return run;
  }

  async function startAnew() {
    // The engine's WebAssembly loads and compiles while the bundle arrives.
    const compiled = engine.compiled();
    compiled.catch(() => {});  // said below, once, whichever fails first
    const [bundle, kept] = await Promise.all([engine.bundle(), persistence.files()]);
    await compiled;
    return engine.start(bundle, kept);
  }

  // keeping: what the run changed is kept before its engine goes, so that the
  // next run starts from it; without, it is not (another tab has the game, or
  // the engine has failed).
  async function stop({ keeping = true } = {}) {
    clearTimeout(titleTimer);
    setRest("title", false);
    if (ci === null) return;
    const old = ci;
    ci = null;
    if (keeping) await persistence.settled();
    keepers.get(old).abort();
    // An engine that has failed may never confirm its exit.
    await Promise.race([old.exit(), pause(exitWaitMs)]);
  }

  // first: start.js's first run, already on its way, to be taken over.
  async function start(first = null) {
    setState("loading", "Loading the DOS engine and the game");
    setEnding(null);
    await stop();
    try {
      const run = first ? await startFirst(first) : await startAnew();
      keepers.set(run, new AbortController());
      ci = run;
      if (rest.size > 0) run.pause();
      runs += 1;
      statusLine.dataset.runs = String(runs);
      marks.workerStarted ??= performance.now();
      const log = { launcherStarted: false };
      run.events().onMessage((type, message) => {
        if (launcherStartLog.test(String(message))) log.launcherStarted = true;
      });
      onEngine(run);
      // An engine on its way out may send a last frame or two.
      run.events().onFrame((rgb) => {
        if (ci !== run) return;
        display.draw(run.width(), run.height(), rgb);
        frameDrawn();
      });
      // The engine runs a few milliseconds before it is handed over, and sends a frame only
      // when the screen changes: what it drew meanwhile (the whole title, maybe) is drawn now.
      run.screenshot().then((frame) => {
        if (ci !== run) return;
        display.drawImage(frame);
        frameDrawn();
      }, () => {});
      display.focus();
      await follow(run, log);
    } catch (error) {
      await stop({ keeping: false });
      setState("failed", error instanceof LoadError
        ? `${error.message}. Check the network or the server, then choose Try again.`
        : `The DOS engine failed (${error?.message ?? error}). Choose Try again, or reload the page.`);
    }
  }

  return {
    start,
    stop,
    get state() { return state; },
    get engine() { return ci; },
    // The engine for a key, or null: woken first, should it rest on the title.
    engineForKey() {
      if (ci === null || state === "failed") return null;
      woken = true;
      clearTimeout(titleTimer);
      setRest("title", false);
      return ci;
    },
    // Paused while the tab is hidden, resumed when it is shown.
    setHidden: (hidden) => setRest("hidden", hidden),
    // Whether a run's engine takes keys and has files to keep.
    running: () => state === "launcher" || state === "game" || state === "ended",
    keepNow: () => ci !== null && keep(ci),
    fail: (text) => setState("failed", text),
    // Stopped, what the run changed kept unless told not to: another tab has the game now.
    async leave(text, { keeping = true } = {}) {
      if (ci !== null && keeping) await keep(ci);
      await stop({ keeping });
      setState("elsewhere", text);
    },
    // The loading's progress, while the page loads.
    showLoading(text) {
      if (state === "loading") statusLine.textContent = text;
    },
  };
}
