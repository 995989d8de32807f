// Keys without a keyboard: a tap on the screen is Enter, a row of PC keys
// (Ctrl and Alt held for the next key), and the device's own keyboard through
// a focused input, each character typed with its PC key.
import { characterKey, engineKey, engineKeys } from "./keys.js";

const tapKey = "Enter";
const keyTapMs = 60;  // between a key's press and release: the PC sees a keystroke

// press(engineKey, pressed) sends one key event to the PC.
export function setUpTouch(press, screen) {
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

  // A tap (a finger, not a mouse) on the screen is the tap key.
  screen.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch") return;
    event.preventDefault();
    stroke(engineKeys[tapKey]);
  });

  // The device keyboard: characters from input events, the keys that type
  // none (Enter, Backspace, a physical keyboard's arrows) from keydown.
  input.addEventListener("keydown", (event) => {
    const key = engineKey(event);
    if (key === 0 || event.key.length === 1) return;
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
