// make dist: the same bytes on every build of one commit, dated
// SOURCE_DATE_EPOCH, and each archive holding what its reader needs.
// Run with QTV_BINARY_DIR, a build tree with QTV.COM, the web demo and the
// npm packages made (make test makes them).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { inflateRawSync } from "node:zlib";

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.env.QTV_BINARY_DIR ?? path.join(source, "build"));
const version = fs.readFileSync(path.join(source, "VERSION"), "utf8").split("\n")[0];
const names = [`qtv-${version}.tar.gz`, `qtv-${version}-dos.zip`, `qtv-${version}-web.zip`];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-dist-"));
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

function dist(buildDir, out, epoch) {
  const env = { ...process.env };
  delete env.SOURCE_DATE_EPOCH;
  if (epoch !== undefined) env.SOURCE_DATE_EPOCH = String(epoch);
  execFileSync("sh", [path.join(source, "tools/dist.sh"), source, buildDir, out], { env, stdio: "pipe" });
  return Object.fromEntries(names.map((name) => [name, fs.readFileSync(path.join(out, name))]));
}

// The entries of a zip, from its central directory.
function unzip(archive) {
  const end = archive.length - 22;
  assert.equal(archive.readUInt32LE(end), 0x06054b50);
  const entries = [];
  let at = archive.readUInt32LE(end + 16);
  for (let i = 0; i < archive.readUInt16LE(end + 10); ++i) {
    const nameLength = archive.readUInt16LE(at + 28);
    const name = archive.toString("latin1", at + 46, at + 46 + nameLength);
    const local = archive.readUInt32LE(at + 42);
    const start = local + 30 + archive.readUInt16LE(local + 26) + archive.readUInt16LE(local + 28);
    const packed = archive.subarray(start, start + archive.readUInt32LE(at + 20));
    const data = archive.readUInt16LE(at + 10) === 8 ? inflateRawSync(packed) : packed;
    entries.push({ name, data, time: archive.readUInt16LE(at + 12), date: archive.readUInt16LE(at + 14) });
    at += 46 + nameLength + archive.readUInt16LE(at + 30) + archive.readUInt16LE(at + 32);
  }
  return entries;
}

// A build tree of its own: QTV.COM copied now, the demo's web page built anew.
function buildTree(name) {
  const tree = path.join(work, name);
  fs.mkdirSync(path.join(tree, "dos"), { recursive: true });
  fs.copyFileSync(path.join(build, "dos/QTV.COM"), path.join(tree, "dos/QTV.COM"));
  execFileSync(
    process.execPath,
    [path.join(source, "web/build.mjs"), path.join(build, "web-demo"), path.join(tree, "dos/QTV.COM"), path.join(tree, "web")],
    { env: { ...process.env, QTV_BINARY_DIR: build }, stdio: "pipe" },
  );
  return tree;
}

const commitTime = Number(execFileSync("git", ["-C", source, "log", "-1", "--format=%ct"], { encoding: "utf8" }));
const tree = buildTree("build-one");
const first = dist(tree, path.join(work, "one"));

test("a second build of the same commit gives the same bytes", () => {
  const second = dist(buildTree("build-two"), path.join(work, "two"), commitTime);
  for (const name of names) assert.ok(first[name].equals(second[name]), `${name} differs between two builds`);
});

test("every file is dated SOURCE_DATE_EPOCH, by default the commit's time", () => {
  const epoch = Date.UTC(2001, 8, 9, 1, 46, 40) / 1000;
  const other = dist(tree, path.join(work, "dated"), epoch);
  const dosDate = ((2001 - 1980) << 9) | (9 << 5) | 9;
  const dosTime = (1 << 11) | (46 << 5) | (40 >> 1);
  for (const name of names.slice(1))
    for (const entry of unzip(other[name])) assert.deepEqual([entry.date, entry.time], [dosDate, dosTime], entry.name);
  const listing = (tarball) =>
    execFileSync("tar", ["-tvzf", "-", "--full-time"], { input: tarball, env: { ...process.env, TZ: "UTC" }, encoding: "utf8" });
  for (const line of listing(other[names[0]]).trim().split("\n")) assert.match(line, / 2001-09-09 01:46:40 /);
  const commit = new Date(commitTime * 1000).toISOString().replace("T", " ").slice(0, 19);
  for (const line of listing(first[names[0]]).trim().split("\n")) assert.ok(line.includes(` ${commit} `), line);
});

test("the DOS zip: QTV.COM as built, README.TXT and LICENSE.TXT in CR LF", () => {
  const entries = unzip(first[names[1]]);
  assert.deepEqual(entries.map((e) => e.name), ["QTV/QTV.COM", "QTV/README.TXT", "QTV/LICENSE.TXT"]);
  assert.ok(entries[0].data.equals(fs.readFileSync(path.join(build, "dos/QTV.COM"))));
  for (const entry of entries.slice(1)) {
    const text = entry.data.toString("latin1");
    assert.doesNotMatch(text, /[^\r]\n|^\n/, `${entry.name} has a line not ended by CR LF`);
    assert.ok(text.endsWith("\r\n"), entry.name);
  }
  assert.equal(entries[2].data.toString("latin1").replaceAll("\r\n", "\n"), fs.readFileSync(path.join(source, "LICENSE"), "latin1"));
  assert.match(entries[1].data.toString("latin1"), /GNU General Public License/);
});

test("the web zip: every file of the page, and the licence", () => {
  const entries = unzip(first[names[2]]);
  const page = fs.readdirSync(path.join(tree, "web")).sort();
  assert.deepEqual(entries.map((e) => e.name).sort(), [...page, "LICENSE"].map((f) => `qtv-${version}-web/${f}`).sort());
  // The bundle and the engine under the names the build gives them by their content.
  const named = (pattern) => page.find((f) => pattern.test(f));
  for (const file of ["index.html", named(/^game-[0-9a-f]+\.jsdos$/), named(/^wdosbox-[0-9a-f]+\.wasm$/)]) {
    assert.ok(file, "a file of the page is missing");
    const entry = entries.find((e) => e.name === `qtv-${version}-web/${file}`);
    assert.ok(entry.data.equals(fs.readFileSync(path.join(tree, "web", file))), file);
  }
});

test("the source tarball: the tracked files under one folder, none of the build", () => {
  const files = execFileSync("tar", ["-tzf", "-"], { input: first[names[0]], encoding: "utf8" }).trim().split("\n");
  const tracked = execFileSync("git", ["-C", source, "ls-files"], { encoding: "utf8" }).trim().split("\n")
    .filter((f) => fs.existsSync(path.join(source, f)));
  assert.deepEqual(files, tracked.sort().map((f) => `qtv-${version}/${f}`).sort());
  for (const needed of ["VERSION", "LICENSE", "CMakeLists.txt", "Makefile", "dos/README.TXT"])
    assert.ok(files.includes(`qtv-${version}/${needed}`), needed);
});
