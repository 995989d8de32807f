// The PC's keyboard while the screen has focus: one key event to the engine
// per change, the PC repeating held keys itself, and every key let go when
// the focus leaves. The page stays a page: Tab and Shift+Tab move the focus
// on, F11 is the browser's fullscreen, and the browser's zoom and the
// system's keys (those with the Meta key) are never taken. In fullscreen the
// PC takes all others too, Tab among them.
import { engineKey } from "./keys.js";

const zoomKeys = new Set(["Equal", "Minus", "Digit0", "NumpadAdd", "NumpadSubtract", "Numpad0"]);

export function leftToBrowser(event, fullscreen) {
  if (event.metaKey || ((event.ctrlKey || event.altKey) && event.code === "Tab")) return true;
  if (event.ctrlKey && zoomKeys.has(event.code)) return true;
  return !fullscreen && (event.code === "Tab" || event.code === "F11");
}

// engine(): the engine that takes keys now, or null; fullscreen(): whether
// the page is in fullscreen.
export function createKeyboard(canvas, engine, fullscreen) {
  const down = new Set();

  function press(key, pressed) {
    const ci = engine();
    if (ci === null) return;
    if (pressed === down.has(key)) return;
    if (pressed) down.add(key);
    else down.delete(key);
    ci.sendKeyEvent(key, pressed);
  }

  function releaseAll() {
    if (down.size === 0) return;
    const ci = engine();
    for (const key of down) if (ci !== null) ci.sendKeyEvent(key, false);
    down.clear();
  }

  function send(event, pressed) {
    const key = engineKey(event);
    if (key === 0 || leftToBrowser(event, fullscreen())) return;
    event.preventDefault();
    press(key, pressed);
  }

  canvas.addEventListener("keydown", (event) => send(event, true));
  canvas.addEventListener("keyup", (event) => send(event, false));
  canvas.addEventListener("blur", releaseAll);
  return { press, releaseAll };
}

// The line beside the screen that says where the keys go. Its room is kept
// whatever it says: a click that takes the focus from the screen must not
// move the button it is on.
export function createKeyHint(hint, canvas, running, fullscreen) {
  const show = () => {
    const { on, locked } = fullscreen();
    let text;
    if (on) text = locked ? "Every key goes to the PC; hold Esc to leave fullscreen."
      : "Every key but Esc goes to the PC; Esc leaves fullscreen.";
    else if (running() && document.activeElement !== canvas) text = "Click the screen, or Tab to it, to type.";
    else text = "Tab moves off the screen; the PC's Tab is on the Keys row and in fullscreen.";
    if (hint.textContent !== text) hint.textContent = text;
  };
  canvas.addEventListener("blur", show);
  canvas.addEventListener("focus", show);
  return show;
}
