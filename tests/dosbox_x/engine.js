// DOSBox-X as WebAssembly in this process: a game directory's files and a
// batch in, keys sent, the files and the screen's frames read back.
"use strict";

const path = require("path");

const pollMs = 100;

function loadEmulators(modules) {
    const modulesDir = path.resolve(modules);  // a bare relative name would be taken for a package
    require(path.join(modulesDir, "emulators"));
    const emulators = global.emulators;  // the package registers itself there
    // Its wasm wrappers are loaded by require() with this prefix.
    emulators.pathPrefix = path.dirname(require.resolve(path.join(modulesDir, "emulators"))) + "/";
    return emulators;
}

function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
}

// A fresh array: a Buffer from the pool shares an 8 KiB ArrayBuffer with
// others, and the package sends the whole ArrayBuffer as the file.
function ownBytes(bytes) {
    return new Uint8Array(bytes);
}

// The game directory C: holds `files` (name -> bytes); `batch` runs from it
// after `settings` ({section: {key: value}}) have configured the machine.
function configuration(settings, batch) {
    let text = "";
    for (const [section, values] of Object.entries(settings)) {
        text += `[${section}]\n`;
        for (const [key, value] of Object.entries(values)) text += `${key}=${value}\n`;
    }
    return text + "[autoexec]\nmount c .\nc:\n" + batch.join("\n") + "\n";
}

class Machine {
    constructor(ci) {
        this.ci = ci;
        this.frame = null;  // the screen as RGB pixels
        ci.events().onFrame((rgb) => {
            this.frame = rgb;
        });
    }

    static async start(emulators, settings, files, batch) {
        const init = [configuration(settings, batch)];
        for (const [name, bytes] of Object.entries(files)) init.push({ path: name, contents: ownBytes(bytes) });
        return new Machine(await emulators.dosboxXNode(init));
    }

    async fileNames() {
        const tree = await this.ci.fsTree();
        return (tree.nodes || []).filter((node) => node.nodes === null).map((node) => node.name);
    }

    async hasFile(name) {
        return (await this.fileNames()).includes(name);
    }

    async readFile(name) {
        return Buffer.from(await this.ci.fsReadFile(name));
    }

    // Waits until the file exists; false when it has not come within the time.
    async waitForFile(name, timeoutMs) {
        for (const end = Date.now() + timeoutMs; Date.now() < end; await sleep(pollMs)) {
            if (await this.hasFile(name)) return true;
        }
        return false;
    }

    // The share of the frame's pixels in one colour (0xRRGGBB).
    colourShare(rgb) {
        if (!this.frame || this.frame.length === 0) return 0;
        const [r, g, b] = [rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF];
        let count = 0;
        for (let i = 0; i + 2 < this.frame.length; i += 3) {
            if (this.frame[i] === r && this.frame[i + 1] === g && this.frame[i + 2] === b) ++count;
        }
        return count / (this.frame.length / 3);
    }

    async waitForColour(rgb, share, timeoutMs) {
        for (const end = Date.now() + timeoutMs; Date.now() < end; await sleep(pollMs)) {
            if (this.colourShare(rgb) >= share) return true;
        }
        return false;
    }

    // Several codes are pressed together, then let go together.
    pressKey(...keyCodes) {
        this.ci.simulateKeyPress(...keyCodes);
    }

    async stop() {
        await this.ci.exit();
    }
}

module.exports = { loadEmulators, Machine, sleep };
