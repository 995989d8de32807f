// The page's build (web/build.mjs, what make web runs) on game directories:
// one without QTV.COM's companions is refused with a message naming what is
// missing and leaves an earlier page alone; a complete one, found without
// regard to case, becomes the bundle with this build's QTV.COM in it.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, gunzipSync, inflateRawSync } from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, "..", "..");
const build = process.env.QTV_BINARY_DIR ?? path.join(source, "build");
const qtvCom = path.join(build, "dos", "QTV.COM");

let dir;
before(() => { dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-web-build-")); });
after(() => fs.rmSync(dir, { recursive: true, force: true }));

function gameDir(name, files) {
  const game = path.join(dir, name);
  fs.mkdirSync(game);
  for (const [file, contents] of Object.entries(files)) fs.writeFileSync(path.join(game, file), contents);
  return game;
}

function buildPage(game, out) {
  return spawnSync("node", [path.join(source, "web", "build.mjs"), game, qtvCom, out], { encoding: "utf8" });
}

// The entries of a zip archive, by name, inflated.
function readZip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const entries = {};
  for (let i = 0; i < count; ++i) {
    assert.equal(bytes.readUInt32LE(at), 0x02014b50);
    const method = bytes.readUInt16LE(at + 10);
    const packed = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const extraLength = bytes.readUInt16LE(at + 30);
    const commentLength = bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString("latin1", at + 46, at + 46 + nameLength);
    const dataAt = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(dataAt, dataAt + packed);
    entries[name] = method === 8 ? inflateRawSync(data) : data;
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

const dat = "Quobix\r\n 0 \r\n 252 \r\n";
const refused = [
  { name: "no-dat", files: { "QTV.SCR": "s", "KLEP1.COM": "k" }, missing: ["QTV.DAT"] },
  { name: "no-scr", files: { "QTV.DAT": dat, "KLEP1.EXE": "k" }, missing: ["QTV.SCR"] },
  { name: "no-game", files: { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.TXT": "not a program" }, missing: ["KLEP1"] },
  { name: "empty", files: {}, missing: ["QTV.DAT", "QTV.SCR", "KLEP1"] },
];

test("a game directory without QTV.COM's companions is refused", async (t) => {
  for (const { name, files, missing } of refused) {
    await t.test(name, () => {
      const out = path.join(dir, `${name}-out`);
      fs.mkdirSync(out);
      fs.writeFileSync(path.join(out, "index.html"), "an earlier page");
      const run = buildPage(gameDir(name, files), out);
      assert.notEqual(run.status, 0);
      for (const file of ["QTV.DAT", "QTV.SCR", "KLEP1"]) {
        assert.equal(run.stderr.includes(`no ${file}`), missing.includes(file), `${file} in: ${run.stderr}`);
      }
      assert.equal(fs.readFileSync(path.join(out, "index.html"), "utf8"), "an earlier page");
    });
  }

  await t.test("the page's own folder as the game directory", () => {
    const game = gameDir("inside", { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.COM": "k" });
    for (const [from, out] of [[game, game], [game, path.dirname(game)]]) {
      const run = buildPage(from, out);
      assert.notEqual(run.status, 0);
      assert.match(run.stderr, /lies in the page's folder/);
      assert.deepEqual(fs.readdirSync(game).sort(), ["KLEP1.COM", "QTV.DAT", "QTV.SCR"]);
    }
  });

  await t.test("a page module that imports one that is missing", () => {
    const web = path.join(dir, "web-source");
    fs.cpSync(path.join(source, "web"), web, { recursive: true, filter: (f) => !f.includes(`${path.sep}test`) });
    fs.rmSync(path.join(web, "unzip.js"));
    const out = path.join(dir, "unnamed-out");
    fs.mkdirSync(out);
    fs.writeFileSync(path.join(out, "index.html"), "an earlier page");
    const game = gameDir("unnamed", { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.COM": "k" });
    const run = spawnSync("node", [path.join(web, "build.mjs"), game, qtvCom, out], { encoding: "utf8" });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /web\/persistence\.js imports unzip\.js, which is missing/);
    assert.equal(fs.readFileSync(path.join(out, "index.html"), "utf8"), "an earlier page");
  });

  await t.test("a game directory that is not there", () => {
    const run = buildPage(path.join(dir, "nowhere"), path.join(dir, "nowhere-out"));
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /nowhere cannot be read/);
    assert.equal(fs.existsSync(path.join(dir, "nowhere-out")), false);
  });
});

test("a complete game directory becomes the bundle, with this build's QTV.COM", () => {
  const game = gameDir("complete", {
    "qtv.dat": dat, "Qtv.Scr": "screen", "klep1.bat": "@echo game\r\n", "LEVELS.DAT": "levels",
    "QTV.COM": "an old launcher",
  });
  fs.mkdirSync(path.join(game, "SAVES"));
  const out = path.join(dir, "complete-out");
  const run = buildPage(game, out);
  assert.equal(run.status, 0, run.stderr);
  assert.match(run.stdout, /127\.0\.0\.1|make serve/);

  const bundleFile = fs.readdirSync(out).find((f) => /^game-[0-9a-f]{16}\.jsdos$/.test(f));
  const bundle = readZip(fs.readFileSync(path.join(out, bundleFile)));
  assert.deepEqual(Object.keys(bundle).sort(),
    [".jsdos/dosbox.conf", "LEVELS.DAT", "QTV.COM", "Qtv.Scr", "klep1.bat", "qtv.dat"]);
  assert.deepEqual(bundle["QTV.COM"], fs.readFileSync(qtvCom));
  assert.equal(bundle["qtv.dat"].toString("latin1"), dat);
  assert.equal(bundle["LEVELS.DAT"].toString(), "levels");
  assert.match(bundle[".jsdos/dosbox.conf"].toString(), /\[autoexec\][^[]*\nQTV\.COM/);

  const modules = ["display.js", "endings.js", "engine.js", "keyboard.js", "keys.js", "launcher_facts.js", "main.js",
    "mouse.js", "offline.js", "persistence.js", "progress.js", "run.js", "screen_text.js", "sound.js", "start.js",
    "storage.js", "tabs.js", "touch.js", "unzip.js"];
  // Every file but the page and its worker named by its content, found by the import map under its own name.
  const html = fs.readFileSync(path.join(out, "index.html"), "utf8");
  const { imports } = JSON.parse(html.match(/<script type="importmap">(.*?)<\/script>/)[1]);
  const renamed = ["font.json", "emulators.js", "wdosbox.js", "wdosbox.wasm", "game.jsdos", ...modules];
  assert.deepEqual(Object.keys(imports).sort(), renamed.map((f) => `./${f}`).sort());
  const servedName = (f) => (imports[`./${f}`] ?? f).slice(imports[`./${f}`] ? 2 : 0);
  for (const f of renamed) {
    const hash = crypto.createHash("sha256").update(fs.readFileSync(path.join(out, servedName(f)))).digest("hex");
    if (!f.startsWith("wdosbox.")) assert.equal(servedName(f), f.replace(/(\.[a-z]+)$/, `-${hash.slice(0, 16)}$1`), f);
    assert.equal(fs.existsSync(path.join(out, f)), false, `${f} under its own name too`);
  }
  // Asked for with the module that starts the first run: what it imports, and no more (main.js and
  // what it imports come once the engine is on its way).
  const preloaded = [...html.matchAll(/<link rel="modulepreload" href="([^"]+)">/g)].map((m) => m[1]);
  assert.deepEqual(preloaded, ["engine.js", "progress.js", "storage.js", "tabs.js"].map(servedName));
  assert.ok(html.indexOf(`src="${servedName("start.js")}"`) < html.indexOf(`href="${preloaded[0]}"`));
  // The engine finds its WebAssembly by its script's name.
  assert.equal(servedName("wdosbox.wasm"), servedName("wdosbox.js").replace(/\.js$/, ".wasm"));
  for (const [attribute, name] of html.matchAll(/ (?:href|src)="([^"]+)"/g)) {
    if (!name.startsWith("data:")) assert.ok(fs.existsSync(path.join(out, name)), attribute);
  }
  const served = ["index.html", ...modules, "sw.js", "font.json", "emulators.js", "wdosbox.js", "wdosbox.wasm"];
  for (const file of served.map(servedName)) {
    const data = fs.readFileSync(path.join(out, file));
    assert.ok(data.length > 0, file);
    // Each text and the engine precompressed, smaller, the same when unpacked.
    for (const [suffix, unpack] of [[".br", brotliDecompressSync], [".gz", gunzipSync]]) {
      const packed = fs.readFileSync(path.join(out, file + suffix));
      assert.ok(packed.length < data.length, `${file}${suffix}`);
      assert.deepEqual(unpack(packed), data, `${file}${suffix}`);
    }
  }

  // The service worker keeps every file the page loads, under a version of them.
  const worker = fs.readFileSync(path.join(out, "sw.js"), "utf8");
  const kept = JSON.parse(worker.match(/^const pageFiles = (.*);$/m)[1]);
  assert.deepEqual(kept.sort(), ["./", ...renamed.map(servedName)].sort());
  // The screen's glyphs, each with its character: the text font's box lines among them.
  const glyphs = Object.values(JSON.parse(fs.readFileSync(path.join(out, servedName("font.json")), "utf8")));
  for (const character of ["A", "z", "é", "─", "║", "╔", "░", "☺", " "]) assert.ok(glyphs.includes(character), character);
  assert.match(worker, /^const pageVersion = "[0-9a-f]{16}";$/m);
  // The progress bar knows the sizes of what the page loads first.
  const sizes = JSON.parse(fs.readFileSync(path.join(out, "index.html"), "utf8").match(/data-sizes='([^']*)'/)[1]);
  for (const [file, size] of Object.entries(sizes)) assert.equal(size, fs.statSync(path.join(out, servedName(file))).size, file);
  assert.deepEqual(Object.keys(sizes).sort(), ["game.jsdos", "wdosbox.js", "wdosbox.wasm"]);
  assert.match(fs.readFileSync(path.join(out, "ENGINE-LICENSE.txt"), "utf8"), /GNU GENERAL PUBLIC LICENSE/);
  assert.match(run.stderr, /SAVES is not a plain file; left out/);
});

// The bundle in a page's folder, named by its content.
const bundleIn = (out) => path.join(out, fs.readdirSync(out).find((f) => /^game-[0-9a-f]{16}\.jsdos$/.test(f)));

// The engine's configuration in a bundle, as section -> key -> value.
function bundledSettings(out) {
  const text = readZip(fs.readFileSync(bundleIn(out)))[".jsdos/dosbox.conf"].toString("latin1");
  const settings = {};
  let section = null;
  for (const line of text.split("\n")) {
    const heading = /^\[(.+)\]$/.exec(line);
    if (heading) section = heading[1];
    else if (section === "autoexec") (settings.autoexec ??= []).push(line);
    else if (line.includes("=") && !line.startsWith("#")) (settings[section] ??= {})[line.split("=")[0]] = line.slice(line.indexOf("=") + 1);
  }
  return settings;
}

test("a game's own dosbox.conf gives the engine its machine, the page keeps its start", async (t) => {
  const plain = path.join(dir, "plain-out");
  assert.equal(buildPage(gameDir("plain", { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.COM": "k" }), plain).status, 0);
  const page = bundledSettings(plain);

  const own = [
    "# the game's settings, as DOSBox writes them",
    "[SDL]", "fullscreen=true", "output=opengl",
    "[dosbox]", "machine=cga", "memsize = 32",
    "[cpu]", "Cycles=max limit 50000", "core=dynamic",
    "[sblaster]", "sbtype=sbpro2", "irq=5",
    "[gus]", "gus=true", "ultradir=C:\\ULTRASND",
    "[dos]", "ems=true", "keyboardlayout=de",
    "[render]", "scaler=hq2x",
    "[autoexec]", "mount c /home/someone/game", "c:", "GAME.EXE",
  ].join("\r\n");
  const out = path.join(dir, "own-out");
  const run = buildPage(gameDir("own", { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.COM": "k", "DOSBox.Conf": own }), out);
  assert.equal(run.status, 0, run.stderr);
  const merged = bundledSettings(out);

  await t.test("taken: speed, memory, EMS, the sound cards", () => {
    assert.equal(merged.cpu.cycles, "max limit 50000");
    assert.equal(merged.cpu.core, "dynamic");
    assert.equal(merged.dosbox.memsize, "32");
    assert.equal(merged.dos.ems, "true");
    assert.equal(merged.sblaster.sbtype, "sbpro2");
    assert.equal(merged.sblaster.irq, "5");
    assert.equal(merged.sblaster.oplmode, page.sblaster.oplmode);
    assert.deepEqual(merged.gus, { gus: "true", ultradir: "C:\\ULTRASND" });
    assert.match(run.stdout, /cpu\.cycles.*taken; left out: .*sdl\.fullscreen/);
  });

  await t.test("kept: the page's window, keyboard, display adapter and start", () => {
    assert.deepEqual(merged.sdl, page.sdl);
    assert.deepEqual(merged.render, page.render);
    assert.equal(merged.dos.keyboardlayout, page.dos.keyboardlayout);
    assert.equal(merged.dosbox.machine, page.dosbox.machine);  // the launcher needs EGA or VGA
    assert.deepEqual(merged.autoexec, page.autoexec);
    assert.ok(page.autoexec.includes("mount c . > nul") && page.autoexec.includes("QTV.COM"), page.autoexec.join("|"));
    // The game's file itself is the game's, on its drive as it was.
    assert.equal(readZip(fs.readFileSync(bundleIn(out)))["DOSBox.Conf"].toString(), own);
  });

  await t.test("a VGA machine of the game's is taken", () => {
    const svga = path.join(dir, "svga-out");
    assert.equal(buildPage(gameDir("svga", { "QTV.DAT": dat, "QTV.SCR": "s", "KLEP1.COM": "k",
      "dosbox.conf": "[dosbox]\nmachine=svga_s3\n" }), svga).status, 0);
    assert.equal(bundledSettings(svga).dosbox.machine, "svga_s3");
  });
});
