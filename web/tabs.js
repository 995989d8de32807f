// One tab at a time holds the game directory (a Web Lock per page): the one
// whose engine runs the game and writes its files. Another tab says that the
// game runs elsewhere and offers to take it over; the holder, asked over a
// BroadcastChannel, keeps what its run changed, stops and lets go. A holder
// that does not answer within handOverMs has the lock taken from it.
import { storageKey } from "./storage.js";

const lockName = `qtv-game-directory ${storageKey}`;
const handOverMs = 3000;

// Made before the page is wired, so that the tab asks for the game at once;
// wire({ beforeRelease, onLost }) then says what the holder does before it
// lets go, and after it has lost the game. Until then a request to let go
// waits.
export function createTabs() {
  let wire;
  const wired = new Promise((resolve) => { wire = resolve; });
  if (!navigator.locks) return { tryHold: async () => true, takeOver: async () => true, holds: () => true, wire };
  const channel = new BroadcastChannel(lockName);
  let release = null;  // while this tab holds the lock
  let released = null;  // while this tab waits for the holder to let go

  const lost = async () => {
    if (release === null) return;
    release = null;
    (await wired).onLost();
  };

  // Whether the lock was had: at once (ifAvailable) or taken (steal).
  function request(options) {
    return new Promise((resolve) => {
      navigator.locks.request(lockName, options, (lock) => {
        if (lock === null) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise((letGo) => { release = letGo; });
      }).catch(lost);  // taken by a tab whose holder did not answer
    });
  }

  channel.onmessage = async ({ data }) => {
    if (data === "take-over" && release !== null) {
      await (await wired).beforeRelease();
      const letGo = release;
      lost();
      letGo();
      channel.postMessage("released");
    } else if (data === "released" && released !== null) {
      released();
    }
  };

  return {
    tryHold: () => request({ ifAvailable: true }),
    async takeOver() {
      await new Promise((resolve) => {
        released = resolve;
        setTimeout(resolve, handOverMs);
        channel.postMessage("take-over");
      });
      released = null;
      return request({ steal: true });
    },
    holds: () => release !== null,
    wire,
  };
}
