// QTV.COM under DOSBox-X, one case of the table per run:
//   node launcher_machines.js --modules DIR --dos DIR CASE
//   node launcher_machines.js --list
// Each machine case also checks facts that only that machine gives, since
// DOSBox-X runs its default machine for a name it does not know.
"use strict";

const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { loadEmulators, Machine, sleep } = require("./engine");

const enterKey = 257;  // the package's key code for Enter
const titleRed = 0xAA0000;  // the title screen's background, colour 4
const runTimeoutMs = 30000;  // a guard against a hung run, not a measure
const titleWaitMs = 1500;  // how long the title screen must stand without a key

const refusedLines = [
    "   An EGA or VGA graphics card is required to run",
    "   this program.  If you have CGA graphics, you may",
    "   obtain a CGA version of this game directly from",
    "   Quobix Games.  Call (555) 555-0142 for details.",
];
const processorMessage = "This program needs an 80386 or later processor.\r\n";

// What PROBE.COM finds on each machine: the ROM model byte, the active code
// of the display combination service (null: no such service), an EGA BIOS,
// a VESA BIOS, and a retrace bit at 3BAh as a Hercules card has it.
const machines = {
    vgaonly: { runs: true, mode: 3, facts: { model: 0xFC, combination: 0x08, ega: true, vesa: false, retrace: false } },
    svga_s3: { runs: true, mode: 3, facts: { model: 0xFC, combination: 0x08, ega: true, vesa: true, retrace: false } },
    ega: { runs: true, mode: 3, facts: { model: 0xFC, combination: null, ega: true, vesa: false, retrace: false } },
    cga: { runs: false, mode: 3, facts: { model: 0xFC, combination: null, ega: false, vesa: false, retrace: false } },
    tandy: { runs: false, mode: 3, facts: { model: 0xFF, combination: null, ega: false, vesa: false, retrace: false } },
    pcjr: { runs: false, mode: 3, facts: { model: 0xFD, combination: null, ega: false, vesa: false, retrace: false } },
    mcga: { runs: false, mode: 3, facts: { model: 0xFA, combination: 0x0C, ega: false, vesa: false, retrace: false } },
    hercules: { runs: false, mode: 7, facts: { model: 0xFC, combination: null, ega: false, vesa: false, retrace: true } },
    mda: { runs: false, mode: 7, facts: { model: 0xFC, combination: null, ega: false, vesa: false, retrace: false } },
};
const processors = ["8086", "286"];
// Keys at the title other than Enter, in the package's key codes: Ctrl+C is
// an ordinary key there, not a break, and an extended key is taken whole.
const titleKeys = { title_ctrl_c: [341, 67], title_f1: [290], title_up: [265] };

function caseNames() {
    return [...Object.keys(machines), ...processors.map((cpu) => "cpu_" + cpu), ...Object.keys(titleKeys)];
}

// --- the game directory's files ---

// QTV.DAT: three CR LF lines padded with 1Ah to a multiple of 128 bytes.
function launchState(first, flag, model) {
    const text = `${first}\r\n ${flag} \r\n ${model} \r\n`;
    return Buffer.from(text + "\x1A".repeat(128 - text.length % 128), "latin1");
}

// A full closing screen: "Closing row NN" on every row, bright white on blue.
function closingScreen() {
    const header = Buffer.from([0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F]);  // B800h, offset 0, 4,000 bytes
    const cells = Buffer.alloc(4000);
    for (let row = 0; row < 25; ++row) {
        const text = ("Closing row " + row).padEnd(80, " ");
        for (let column = 0; column < 80; ++column) {
            cells[row * 160 + column * 2] = text.charCodeAt(column);
            cells[row * 160 + column * 2 + 1] = 0x1F;
        }
    }
    return Buffer.concat([header, cells]);
}

// --- what the DOS test programs saved ---

