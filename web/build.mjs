// Assembles the web page: node web/build.mjs GAME_DIR QTV_COM OUT_DIR
// OUT_DIR gets the page, the engine's files and game.jsdos, the bundle of
// the game directory with QTV.COM put in and the engine's configuration.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { dosEntry, dosUpper } from "./dos_names.mjs";
import { buildDir, modulesDir } from "./modules.mjs";
import { contentName, contentNamed } from "./names.mjs";
import { screenGlyphs } from "./font.mjs";
import { mergeSettings } from "./game_settings.mjs";
import { precompress } from "./precompress.mjs";
import { makeZip } from "./zip.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const engineDir = path.join(modulesDir, "emulators", "dist");
const glyphFile = "font.json";
const workerFile = "sw.js";
// The DOSBox backend: the API, the emulator's script and its WebAssembly.
const engineFiles = ["emulators.js", "wdosbox.js", "wdosbox.wasm"];
const gameNames = ["KLEP1.COM", "KLEP1.EXE", "KLEP1.BAT"];

// Page modules that the project's build makes (web/web.cmake), by their
// file in the build directory.
const generatedModules = { "launcher_facts.js": "web-launcher-facts.js" };

function moduleSource(module) {
  return module in generatedModules ? path.join(buildDir, generatedModules[module]) : path.join(here, module);
}

function fail(message) {
  console.error(`make web: ${message}`);
  process.exit(1);
}

// The page's modules: those index.html runs and every module they import,
// statically or when they need it (import("./x.js")). Returns the files and,
// for each module index.html runs, the modules it imports statically, at any
// depth: the page asks for those with it (modulepreload), the others later.
function pageModules() {
  const html = fs.readFileSync(path.join(here, "index.html"), "utf8");
  const entries = [...html.matchAll(/<script type="module" src="([^"]+)"/g)].map((m) => m[1]);
  const imports = new Map();  // module -> { static: [...], later: [...] }
  const visit = (module, by) => {
    if (imports.has(module)) return;
    const source = moduleSource(module);
    if (!fs.existsSync(source)) fail(by ? `web/${by} imports ${module}, which is missing` : `${source} is missing (building the project makes it)`);
    const code = fs.readFileSync(source, "utf8");
    const found = {
      static: [...code.matchAll(/^import [^;]* from "\.\/([^"]+)";$/gm)].map((m) => m[1]),
      later: [...code.matchAll(/\bimport\("\.\/([^"]+)"\)/g)].map((m) => m[1]),
    };
    imports.set(module, found);
    for (const imported of [...found.static, ...found.later]) visit(imported, module);
  };
  for (const entry of entries) visit(entry, null);
  const preloads = Object.fromEntries(entries.map((entry) => {
    const closure = new Set();
    const walk = (module) => {
      for (const imported of imports.get(module).static) {
        if (imported === entry || closure.has(imported)) continue;
        closure.add(imported);
        walk(imported);
      }
    };
    walk(entry);
    return [entry, [...closure].sort()];
  }));
  return { modules: [...imports.keys()], preloads };
}

// The files of the game directory, found as DOS finds them: without regard to case.
function gameFiles(dir) {
  let entries;
  try {
    entries = fs.readdirSync(dir, { withFileTypes: true });
  } catch (e) {
    fail(`the game directory ${dir} cannot be read: ${e.message}`);
  }
  const files = entries.filter((e) => e.isFile()).map((e) => e.name);
  const has = (name) => dosEntry(files, name) !== null;
  const missing = [];
  if (!has("QTV.DAT")) missing.push("QTV.DAT");
  if (!has("QTV.SCR")) missing.push("QTV.SCR");
  if (!gameNames.some(has)) missing.push("KLEP1 (KLEP1.COM, KLEP1.EXE or KLEP1.BAT)");
  if (missing.length > 0) {
    fail(`the game directory ${dir} has no ${missing.join(", no ")}; ` +
      "QTV.COM needs QTV.DAT, QTV.SCR and the game KLEP1 beside it");
  }
  for (const e of entries) {
    if (!e.isFile()) console.warn(`make web: ${path.join(dir, e.name)} is not a plain file; left out`);
  }
  // This build's launcher replaces any QTV.COM the directory has.
  return files.filter((f) => dosUpper(f) !== "QTV.COM").sort();
}

// Every file the page loads but the page itself, renamed by its content
// (names.mjs), so that browsers keep it for good and a new build's file is
// another file. Each group shares one name's hash: the engine finds its
// WebAssembly by its script's name. Returns { name: its new name }.
function nameByContent(outDir, groups) {
  const renamed = {};
  for (const group of groups) {
    const hash = crypto.createHash("sha256");
    for (const f of group) hash.update(fs.readFileSync(path.join(outDir, f)));
    const digest = hash.digest("hex");
    for (const f of group) {
      renamed[f] = contentName(f, digest);
      fs.renameSync(path.join(outDir, f), path.join(outDir, renamed[f]));
    }
  }
  return renamed;
}

// index.html with the new names: its links and scripts, each module it runs
// followed by those it imports (preloads), the import map by
// which the modules and import.meta.resolve find every file under its old
// name, and the sizes of the files the page loads before its first run, for
// its progress bar (the browser counts the bytes as decoded).
function writeIndex(outDir, renamed, sized, preloads) {
  const index = path.join(outDir, "index.html");
  let html = fs.readFileSync(index, "utf8");
  for (const placeholder of ['<script type="importmap">{}</script>', 'data-sizes=""']) {
    if (!html.includes(placeholder)) fail(`web/index.html has no ${placeholder}`);
  }
  for (const [entry, modules] of Object.entries(preloads)) {
    html = html.replace(new RegExp(`<script type="module" src="${entry}"[^>]*></script>\n`),
      (tag) => tag + modules.map((m) => `<link rel="modulepreload" href="${m}">\n`).join(""));
  }
  html = html.replace(/ (href|src)="([^"]+)"/g, (whole, attribute, name) =>
    (renamed[name] ? ` ${attribute}="${renamed[name]}"` : whole));
  const imports = Object.fromEntries(Object.entries(renamed).map(([from, to]) => [`./${from}`, `./${to}`]));
  html = html.replace('<script type="importmap">{}</script>',
    `<script type="importmap">${JSON.stringify({ imports })}</script>`);
  const sizes = Object.fromEntries(sized.map((f) => [f, fs.statSync(path.join(outDir, renamed[f])).size]));
  fs.writeFileSync(index, html.replace('data-sizes=""', `data-sizes='${JSON.stringify(sizes)}'`));
}

