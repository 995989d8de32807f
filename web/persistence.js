// The game directory kept between visits: what each run changes, read from
// the engine and added to what earlier visits kept (storage.js), and Reset.
import { forgetFiles, keepFiles, keptFiles } from "./storage.js";
import { readZip } from "./unzip.js";

// What the page keeps of the game directory: not the page's own launcher,
// nor the engine's configuration.
const unkept = (name) => name.toUpperCase() === "QTV.COM" || name.startsWith(".jsdos/");

// onKept(anyKept) after every change of the kept files; onError(message) when
// they cannot be kept.
export function createPersistence({ onKept, onError }) {
  let kept = null;
  // One change of the kept files at a time, so that Reset cannot come between
  // reading the engine's changes and keeping them.
  let saving = Promise.resolve();
  const queue = (step) => {
    saving = saving.then(step);
    return saving;
  };

  // What the run changed in the game directory, added to what earlier visits
  // kept; nothing once the engine is given up (given: an AbortSignal), even
  // while it packs its files: an engine that has gone never answers.
  async function keepChanges(ci, given) {
    if (given.aborted) return;
    try {
      const packed = await new Promise((resolve, reject) => {
        given.addEventListener("abort", () => resolve(null), { once: true });
        ci.persist(true).then(resolve, reject);
      });
      if (given.aborted) return;
      const changes = await readZip(packed ?? new Uint8Array(0));
      const next = { ...(kept ?? {}) };
      let changed = false;
      for (const [name, data] of Object.entries(changes)) {
        if (unkept(name)) continue;
        next[name] = data;
        changed = true;
      }
      if (!changed) return;
      await keepFiles(next);
      kept = next;
      onKept(true);
    } catch (error) {
      onError("The game's files could not be kept in this browser: " + (error?.message ?? error));
    }
  }

  return {
    // The kept files, { name: bytes }, as storage has them now (another tab
    // may have changed them since), or as reading (a promise of keptFiles())
    // found them, read once the tab held the game.
    files: (reading = null) => queue(async () => {
      kept = await (reading ?? keptFiles());
      onKept(Object.keys(kept).length > 0);
      return kept;
    }),
    // given: an AbortSignal, aborted when ci's changes may no longer be kept.
    keep: (ci, given) => queue(() => keepChanges(ci, given)),
    // Once every keep asked for so far has ended.
    settled: () => queue(() => {}),
    forget: () => queue(async () => {
      try {
        await forgetFiles();
      } catch {
        // nothing was kept
      }
      kept = {};
      onKept(false);
    }),
  };
}
