// QTV.COM's waiting title under DOSBox-X (the WebAssembly engine in Node.js):
// this process's CPU over a window while the title waits, beside the same
// engine running a program that only halts. Printed without a target: the
// engine runs its loop whatever the DOS program does.
"use strict";

const fs = require("fs");
const path = require("path");
const { loadEmulators, Machine, sleep } = require("../tests/dosbox_x/engine.js");

const windowMs = 5000;
const startMs = 60000;
const titleRed = 0xAA0000;
const haltProgram = Uint8Array.from([0xFB, 0xF4, 0xEB, 0xFC]);  // sti; hlt; jmp back to the hlt
const settings = { dosbox: { machine: "svga_s3", memsize: 16 }, cpu: { cycles: "max" } };

async function cores(emulators, files, batch, ready) {
    const machine = await Machine.start(emulators, settings, files, batch);
    try {
        if (!(await ready(machine))) return null;
        const before = process.cpuUsage();
        const from = process.hrtime.bigint();
        await sleep(windowMs);
        const used = process.cpuUsage(before);
        const wallUs = Number(process.hrtime.bigint() - from) / 1000;
        return (used.user + used.system) / wallUs;
    } finally {
        await machine.stop();
    }
}

async function main() {
    const args = process.argv.slice(2);
    const modules = args[args.indexOf("--modules") + 1];
    const dosDir = args[args.indexOf("--dos") + 1];
    const qtv = path.join(dosDir, "QTV.COM");
    if (!fs.existsSync(qtv)) {
        console.log(`QTV.COM under DOSBox-X: skipped, ${qtv} has not been built (make dos)`);
        return;
    }
    const emulators = loadEmulators(modules);
    const floor = await cores(emulators, { "HALT.COM": haltProgram }, ["HALT.COM"], async () => {
        await sleep(2000);
        return true;
    });
    const title = await cores(emulators, { "QTV.COM": fs.readFileSync(qtv), "QTV.DAT": Buffer.from("ABC\r\n 0 \r\n 252 \r\n") },
                              ["QTV.COM"], (machine) => machine.waitForColour(titleRed, 0.5, startMs));
    const line = (name, value) => console.log(`${(name + ":").padEnd(58)} ${value.padEnd(22)} (no target)`);
    console.log(`== QTV.COM's waiting title under DOSBox-X in Node.js: cores over ${windowMs / 1000} s ==`);
    line("DOSBox-X halting alone (the floor)", floor === null ? "not measured" : `${floor.toFixed(2)} core`);
    line("DOSBox-X while the title waits", title === null ? "the title never came" : `${title.toFixed(2)} core`);
    process.exit(0);  // the engine's timers would keep the process alive
}

main().catch((error) => {
    console.log(`QTV.COM under DOSBox-X: failed, ${error.message}`);
    process.exit(1);
});
