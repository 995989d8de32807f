// The page's key mapping without a browser: a key's place (KeyboardEvent.code)
// to the engine's key number, and a character typed on a device keyboard to
// the PC key and Shift that type it on a US keyboard.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
// The page's module as the browser gets it, whatever package type Node would give it.
const source = fs.readFileSync(path.join(here, "..", "keys.js"), "utf8");
const { engineKey, characterKey } = await import(`data:text/javascript;base64,${Buffer.from(source).toString("base64")}`);

// The engine's numbers are GLFW's key codes.
const places = [
  ["KeyA", 65], ["KeyZ", 90], ["Digit0", 48], ["Digit9", 57], ["Space", 32],
  ["Enter", 257], ["NumpadEnter", 335], ["Tab", 258], ["Escape", 256], ["Backspace", 259],
  ["ArrowRight", 262], ["ArrowLeft", 263], ["ArrowDown", 264], ["ArrowUp", 265],
  ["F1", 290], ["F5", 294], ["F10", 299], ["F11", 300], ["F12", 301],
  ["Semicolon", 59], ["Quote", 39], ["Backquote", 96], ["BracketLeft", 91], ["Backslash", 92], ["IntlBackslash", 348],
  ["ShiftLeft", 340], ["ShiftRight", 344], ["ControlLeft", 341], ["AltLeft", 342], ["AltRight", 346],
  ["Numpad0", 320], ["Numpad9", 329], ["NumpadDecimal", 330], ["NumLock", 282], ["Insert", 260], ["Delete", 261],
  ["Home", 268], ["End", 269], ["PageUp", 266], ["PageDown", 267], ["Pause", 284],
  // Keys the PC has not: left to the browser.
  ["MetaLeft", 0], ["ContextMenu", 0], ["F13", 0], ["", 0], ["Unidentified", 0], ["constructor", 0], ["toString", 0],
];

test("a key's place is the engine's key", () => {
  for (const [code, key] of places) assert.equal(engineKey({ code }), key, code || "(no code)");
});

// What a phone's keyboard types arrives as characters: each is typed on the PC
// with its own key, Shift with it where a US keyboard needs Shift.
const characters = [
  ["a", 65, false], ["z", 90, false], ["A", 65, true], ["Q", 81, true],
  ["0", 48, false], ["7", 55, false], [" ", 32, false], ["\n", 257, false], ["\t", 258, false],
  [":", 59, true], [";", 59, false], ['"', 39, true], ["'", 39, false], ["?", 47, true], ["/", 47, false],
  ["!", 49, true], ["@", 50, true], ["#", 51, true], ["$", 52, true], ["%", 53, true], ["^", 54, true],
  ["&", 55, true], ["*", 56, true], ["(", 57, true], [")", 48, true], ["_", 45, true], ["-", 45, false],
  ["+", 61, true], ["=", 61, false], ["{", 91, true], ["[", 91, false], ["}", 93, true], ["]", 93, false],
  ["|", 92, true], ["\\", 92, false], ["<", 44, true], [",", 44, false], [">", 46, true], [".", 46, false],
  ["~", 96, true], ["`", 96, false],
];

test("a typed character is its PC key, with Shift where the PC needs it", () => {
  for (const [character, key, shift] of characters) {
    assert.deepEqual(characterKey(character), { key, shift }, JSON.stringify(character));
  }
});

test("a character no PC key types is none", () => {
  for (const character of ["é", "€", "£", "ü", "ß", "😀", "\u00a0", "\r", "", "ab"]) {
    assert.equal(characterKey(character), null, JSON.stringify(character));
  }
});