function parseProbe(bytes) {
    if (bytes.length < 20 || bytes.toString("latin1", 0, 4) !== "PROB") return null;
    return {
        model: bytes[4],
        combination: bytes[8] === 0x1A ? bytes[9] : null,
        ega: bytes[10] !== 0x55,
        vesa: bytes.readUInt16LE(12) === 0x004F && bytes.toString("latin1", 14, 18) === "VESA",
        retrace: bytes.readUInt16LE(18) > 0,
    };
}

function parseRecording(bytes) {
    if (bytes.length < 16 + 8000 || bytes.toString("latin1", 0, 4) !== "RECD") return null;
    return {
        execFailed: bytes[4] !== 0,
        exitCode: bytes[5],
        terminationType: bytes[6],
        videoMode: bytes[7],
        cursorRow: bytes[9],
        cursorColumn: bytes[10],
        cursorStart: bytes[11],
        colourPage: bytes.subarray(16, 4016),
        monoPage: bytes.subarray(4016, 8016),
    };
}

function pageRow(page, row) {
    let text = "";
    for (let column = 0; column < 80; ++column) text += String.fromCharCode(page[row * 160 + column * 2]);
    return text.replace(/ +$/, "");
}

// KLEP1.OUT: the launch-state file as the game saw it, or null when it could not open it.
function gameDat(bytes) {
    if (bytes.length < 138 || bytes.toString("latin1", 0, 4) !== "KLEP") return undefined;
    const length = bytes.readUInt16LE(136);
    return length === 0xFFFF ? null : bytes.subarray(138, 138 + Math.min(length, 512));
}

// --- checks ---

class Checks {
    constructor() {
        this.failures = [];
    }
    expect(condition, what) {
        if (!condition) this.failures.push(what);
        return condition;
    }
    equal(actual, expected, what) {
        const same = Buffer.isBuffer(expected) ? Buffer.isBuffer(actual) && actual.equals(expected)
                                               : actual === expected;
        if (!same) {
            const show = (v) => Buffer.isBuffer(v) ? JSON.stringify(v.toString("latin1")) : JSON.stringify(v);
            this.failures.push(`${what}: got ${show(actual)}, expected ${show(expected)}`);
        }
        return same;
    }
}

function checkFacts(checks, probe, expected) {
    if (!checks.expect(probe !== null, "PROBE.COM left no record")) return;
    for (const key of Object.keys(expected)) checks.equal(probe[key], expected[key], `machine fact '${key}'`);
}

async function readIfThere(machine, name) {
    return (await machine.hasFile(name)) ? machine.readFile(name) : Buffer.alloc(0);
}

function programs(dosDir, names) {
    const files = {};
    for (const name of names) files[name] = fs.readFileSync(path.join(dosDir, name));
    return files;
}

// The machine with the launcher, its files and the test programs in C:, the
// batch probing the machine and then running QTV.COM under RECORD.COM.
function startLauncher(emulators, dosDir, name) {
    const files = programs(dosDir, ["QTV.COM", "KLEP1.COM", "RECORD.COM", "PROBE.COM"]);
    files["QTV.DAT"] = launchState("Player One", 0, 0);
    files["QTV.SCR"] = closingScreen();
    return Machine.start(emulators, { dosbox: { machine: name, memsize: 16 }, cpu: { cycles: "max" } }, files,
                         ["PROBE PROBE.OUT", "RECORD RECORD.OUT QTV.COM", "ECHO done> DONE.TXT"]);
}

