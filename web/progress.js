// The files the page loads before its first run, fetched by the page itself:
// their bytes counted as they arrive, for the progress bar, a file that fails
// named, and one that stops arriving given up after stallMs. The engine,
// loading its own files beside, is served by the same transfer.
export class LoadError extends Error {}

const stallMs = 10000;

// Thousands grouped by hand: the browser's number formatting takes some 15 ms
// to start, on the way to the first run.
const kb = (n) => String(Math.round(n / 1000)).replace(/\B(?=(\d{3})+$)/g, ",");

// What the page says while the files come.
export const loadingText = ({ loaded, total }) => `Loading the DOS engine and the game: ${kb(loaded)} of ${kb(total)} kB`;

// The progress on the page's bar.
export function showProgress(bar, { loaded, total }) {
  bar.max = total;
  bar.value = loaded;
}

// sizes: { name: bytes } of each file; onProgress({ loaded, total }) on every change.
export function createDownloads(sizes, onProgress) {
  const loads = new Map();  // name -> { loaded, done, bytes: Promise }

  function report() {
    let loaded = 0;
    let total = 0;
    for (const [name, size] of Object.entries(sizes)) {
      const load = loads.get(name);
      total += size;
      if (load) loaded += load.done ? size : Math.min(load.loaded, size);
    }
    onProgress({ loaded, total });
  }

  async function fetchBytes(name, load) {
    const abort = new AbortController();
    let stalled = false;
    let timer;
    const watch = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        stalled = true;
        abort.abort();
      }, stallMs);
    };
    const failed = (why) => new LoadError(stalled
      ? `${name} stopped arriving (nothing came for ${stallMs / 1000} s)`
      : `${name} could not be loaded (${why})`);
    watch();
    try {
      let response;
      try {
        response = await fetch(import.meta.resolve(`./${name}`), { signal: abort.signal });
      } catch {
        throw failed("no answer from the server");
      }
      if (!response.ok) throw failed(`the server answered ${response.status} ${response.statusText}`);
      const chunks = [];
      const reader = response.body.getReader();
      for (;;) {
        let chunk;
        try {
          chunk = await reader.read();
        } catch {
          throw failed("the server stopped sending it");
        }
        if (chunk.done) break;
        watch();
        chunks.push(chunk.value);
        load.loaded += chunk.value.length;
        report();
      }
      load.done = true;
      report();
      const bytes = new Uint8Array(load.loaded);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    } finally {
      clearTimeout(timer);
    }
  }

  // The file's bytes, fetched once; a file that failed is fetched again when asked for again.
  function download(name) {
    const known = loads.get(name);
    if (known) return known.bytes;
    const load = { loaded: 0, done: false };
    load.bytes = fetchBytes(name, load).catch((error) => {
      loads.delete(name);
      throw error;
    });
    loads.set(name, load);
    report();
    return load.bytes;
  }

  // A file the engine loads itself, from a cache that has it: counted as there.
  function arrived(name) {
    loads.set(name, { loaded: sizes[name] ?? 0, done: true, bytes: Promise.resolve(null) });
    report();
  }

  return { download, arrived, report };
}
