// The PC screens the page must show, and a check of the canvas against one:
// cell by cell, a blank cell holds only the background colour, a cell with a
// character holds the background and some of the foreground colour.
import fs from "node:fs";

export const colours = {
  black: [0, 0, 0],
  blue: [0, 0, 0xaa],
  red: [0xaa, 0, 0],
  lightGrey: [0xaa, 0xaa, 0xaa],
  white: [0xff, 0xff, 0xff],
};

// rows: 25 strings, or null for a row not looked at; "?" marks a cell not looked at.
function screen(rows, foreground, background) {
  return { rows: rows.map((r) => (r === null ? null : r.padEnd(80, " "))), foreground, background };
}

function rowsAt(placed) {
  const rows = Array(25).fill("");
  for (const [row, column, text] of placed) rows[row] = rows[row].padEnd(column, " ") + text;
  return rows;
}

// The title screen while it waits for a key: bright white on red.
export const titleScreen = screen(rowsAt([
  [0, 10, "              ┌─────────┐"],
  [1, 10, "        ┌─────┴───┐     │               (R)"],
  [2, 10, "      ──│         │o    │──────────────────"],
  [3, 10, "        │   ┌─────┴╨──┐ │  Association of"],
  [4, 10, "        │   │         │─┘  Shareware"],
  [5, 10, "        └───│    o    │    Professionals"],
  [6, 10, "      ──────│    ║    │────────────────────"],
  [7, 10, "            └────╨────┘    MEMBER"],
  [12, 10, "This program is shareware.  Try it before you buy."],
  [13, 10, "Please register it if you enjoy it."],
  [15, 10, "Check out the previews of Vortamex III: The Ulmar Passage"],
  [16, 10, "by choosing PREVIEWS from the main menu.  Choose INSTRUCTIONS"],
  [17, 10, "for complete game documentation, hints and ordering info."],
  [19, 10, "Look for other eye-popping shareware games from Quobix Games,"],
  [20, 10, "The Player's Garden.  See what you've been missing!"],
  [24, 26, "Press any key to continue"],
]), colours.white, colours.red);

// The demo game's screen, light grey on black, with the launcher's mark (1)
// in QTV.DAT and the count of its starts in the game directory; the cursor
// blinks behind the last line.
export function demoGameScreen(starts) {
  return screen([
    "KLEP1, the demo game, is running.",
    "",
    "QTV.DAT as the game sees it:",
    "  | Quobix demo installation",
    "  |  1 ",
    "  |  252 ",
    "",
    `Started ${starts} ${starts === 1 ? "time" : "times"} in this game directory (KLEP1.CNT keeps the count).`,
    "",
    "Press any key to return to the launcher.?",
    ...Array(15).fill(""),
  ], colours.lightGrey, colours.black);
}

// The launcher's missing-file screen, light grey on black, DOS's prompt below.
export const missingFileScreen = screen([
  "",
  "   A file necessary to run the program is missing.",
  "   Please reinstall the software.",
  null,
  ...Array(21).fill(""),
], colours.lightGrey, colours.black);

// The closing screen of a text file as qtv-screen makes it (attribute 1Fh:
// bright white on blue); row 23 has DOS's prompt behind the launcher's cursor,
// and row 24 too when the launcher was started at the prompt.
export function closingScreen(textFile, promptRows = [23]) {
  const lines = fs.readFileSync(textFile, "utf8").split("\n");
  const rows = Array.from({ length: 25 }, (_, r) => (promptRows.includes(r) ? null : lines[r] ?? ""));
  return screen(rows, colours.white, colours.blue);
}

// Runs in the page: the cells of the canvas that differ from the screen, as
// text (empty when the canvas shows it), at most limit of them. Cells are 9
// by 16 pixels.
export function screenDifferences(expected, limit = 2000) {
  const canvas = document.getElementById("screen");
  if (canvas.width !== 720 || canvas.height !== 400) return [`canvas ${canvas.width}x${canvas.height}`];
  const pixels = canvas.getContext("2d").getImageData(0, 0, 720, 400).data;
  const near = (at, colour) => Math.abs(pixels[at] - colour[0]) <= 8 &&
    Math.abs(pixels[at + 1] - colour[1]) <= 8 && Math.abs(pixels[at + 2] - colour[2]) <= 8;
  const differences = [];
  expected.rows.forEach((row, r) => {
    if (row === null) return;
    Array.from(row).forEach((character, c) => {
      if (character === "?" || differences.length >= limit) return;
      let ink = 0;
      let other = 0;
      for (let y = r * 16; y < r * 16 + 16; ++y) {
        for (let x = c * 9; x < c * 9 + 9; ++x) {
          const at = (y * 720 + x) * 4;
          if (near(at, expected.foreground)) ++ink;
          else if (!near(at, expected.background)) ++other;
        }
      }
      const blank = character === " ";
      if (other > 0 || (blank && ink > 0) || (!blank && ink === 0)) {
        differences.push(`row ${r} column ${c} (${JSON.stringify(character)}): ${ink} ink, ${other} other`);
      }
    });
  });
  return differences;
}
