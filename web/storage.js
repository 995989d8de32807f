// The game directory's changes, kept in the browser's storage (IndexedDB)
// between visits as a disk would keep them: name -> bytes, for this page.
const storageName = "qtv-game-directory";
const storageStore = "files";
// Two pages on one host keep apart; a page's / and /index.html are one.
export const storageKey = location.pathname.replace(/\/index\.html$/, "/");

export function openStorage() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(storageName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storageStore);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// opened: a connection asked for already (openStorage()), used and closed.
async function storageDo(mode, action, opened = openStorage()) {
  const db = await opened;
  try {
    return await new Promise((resolve, reject) => {
      const transaction = db.transaction(storageStore, mode);
      const request = action(transaction.objectStore(storageStore));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    db.close();
  }
}

// The kept files, { name: Uint8Array }; empty when none are kept or the
// browser keeps nothing (a private window may refuse). opened: as storageDo's.
export async function keptFiles(opened) {
  try {
    return (await storageDo("readonly", (store) => store.get(storageKey), opened)) ?? {};
  } catch {
    return {};
  }
}

export const keepFiles = (files) => storageDo("readwrite", (store) => store.put(files, storageKey));
export const forgetFiles = () => storageDo("readwrite", (store) => store.delete(storageKey));
