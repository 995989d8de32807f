// The PC keyboard for the page: KeyboardEvent.code, the key's place on the
// keyboard whatever its layout, to the engine's key numbers (the GLFW key
// codes DOSBox's web port takes). The PC's own keyboard layout applies inside DOS.
export const engineKeys = (() => {
  const keys = {
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
    Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
    Backquote: 96, IntlBackslash: 348,
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
    PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332,
    NumpadSubtract: 333, NumpadAdd: 334, NumpadEnter: 335,
    ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
    ShiftRight: 344, ControlRight: 345, AltRight: 346,
  };
  for (let d = 0; d <= 9; ++d) {
    keys["Digit" + d] = 48 + d;
    keys["Numpad" + d] = 320 + d;
  }
  for (let c = 65; c <= 90; ++c) keys["Key" + String.fromCharCode(c)] = c;
  for (let f = 1; f <= 12; ++f) keys["F" + f] = 289 + f;
  return Object.freeze(keys);
})();

// The engine's number for the event's key, or 0 for a key the PC does not have.
export function engineKey(event) {
  return Object.hasOwn(engineKeys, event.code) ? engineKeys[event.code] : 0;
}

// The key, and whether Shift goes with it, that types character on a US PC
// keyboard; null for a character it has no key for. The device keyboard of a
// phone sends characters, not keys.
const shiftedCharacters = '~!@#$%^&*()_+{}|:"<>?';
const unshiftedCharacters = "`1234567890-=[]\\;',./";
export function characterKey(character) {
  if (/^[a-z]$/.test(character)) return { key: character.toUpperCase().charCodeAt(0), shift: false };
  if (/^[A-Z]$/.test(character)) return { key: character.charCodeAt(0), shift: true };
  if (character === " ") return { key: engineKeys.Space, shift: false };
  if (character === "\n") return { key: engineKeys.Enter, shift: false };
  if (character === "\t") return { key: engineKeys.Tab, shift: false };
  if (character.length !== 1) return null;
  const shifted = shiftedCharacters.indexOf(character);
  const base = shifted >= 0 ? unshiftedCharacters[shifted] : character;
  if (unshiftedCharacters.includes(base)) return { key: base.charCodeAt(0), shift: shifted >= 0 };
  return null;
}