// A whole run: the title screen waits, the key, the game, the closing screen.
async function wholeRun(emulators, dosDir, name, row, checks, keys = [enterKey]) {
    const machine = await startLauncher(emulators, dosDir, name);
    try {
        const titleShown = await machine.waitForColour(titleRed, 0.5, runTimeoutMs);
        checks.expect(titleShown, "the title screen (white on red) did not appear");
        await sleep(titleWaitMs);
        checks.expect(machine.colourShare(titleRed) >= 0.5, "the title screen did not stay without a key");
        checks.expect(!(await machine.hasFile("KLEP1.OUT")), "the game ran before the key");
        checks.expect(!(await machine.hasFile("DONE.TXT")), "the launcher ended before the key");
        const marked = await machine.readFile("QTV.DAT");
        checks.equal(marked.toString("latin1").split("\r\n")[1], " 1 ", "QTV.DAT's flag while the title screen waits");

        machine.pressKey(...keys);
        if (!checks.expect(await machine.waitForFile("DONE.TXT", runTimeoutMs), "the run did not end after the key")) return;

        const probe = parseProbe(await machine.readFile("PROBE.OUT"));
        checkFacts(checks, probe, row.facts);
        const model = probe ? probe.model : 0;

        const view = await readIfThere(machine, "KLEP1.OUT");
        const seen = gameDat(view);
        if (checks.expect(seen !== undefined, "the game did not run")) {
            checks.equal(seen, launchState("Player One", 1, model), "QTV.DAT as the game saw it");
            checks.equal(view[133], 0xFF, "a key left waiting for the game");
        }
        checks.equal(await machine.readFile("QTV.DAT"), launchState("Player One", 0, model), "QTV.DAT after the run");
        checks.expect(!(await machine.hasFile("QTV.$$$")), "QTV.$$$ was left behind");

        const after = parseRecording(await readIfThere(machine, "RECORD.OUT"));
        if (!checks.expect(after !== null, "RECORD.COM left no recording")) return;
        checks.equal(after.execFailed, false, "QTV.COM started");
        checks.equal(after.exitCode, 0, "exit code");
        checks.equal(after.videoMode, row.mode, "video mode at the end");
        checks.equal(Buffer.from(after.colourPage), closingScreen().subarray(7), "the colour text page");
        checks.equal(after.cursorRow, 23, "cursor row");
        checks.equal(after.cursorColumn, 1, "cursor column");
        checks.expect(after.cursorStart < 0x20, "the cursor is shown");
    } finally {
        await machine.stop();
    }
}

// A refused display: the message on the page the machine shows, nothing else.
async function refusedRun(emulators, dosDir, name, row, checks) {
    const before = launchState("Player One", 0, 0);
    const machine = await startLauncher(emulators, dosDir, name);
    try {
        // No key is sent: the screen must not wait for one.
        if (!checks.expect(await machine.waitForFile("DONE.TXT", runTimeoutMs), "the run did not end without a key")) return;
        checkFacts(checks, parseProbe(await machine.readFile("PROBE.OUT")), row.facts);

        checks.equal(await machine.readFile("QTV.DAT"), before, "QTV.DAT");
        checks.equal(await machine.readFile("QTV.SCR"), closingScreen(), "QTV.SCR");
        checks.expect(!(await machine.hasFile("KLEP1.OUT")), "the game ran");
        checks.expect(!(await machine.hasFile("QTV.$$$")), "QTV.$$$ appeared");

        const after = parseRecording(await readIfThere(machine, "RECORD.OUT"));
        if (!checks.expect(after !== null, "RECORD.COM left no recording")) return;
        checks.equal(after.exitCode, 0, "exit code");
        checks.equal(after.videoMode, row.mode, "video mode");
        const page = row.mode === 7 ? after.monoPage : after.colourPage;
        checks.equal(pageRow(page, 0), "", "row 0");
        refusedLines.forEach((line, i) => checks.equal(pageRow(page, i + 1), line, `row ${i + 1}`));
        for (let row = 5; row < 25; ++row) checks.equal(pageRow(page, row), "", `row ${row}`);
        checks.equal(after.cursorRow, 5, "cursor row");
        checks.equal(after.cursorColumn, 0, "cursor column");
    } finally {
        await machine.stop();
    }
}