// The service worker, with the files it keeps and a version that changes with
// any of them, so that a new build replaces what browsers have kept.
function writeWorker(outDir, files) {
  const hash = crypto.createHash("sha256");
  for (const f of files) hash.update(f).update(fs.readFileSync(path.join(outDir, f)));
  const urls = files.map((f) => (f === "index.html" ? "./" : f));
  const head = `const pageVersion = "${hash.digest("hex").slice(0, 16)}";\n` +
    `const pageFiles = ${JSON.stringify(urls)};\nconst contentNamed = ${contentNamed};\n`;
  fs.writeFileSync(path.join(outDir, workerFile), head + fs.readFileSync(path.join(here, workerFile), "utf8"));
}

// The page's DOSBox configuration, with the settings of the game's own
// dosbox.conf that make its machine.
function engineSettings(gameDir, names) {
  const pageConf = fs.readFileSync(path.join(here, "dosbox.conf"), "utf8");
  const own = names.find((name) => name.toLowerCase() === "dosbox.conf");
  if (own === undefined) return Buffer.from(pageConf);
  const { conf, taken, left } = mergeSettings(pageConf, fs.readFileSync(path.join(gameDir, own), "latin1"));
  console.log(`make web: from ${path.join(gameDir, own)}: ${taken.length > 0 ? taken.join(", ") : "no settings"} taken` +
    (left.length > 0 ? `; left out: ${left.join(", ")}` : ""));
  return Buffer.from(conf, "latin1");
}

function main() {
  const [gameDir, qtvCom, outDir] = process.argv.slice(2);
  if (!outDir) fail("usage: node web/build.mjs GAME_DIR QTV_COM OUT_DIR");
  if (!fs.existsSync(path.join(engineDir, "emulators.js"))) fail(`the engine is not in ${modulesDir} (building the project installs it)`);
  if (!fs.existsSync(qtvCom)) fail(`${qtvCom} is missing (make dos builds it)`);
  const codePage = path.join(buildDir, "web-code-page.txt");
  if (!fs.existsSync(codePage)) fail(`${codePage} is missing (building the project makes it)`);
  let glyphs;
  try {
    glyphs = screenGlyphs(codePage);
  } catch (error) {
    fail(error.message);
  }
  const names = gameFiles(gameDir);
  const { modules, preloads } = pageModules();
  const page = ["index.html", ...modules];
  // The page's folder is emptied first: it must not be, nor hold, the game.
  const out = path.resolve(outDir);
  const game = path.resolve(gameDir);
  if (game === out || game.startsWith(out + path.sep)) {
    fail(`the game directory ${gameDir} lies in the page's folder ${outDir}, which the build empties`);
  }

  const entries = [
    { name: ".jsdos/dosbox.conf", data: engineSettings(gameDir, names) },
    { name: "QTV.COM", data: fs.readFileSync(qtvCom) },
    ...names.map((name) => ({ name, data: fs.readFileSync(path.join(gameDir, name)) })),
  ];

  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  for (const f of page) fs.copyFileSync(moduleSource(f), path.join(outDir, f));
  for (const f of engineFiles) fs.copyFileSync(path.join(engineDir, f), path.join(outDir, f));
  // The engine's licence travels with it; the page does not load it.
  fs.copyFileSync(path.join(engineDir, "..", "LICENSE"), path.join(outDir, "ENGINE-LICENSE.txt"));
  fs.writeFileSync(path.join(outDir, "game.jsdos"), makeZip(entries));
  fs.writeFileSync(path.join(outDir, glyphFile), JSON.stringify(glyphs));
  const renamed = nameByContent(outDir, [["wdosbox.js", "wdosbox.wasm"], ["emulators.js"], ["game.jsdos"], [glyphFile],
    ...modules.map((f) => [f])]);
  writeIndex(outDir, renamed, ["wdosbox.js", "wdosbox.wasm", "game.jsdos"], preloads);
  writeWorker(outDir, ["index.html", ...Object.values(renamed)]);
  precompress(outDir, fs.readdirSync(outDir), path.join(modulesDir, "..", "precompressed"));

  console.log(`make web: ${outDir} holds the page, with ${["QTV.COM", ...names].join(", ")} from ${gameDir}.`);
  console.log("Open it through a web server, for example:");
  console.log(`  make serve    (or: python3 -m http.server -b 127.0.0.1 -d ${outDir})`);
}

main();
