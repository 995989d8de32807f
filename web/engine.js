// The DOS engine (the npm package emulators' DOSBox), told where its files
// lie. The page downloads them itself (progress.js), counting their bytes;
// the engine then loads them from the browser's cache.
const engineScript = "wdosbox.js";
const engineCode = "wdosbox.wasm";  // the engine finds it by the script's name
const bundleName = "game.jsdos";

// emulators: the package's API; downloads: progress.js's.
export function createEngine(emulators, downloads) {
  const script = new URL(import.meta.resolve(`./${engineScript}`));
  emulators.pathPrefix = new URL(".", script).href;
  emulators.wdosboxJs = script.pathname.split("/").pop();
  return {
    // The engine's WebAssembly, compiled. Where the service worker has the
    // page, it has these files too: fetched twice, they would be read twice.
    async compiled() {
      const files = [engineScript, engineCode];
      if (navigator.serviceWorker?.controller) files.forEach(downloads.arrived);
      else await Promise.all(files.map(downloads.download));
      return (await emulators.wasmModules()).dosbox();
    },
    // The bundle: the game directory with QTV.COM and the engine's configuration.
    bundle: () => downloads.download(bundleName),
    // A new engine in its worker, on the bundle and the files kept.
    start: (init) => emulators.dosboxWorker(init),
  };
}
