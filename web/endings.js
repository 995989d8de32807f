// Which of the launcher's screens a run ended on, read from the canvas: the
// closing screen (QTV.SCR's image), the missing-file screen or the
// display-refused screen; null for none of them.
import { attributeBits, failureScreens, pcColours, screenFile, textColumns, textRows } from "./launcher_facts.js";

const promptColumns = 5;  // "C:\>" and the cursor behind it may follow the message
const closingMatch = 0.9;  // of the image's cells with its background

// What the status line says of each.
export const endings = {
  closing: "the launcher's closing screen",
  "missing-file": "the missing-file screen (a file the launcher needs is missing or unreadable)",
  "display-refused": "the display-refused screen (the PC's display is not EGA or VGA)",
};

function cellPixels(context) {
  const { width, height } = context.canvas;
  const pixels = context.getImageData(0, 0, width, height).data;
  return { pixels, width, columns: textColumns, rows: textRows,
    cellWidth: Math.floor(width / textColumns), cellHeight: Math.floor(height / textRows) };
}

// The background of cell (row, column): its top left pixel, which no
// character of the text font covers.
function cellBackground({ pixels, width, cellWidth, cellHeight }, row, column) {
  const at = (row * cellHeight * width + column * cellWidth) * 4;
  return [pixels[at], pixels[at + 1], pixels[at + 2]];
}

function cellHasInk(screen, row, column) {
  const [r, g, b] = cellBackground(screen, row, column);
  const { cellWidth, cellHeight } = screen;
  for (let y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
    for (let x = column * cellWidth; x < (column + 1) * cellWidth; ++x) {
      const at = (y * screen.width + x) * 4;
      if (screen.pixels[at] !== r || screen.pixels[at + 1] !== g || screen.pixels[at + 2] !== b) return true;
    }
  }
  return false;
}

const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);

// The closing screen is QTV.SCR's image: its cells' backgrounds on the canvas.
function showsImage(screen, file) {
  const { signature, offsetAt, lengthAt, headerBytes } = screenFile;
  if (file.length < headerBytes + 2 || file[0] !== signature) return false;
  const offset = file[offsetAt] | (file[offsetAt + 1] << 8);
  const length = Math.min(file[lengthAt] | (file[lengthAt + 1] << 8), file.length - headerBytes);
  let cells = 0;
  let matching = 0;
  for (let at = offset & ~1; at + 1 < offset + length && at < screen.columns * screen.rows * 2; at += 2) {
    const cell = at / 2;
    const attribute = file[headerBytes + at - offset + 1];
    ++cells;
    // The background's base colour: bit 7 blinks.
    const background = pcColours[(attribute & attributeBits.backgroundMask) >> attributeBits.backgroundShift];
    if (near(cellBackground(screen, Math.floor(cell / screen.columns), cell % screen.columns), background)) ++matching;
  }
  return cells > 0 && matching >= cells * closingMatch;
}

function showsFailureScreen(screen, { rows }) {
  const messageRows = new Map(rows.map(([row, first, last]) => [row, [first, last]]));
  for (let row = 0; row < screen.rows; ++row) {
    const expected = messageRows.get(row);
    let first = -1;
    let last = -1;
    for (let column = expected ? 0 : promptColumns; column < screen.columns; ++column) {
      if (!cellHasInk(screen, row, column)) continue;
      if (first < 0) first = column;
      last = column;
    }
    if (expected ? first !== expected[0] || last !== expected[1] : first >= 0) return false;
  }
  return true;
}

// context: the canvas's; readFile(name) reads a file of the PC's disk.
export async function endingScreen(context, readFile) {
  const { width, height } = context.canvas;
  if (width % textColumns !== 0 || height % textRows !== 0) return null;
  const screen = cellPixels(context);
  const failure = failureScreens.find((s) => showsFailureScreen(screen, s));
  if (failure) return failure.ending;
  try {
    if (showsImage(screen, await readFile("QTV.SCR"))) return "closing";
  } catch {
    // no QTV.SCR: not the closing screen
  }
  return null;
}
