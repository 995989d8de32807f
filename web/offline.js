// The service worker keeps the page, the engine and the game for a visit
// without the network. Registered once the launcher runs, so that it fetches
// nothing the first load still needs.
let registered = false;

// onError(message): what the player is to be told when it cannot be registered.
export function registerServiceWorker(onError) {
  if (registered || !("serviceWorker" in navigator)) return;
  registered = true;
  navigator.serviceWorker.register("sw.js").catch((error) => {
    onError("This page will need the network next time: " + (error?.message ?? error));
  });
}
