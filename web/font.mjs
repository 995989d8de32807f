// The glyphs of the text screen for the page's reading of it: each 8x16
// bitmap with the character it shows. The engine draws DOSBox's own font,
// whose table Debian's dosbox holds in code page 437 order; the characters
// are the code page's, as the project's table has them (web/code_page.cpp).
import fs from "node:fs";

export const engineFontSource = "/usr/bin/dosbox";
const glyphBytes = 16;
const blank = "00".repeat(glyphBytes);
// The table is found by its first two glyphs: the empty one and the face.
const engineFontStart = Buffer.from(blank + "00007e81a58181bd9981817e00000000", "hex");

// Of the characters one glyph shows, the one a PC screen most likely holds.
function rank(character) {
  const code = character.codePointAt(0);
  if (code === 0x20) return 3;
  return code > 0x20 && code < 0x7f ? 2 : 1;
}

// codePageFile: the code points, one a line (web/code_page.cpp's output).
export function screenGlyphs(codePageFile) {
  if (!fs.existsSync(engineFontSource)) throw new Error(`${engineFontSource} is missing: apt-get install dosbox (make deps does)`);
  const binary = fs.readFileSync(engineFontSource);
  const at = binary.indexOf(engineFontStart);
  if (at < 0) throw new Error(`${engineFontSource} has no 8x16 font table`);
  const codePoints = fs.readFileSync(codePageFile, "utf8").trim().split("\n").map(Number);
  if (codePoints.length !== 256) throw new Error(`${codePageFile} does not hold 256 code points`);
  const glyphs = {};
  codePoints.forEach((codePoint, code) => {
    const bitmap = binary.subarray(at + code * glyphBytes, at + (code + 1) * glyphBytes).toString("hex");
    const character = String.fromCodePoint(codePoint);
    if (!(bitmap in glyphs) || rank(character) > rank(glyphs[bitmap])) glyphs[bitmap] = character;
  });
  glyphs[blank] = " ";
  return glyphs;
}
