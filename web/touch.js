// Keys without a keyboard: a tap on the screen is Enter (unless the mouse
// takes taps: mouse.js), a row of PC keys (Ctrl and Alt held for the next
// key), and the device's own keyboard through a focused input, each
// character typed with its PC key; the input is in the tab order only while
// it is in use.
import { characterKey, engineKey, engineKeys } from "./keys.js";

const tapKey = "Enter";
const keyTapMs = 60;  // between a key's press and release: the PC sees a keystroke
const tapPixels = 8;  // a finger that moves further drags

// press(engineKey, pressed) sends one key event to the PC; mouseTakesTaps():
// whether a tap is now the mouse's.
export function setUpTouch(press, screen, mouseTakesTaps) {
  const row = document.getElementById("keys");
  const showButton = document.getElementById("show-keys");
  const input = document.getElementById("device-keyboard");
  const held = new Set();  // the modifiers waiting for the next key

  // One keystroke after another, so that a key typed twice is pressed twice.
  let strokes = Promise.resolve();
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  function stroke(key, shift = false) {
    const modifiers = [...held].map((m) => engineKeys[m]);
    if (shift) modifiers.push(engineKeys.ShiftLeft);
    held.clear();
    for (const b of row.querySelectorAll("[data-modifier]")) b.setAttribute("aria-pressed", "false");
    strokes = strokes.then(async () => {
      for (const m of modifiers) press(m, true);
      press(key, true);
      await pause(keyTapMs);
      press(key, false);
      for (const m of modifiers.reverse()) press(m, false);
      await pause(keyTapMs);
    });
  }

  function showRow(shown) {
    row.hidden = !shown;
    showButton.setAttribute("aria-pressed", String(shown));
  }
  showButton.addEventListener("click", () => showRow(row.hidden));
  // Shown at once where the main pointer is a finger.
  showRow(window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0);

  row.addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) return;
    if (button.dataset.key) {
      stroke(engineKeys[button.dataset.key]);
      if (document.activeElement !== input) screen.focus({ preventScroll: true });
    } else if (button.dataset.modifier) {
      const name = button.dataset.modifier;
      if (held.has(name)) held.delete(name);
      else held.add(name);
      button.setAttribute("aria-pressed", String(held.has(name)));
    } else if (button.id === "keyboard-button") {
      input.focus();  // in the tap itself, or the device shows no keyboard
    }
  });

  // A tap (a finger that does not move, not a mouse) on the screen is the tap key.
  const touches = new Map();
  screen.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch") return;
    event.preventDefault();
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY, moved: false });
  });
  screen.addEventListener("pointermove", (event) => {
    const touch = touches.get(event.pointerId);
    if (touch && Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > tapPixels) touch.moved = true;
  });
  screen.addEventListener("pointercancel", (event) => touches.delete(event.pointerId));
  screen.addEventListener("pointerup", (event) => {
    const touch = touches.get(event.pointerId);
    touches.delete(event.pointerId);
    if (touch && !touch.moved && !mouseTakesTaps()) stroke(engineKeys[tapKey]);
  });

  input.addEventListener("focus", () => { input.tabIndex = 0; });
  input.addEventListener("blur", () => { input.tabIndex = -1; });

  // The device keyboard: characters from input events, the keys that type
  // none (Enter, Backspace, a physical keyboard's arrows) from keydown.
  input.addEventListener("keydown", (event) => {
    const key = engineKey(event);
    if (key === 0 || event.key.length === 1 || event.code === "Tab") return;
    event.preventDefault();
    stroke(key);
  });
  input.addEventListener("input", (event) => {
    if (event.inputType === "deleteContentBackward") stroke(engineKeys.Backspace);
    else if (event.inputType === "insertLineBreak") stroke(engineKeys.Enter);
    for (const character of event.data ?? "") {
      const typed = characterKey(character);
      if (typed !== null) stroke(typed.key, typed.shift);
    }
    input.value = "";
  });
}
