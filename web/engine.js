// The DOS engine (the npm package emulators' DOSBox), told where its files
// lie. The page downloads them itself too (progress.js), counting their
// bytes, while the engine loads and compiles them from the same transfer.
const engineScript = "wdosbox.js";
const engineCode = "wdosbox.wasm";  // the engine finds it by the script's name
const bundleName = "game.jsdos";

// emulators: the package's API; downloads: progress.js's.
export function createEngine(emulators, downloads) {
  const script = new URL(import.meta.resolve(`./${engineScript}`));
  emulators.pathPrefix = new URL(".", script).href;
  emulators.wdosboxJs = script.pathname.split("/").pop();
  // The package keeps its first load, a failed one too: forgotten, so that
  // Try again loads afresh.
  const forget = () => {
    emulators.wasmModulesPromise = undefined;
    delete globalThis.compiled?.WDOSBOX;
  };
  return {
    // The engine's WebAssembly, compiled, a file that fails named by the
    // page's download. Where the service worker has the page, it has these
    // files too: not read twice.
    async compiled() {
      const files = [engineScript, engineCode];
      let loading;
      try {
        // The engine asks for its files first, so that it is the one served by the preload.
        loading = (await emulators.wasmModules()).dosbox();
        loading.catch(() => {});  // said below
        if (navigator.serviceWorker?.controller) files.forEach(downloads.arrived);
        else await Promise.all(files.map(downloads.download));
        return await loading;
      } catch (error) {
        forget();
        throw error;
      }
    },
    // The bundle: the game directory with QTV.COM and the engine's configuration.
    bundle: () => downloads.download(bundleName),
    // A new engine in its worker, on the bundle and the files kept ({ path:
    // bytes }): copies, since the engine hands its inputs over to its worker,
    // which takes them away.
    start: (bundle, kept) => emulators.dosboxWorker([bundle.slice(),
      ...Object.entries(kept).map(([path, contents]) => ({ path, contents: contents.slice() }))]),
  };
}
