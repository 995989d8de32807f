// What a screen reader is given of the PC's screen, without a browser: the
// words, without box-drawing and block characters, and no line of them alone.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, "..", "screen_text.js"), "utf8");
const { spokenText } = await import(`data:text/javascript;base64,${Buffer.from(source).toString("base64")}`);

const cases = [
  { name: "words beside a frame", lines: ["║ Main menu ║", "╚═══════════╝"], spoken: "Main menu" },
  { name: "a row of box lines alone", lines: ["┌──────┐", "│ Play │", "└──────┘"], spoken: "Play" },
  { name: "blocks and shades", lines: ["█▀▀▀█ ▄▄ ░░▒▒▓▓", "Score ■ 100"], spoken: "Score 100" },
  { name: "words between lines keep one space", lines: ["──┤ Level 1 ├──── Lives 3 ──"], spoken: "Level 1 Lives 3" },
  { name: "a text line as it is, blank lines left out",
    lines: ["This program is shareware.  Try it.", "", "   ", "  C:\\>"], spoken: "This program is shareware.  Try it.\nC:\\>" },
  { name: "nothing but drawing", lines: ["╔══╗", "╚══╝", ""], spoken: "" },
  { name: "other symbols are words", lines: ["☺ (R) © ±5"], spoken: "☺ (R) © ±5" },
];

test("the screen's words, for a screen reader", () => {
  for (const { name, lines, spoken } of cases) assert.equal(spokenText(lines), spoken, name);
});
