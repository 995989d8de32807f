// The DOS engine (the npm package emulators' DOSBox), told where its files
// lie. The page downloads them itself too (progress.js), counting their
// bytes; the engine's own requests are served by the same transfer.
const engineScript = "wdosbox.js";
const engineCode = "wdosbox.wasm";  // the engine finds it by the script's name
const bundleName = "game.jsdos";

let loading = null;  // the engine's files, loaded and compiled

function placeEngine(emulators) {
  const script = new URL(import.meta.resolve(`./${engineScript}`));
  emulators.pathPrefix = new URL(".", script).href;
  emulators.wdosboxJs = script.pathname.split("/").pop();
}

// The package keeps its first load, a failed one too: forgotten, so that
// Try again loads afresh.
function forgetLoad(emulators) {
  loading = null;
  emulators.wasmModulesPromise = undefined;
  delete globalThis.compiled?.WDOSBOX;
}

function loadEngine(emulators) {
  if (loading !== null) return loading;
  const load = emulators.wasmModules().then((modules) => modules.dosbox());
  load.catch(() => {
    if (loading === load) forgetLoad(emulators);
  });
  loading = load;
  return load;
}

// The engine starts first: index.html runs this module on its own, as soon
// as it has come (async), before the page's other modules. The engine's API
// comes by a script of its own that may still run.
function startEarly() {
  placeEngine(emulators);
  loadEngine(emulators).catch(() => {});  // said by the run, once
}
if (location.protocol !== "file:") {
  if (typeof emulators !== "undefined") startEarly();
  else document.querySelector("script[data-engine-api]")?.addEventListener("load", startEarly, { once: true });
}

// emulators: the package's API; downloads: progress.js's.
export function createEngine(emulators, downloads) {
  placeEngine(emulators);
  return {
    // The engine's WebAssembly, compiled, as soon as the engine has it; the
    // page's download only counts the bytes, and names a file that fails or
    // stalls. Where the service worker has the page, it has these files too:
    // not read twice.
    compiled() {
      const files = [engineScript, engineCode];
      const compiling = loadEngine(emulators);
      let counted = Promise.resolve();
      if (navigator.serviceWorker?.controller) files.forEach(downloads.arrived);
      else counted = Promise.all(files.map(downloads.download));
      // A request of the engine's own that stalls with the page's is given up too.
      counted.catch(() => forgetLoad(emulators));
      const named = compiling.catch(async (error) => {
        await counted;
        throw error;
      });
      return Promise.race([named, counted.then(() => named)]);
    },
    // The bundle: the game directory with QTV.COM and the engine's configuration.
    bundle: () => downloads.download(bundleName),
    // A new engine in its worker, on the bundle and the files kept.
    start: (init) => emulators.dosboxWorker(init),
  };
}
