// The PC's text screen read back from the canvas as text, for a screen
// reader: each 9x16 cell's leftmost 8 columns against the glyphs of the VGA
// font (font.json, made by make web). A cell no glyph fits exactly is read
// without the cursor's lines, so that the text does not blink with it, and
// else taken for the nearest glyph.
export const textCellWidth = 9;
export const textCellHeight = 16;
const unknownCharacter = "\uFFFD";
const nearestLimit = 24;  // differing pixels beyond which a cell is not read
const cursorRows = [13, 14, 15];  // where the BIOS's cursor shapes lie

export function glyphReader(glyphs) {
  const known = new Map(Object.entries(glyphs));
  const bitmaps = [...known.keys()].map((hex) => ({
    rows: Array.from({ length: textCellHeight }, (_, i) => parseInt(hex.slice(i * 2, i * 2 + 2), 16)),
    character: known.get(hex),
  }));
  const bits = (n) => { let c = 0; for (; n; n &= n - 1) ++c; return c; };
  const nearest = new Map();
  const keyOf = (rows) => rows.map((r) => r.toString(16).padStart(2, "0")).join("");
  return (rows) => {
    const key = keyOf(rows);
    const exact = known.get(key) ?? known.get(keyOf(rows.map((r, i) => (cursorRows.includes(i) ? 0 : r))));
    if (exact !== undefined) return exact;
    if (!nearest.has(key)) {
      let best = { distance: Infinity, character: unknownCharacter };
      for (const glyph of bitmaps) {
        let distance = 0;
        for (let i = 0; i < textCellHeight && distance < best.distance; ++i) distance += bits(glyph.rows[i] ^ rows[i]);
        if (distance < best.distance) best = { distance, character: glyph.character };
      }
      nearest.set(key, best.distance <= nearestLimit ? best.character : unknownCharacter);
    }
    return nearest.get(key);
  };
}

// The screen's lines, trailing blanks dropped; an ink pixel is one that is
// not the colour of its cell's top left pixel, the background.
export function readScreen(context, width, height, read) {
  const pixels = context.getImageData(0, 0, width, height).data;
  const lines = [];
  for (let row = 0; row < Math.floor(height / textCellHeight); ++row) {
    let line = "";
    for (let column = 0; column < Math.floor(width / textCellWidth); ++column) {
      const x0 = column * textCellWidth;
      const y0 = row * textCellHeight;
      const background = (y0 * width + x0) * 4;
      const rows = [];
      for (let y = y0; y < y0 + textCellHeight; ++y) {
        let bitsOfRow = 0;
        for (let x = x0; x < x0 + 8; ++x) {
          const at = (y * width + x) * 4;
          const ink = pixels[at] !== pixels[background] || pixels[at + 1] !== pixels[background + 1] ||
            pixels[at + 2] !== pixels[background + 2];
          bitsOfRow = (bitsOfRow << 1) | (ink ? 1 : 0);
        }
        rows.push(bitsOfRow);
      }
      line += read(rows);
    }
    lines.push(line.trimEnd());
  }
  return lines;
}

const textEveryMs = 500;

// Box-drawing and block characters: lines and shading, no words.
const drawing = /[\u2500-\u259f\u25a0]/;
const drawingAll = /[\u2500-\u259f\u25a0]/g;

// What a screen reader is given of the screen's lines: the words, without the
// lines and blocks drawn among them, and no line that had nothing else.
export function spokenText(lines) {
  const spoken = [];
  for (const line of lines) {
    const words = drawing.test(line) ? line.replace(drawingAll, " ").replace(/ {2,}/g, " ").trim() : line.trim();
    if (words !== "") spoken.push(words);
  }
  return spoken.join("\n");
}

// The text region kept to what the canvas shows, once font.json has come:
// at most every textEveryMs, and only a change, since the region is announced.
export function createScreenText(region, context) {
  let readGlyph = null;
  let pending = false;
  let asked = false;
  let rows = [];

  function show() {
    const { canvas } = context;
    if (pending || readGlyph === null || canvas.width % textCellWidth || canvas.height % textCellHeight) return;
    pending = true;
    setTimeout(() => {
      pending = false;
      const { width, height } = canvas;
      rows = readScreen(context, width, height, readGlyph);
      const text = spokenText(rows);
      if (region.textContent !== text) region.textContent = text;
    }, textEveryMs);
  }

  async function load() {
    if (asked) return;
    asked = true;
    try {
      const response = await fetch(import.meta.resolve("./font.json"));
      if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
      readGlyph = glyphReader(await response.json());
      show();
    } catch (error) {
      region.textContent = `The screen cannot be read as text: font.json could not be loaded (${error.message ?? error}).`;
    }
  }

  // rows(): the screen's lines as last read, box lines and all.
  return { load, show, rows: () => rows };
}