// An 8086 or a 286: one line on standard output, exit code 0, nothing touched.
async function processorRun(emulators, dosDir, cpu, checks) {
    const before = launchState("Player One", 0, 0);
    const files = programs(dosDir, ["QTV.COM", "KLEP1.COM"]);
    files["QTV.DAT"] = before;
    const machine = await Machine.start(emulators, { dosbox: { machine: "vgaonly", memsize: 16 },
                                                     cpu: { cputype: cpu, core: "normal", cycles: "max" } },
                                        files, ["QTV.COM > MSG.TXT", "IF ERRORLEVEL 1 ECHO nonzero> CODE.TXT",
                                                "IF NOT ERRORLEVEL 1 ECHO zero> CODE.TXT", "ECHO done> DONE.TXT"]);
    try {
        if (!checks.expect(await machine.waitForFile("DONE.TXT", runTimeoutMs), "the run did not end without a key")) return;
        checks.equal((await machine.readFile("MSG.TXT")).toString("latin1"), processorMessage, "standard output");
        checks.equal((await machine.readFile("CODE.TXT")).toString("latin1"), "zero\r\n", "exit code");
        checks.equal(await machine.readFile("QTV.DAT"), before, "QTV.DAT");
        checks.expect(!(await machine.hasFile("QTV.SCR")), "QTV.SCR was created");
        checks.expect(!(await machine.hasFile("KLEP1.OUT")), "the game ran");
        checks.expect(machine.colourShare(titleRed) < 0.1, "the title screen was shown");
    } finally {
        await machine.stop();
    }
}

async function runCase(modulesDir, dosDir, name) {
    const emulators = loadEmulators(modulesDir);
    const checks = new Checks();
    if (name.startsWith("cpu_")) {
        await processorRun(emulators, dosDir, name.slice(4), checks);
    } else if (titleKeys[name]) {
        await wholeRun(emulators, dosDir, "vgaonly", machines.vgaonly, checks, titleKeys[name]);
    } else if (machines[name].runs) {
        await wholeRun(emulators, dosDir, name, machines[name], checks);
    } else {
        await refusedRun(emulators, dosDir, name, machines[name], checks);
    }
    for (const failure of checks.failures) console.log(`FAILED: ${failure}`);
    return checks.failures.length === 0 ? 0 : 1;
}

// The engine itself sometimes dies (a WebAssembly trap in DOS_CloseFile when
// a program with redirected output ends, about one run in ten): such a run
// says nothing about QTV.COM and is tried again in a fresh process.
const engineCrashed = 3;
const attempts = 3;

function runAttempts(args, name) {
    const started = Date.now();
    let status = engineCrashed;
    for (let attempt = 1; attempt <= attempts && status === engineCrashed; ++attempt) {
        const child = spawnSync(process.execPath, [__filename, "--attempt", ...args], { stdio: "inherit" });
        status = child.status === null ? 1 : child.status;
        if (status === engineCrashed) console.log(`${name}: DOSBox-X crashed on attempt ${attempt} of ${attempts}`);
    }
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    console.log(`${name}: ${status === 0 ? "passed" : "failed"} in ${seconds} s`);
    return status === 0 ? 0 : 1;
}

function argument(args, name) {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : null;
}

async function main() {
    const args = process.argv.slice(2);
    if (args.includes("--list")) {
        console.log(caseNames().join("\n"));
        return 0;
    }
    const modulesDir = argument(args, "--modules");
    const dosDir = argument(args, "--dos");
    const name = args[args.length - 1];
    if (!modulesDir || !dosDir || !caseNames().includes(name)) {
        console.error("usage: launcher_machines.js --modules DIR --dos DIR CASE (one of " + caseNames().join(", ") + ")");
        return 2;
    }
    if (args[0] !== "--attempt") return runAttempts(args, name);
    process.on("uncaughtException", (error) => {
        console.log(`DOSBox-X crashed: ${error.message}`);
        process.exit(engineCrashed);
    });
    return runCase(modulesDir, dosDir, name);
}

main().then((code) => process.exit(code), (error) => {
    console.error(error && error.stack ? error.stack : error);
    process.exit(1);
});
