// The PC's keyboard while the screen has focus: one key event to the engine
// per change, the PC repeating held keys itself, and every key let go when
// the focus leaves.
import { engineKey } from "./keys.js";

// engine(): the engine that takes keys now, or null.
export function createKeyboard(canvas, engine) {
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
    const ci = engine();
    for (const key of down) if (ci !== null) ci.sendKeyEvent(key, false);
    down.clear();
  }

  function send(event, pressed) {
    const key = engineKey(event);
    if (key === 0) return;
    event.preventDefault();
    press(key, pressed);
  }

  canvas.addEventListener("keydown", (event) => send(event, true));
  canvas.addEventListener("keyup", (event) => send(event, false));
  canvas.addEventListener("blur", releaseAll);
  return { press, releaseAll };
}

// The hint to click the screen, while a run takes keys and the screen has
// not the focus. Its room is kept while it is not shown: a click that takes
// the focus from the screen must not move the button it is on.
export function createFocusHint(hint, canvas, running) {
  const show = () => {
    hint.style.visibility = running() && document.activeElement !== canvas ? "visible" : "hidden";
  };
  canvas.addEventListener("blur", show);
  canvas.addEventListener("focus", show);
  return show;
}
