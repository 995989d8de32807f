// The page, wired: each part made here from its module and handed what it
// works with. Runs of QTV.COM one after another in the DOS engine, the screen
// on the canvas, the keyboard while the canvas has focus, a status line.
import { createDisplay, setUpFullscreen } from "./display.js";
import { createKeyboard, createKeyHint } from "./keyboard.js";
import { createMouse } from "./mouse.js";
import { registerServiceWorker } from "./offline.js";
import { createPersistence } from "./persistence.js";
import { loadingText, showProgress } from "./progress.js";
import { createRuns } from "./run.js";
import { createScreenText } from "./screen_text.js";
import { createSound } from "./sound.js";
import { downloads, firstRun, followDownloads, marks, pageEngine, tabs } from "./start.js";
import { setUpTouch } from "./touch.js";

const element = (id) => document.getElementById(id);
const canvas = element("screen");
const statusLine = element("status");
const progressBar = element("progress");
const notice = element("notice");
const newRunButton = element("new-run");
const resetButton = element("reset");
const takeOverButton = element("take-over");

function tell(message) {
  notice.textContent = message;
  notice.hidden = false;
}

let runs = null;
const display = createDisplay(element("display"), canvas, element("crisp"), () => {
  marks.firstFrame ??= performance.now();
  screenText.show();
});
const screenText = createScreenText(element("text"), display.context);
const takesInput = () => (runs !== null && runs.state !== "failed" ? runs.engine : null);
let fullscreen = null;
// A key wakes an engine that rests on the title, and reaches it.
const keyboard = createKeyboard(canvas, () => runs?.engineForKey() ?? null, () => fullscreen?.fullscreen() ?? false);
const showKeyHint = createKeyHint(element("key-hint"), canvas, () => runs !== null && runs.running(),
  () => ({ on: fullscreen?.fullscreen() ?? false, locked: fullscreen?.locked() ?? false }));
const mouse = createMouse(canvas, takesInput, () => runs?.state === "game");
const sound = createSound(element("mute"));
const persistence = createPersistence({ onKept: (any) => { resetButton.disabled = !any; }, onError: tell });
followDownloads((progress) => {
  showProgress(progressBar, progress);
  runs?.showLoading(loadingText(progress));
});

const engine = typeof emulators === "undefined" ? null : pageEngine();
runs = createRuns({
  statusLine,
  engine,
  persistence,
  display,
  keyboard,
  marks,
  onChange(state) {
    newRunButton.disabled = state !== "ended" && state !== "failed";
    takeOverButton.hidden = state !== "elsewhere";
    resetButton.hidden = state === "elsewhere";
    newRunButton.textContent = state === "failed" ? "Try again" : "New run";
    progressBar.hidden = state !== "loading";
    if (state === "loading") downloads.report();  // what has come already
    if (state === "launcher") mouse.reset();
    showKeyHint();
  },
  onEngine(run) {
    sound.listen(run, () => runs.engine);
  },
  onLauncher() {
    registerServiceWorker(tell);
    screenText.load();
  },
});

// The game directory, held by one tab at a time.
const movedAway = "The game now runs in another tab of this browser. Play here brings it back.";
tabs.wire({
  beforeRelease: () => runs.leave(movedAway),
  // Taken without a word: the other tab may have written since.
  onLost: () => runs.leave(movedAway, { keeping: false }),
});
takeOverButton.addEventListener("click", async () => {
  takeOverButton.disabled = true;
  if (await tabs.takeOver()) await runs.start();
  takeOverButton.disabled = false;
});
// The first run, set going by start.js, taken over.
async function begin() {
  let first;
  try {
    first = await firstRun;
  } catch (error) {
    runs.fail(`The DOS engine failed (${error?.message ?? error}). Reload the page.`);
    return;
  }
  if (first.held) await runs.start(first);
  else await runs.leave("The game runs in another tab of this browser. Play here moves it to this tab.");
}

newRunButton.addEventListener("click", () => runs.start());
resetButton.addEventListener("click", async () => {
  resetButton.disabled = true;
  await runs.stop();
  await persistence.forget();
  await runs.start();
});
// A page put away or closed may not come back: what the run has changed so far is kept.
document.addEventListener("visibilitychange", () => {
  const hidden = document.visibilityState === "hidden";
  if (hidden && runs.running()) runs.keepNow();
  runs.setHidden(hidden);  // and it rests
});
runs.setHidden(document.visibilityState === "hidden");
fullscreen = setUpFullscreen(element("fullscreen"), element("leave-fullscreen"), element("stage"), canvas, () => {
  display.fit();
  showKeyHint();
});
setUpTouch(keyboard.press, canvas, mouse.takesTaps);
showKeyHint();

if (location.protocol === "file:") {
  // index.html has said why not, should a browser have loaded the modules at all
} else if (typeof emulators === "undefined") {
  runs.fail("The DOS engine failed: emulators.js could not be loaded.");
} else {
  begin();
}

// The one hook for tests and benchmarks, reached by import("./main.js") in
// the page: a file of the running PC's disk, and the marks above. The page's
// state is on the status line (run.js).
export const hook = {
  readFile: (name) => runs.engine.fsReadFile(name),
  // The screen's lines as the page last read them.
  screenRows: () => screenText.rows(),
  marks,
};
