// The files the page loads before its first run, fetched by the page itself:
// their bytes counted as they arrive, for the progress bar, and a file that
// fails named. The engine, told where its files are, then finds them in the
// browser's cache.
export class LoadError extends Error {}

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
    let response;
    try {
      response = await fetch(name);
    } catch {
      throw new LoadError(`${name} (no answer from the server) could not be loaded`);
    }
    if (!response.ok) throw new LoadError(`${name} (${response.status} ${response.statusText}) could not be loaded`);
    const chunks = [];
    const reader = response.body.getReader();
    for (;;) {
      let chunk;
      try {
        chunk = await reader.read();
      } catch {
        throw new LoadError(`${name} (the server stopped sending it) could not be loaded`);
      }
      if (chunk.done) break;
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

  return { download, report };
}
