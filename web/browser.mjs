// Debian's Chromium and Firefox ESR, headless, driven by puppeteer-core
// (Chromium over its DevTools protocol, Firefox over WebDriver BiDi), each in
// a fresh profile that is removed when the browser is closed; Firefox with
// a sound server of its own, whose output goes nowhere.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { importPackage } from "./modules.mjs";

const puppeteer = await importPackage("puppeteer-core");

export const engines = {
  chromium: { label: "Chromium", package: "chromium", paths: ["/usr/bin/chromium", "/usr/bin/chromium-browser"], variable: "CHROMIUM" },
  firefox: { label: "Firefox", package: "firefox-esr", paths: ["/usr/bin/firefox-esr", "/usr/bin/firefox"], variable: "FIREFOX" },
};

export function browserPath(engine) {
  const { label, package: name, paths, variable } = engines[engine];
  const found = [process.env[variable], ...paths].find((p) => p && fs.existsSync(p));
  if (!found) throw new Error(`${label} is missing: apt-get install ${name} (make deps does)`);
  return found;
}

// Chromium's sandbox cannot start as root.
const asRoot = () => process.getuid?.() === 0;

// Firefox sounds only through a sound server: a PulseAudio of the browser's
// own, its one output a null sink, on a socket in a fresh directory.
async function startSoundServer() {
  const program = "/usr/bin/pulseaudio";
  if (!fs.existsSync(program)) throw new Error("PulseAudio is missing: apt-get install pulseaudio (make deps does)");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-sound-"));
  const socket = path.join(dir, "socket");
  const server = spawn(program, ["-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-F", "/dev/null",
    "--load=module-null-sink sink_name=page", `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
  { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir }, stdio: "ignore" });
  const ended = new Promise((resolve) => server.on("exit", resolve));
  const stop = async () => {
    if (server.exitCode === null && server.signalCode === null) server.kill();
    await ended;
    fs.rmSync(dir, { recursive: true, force: true });
  };
  for (let waited = 0; !fs.existsSync(socket); waited += 50) {
    if (waited > 10000 || server.exitCode !== null) {
      await stop();
      throw new Error("PulseAudio did not start for the browser");
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return { address: `unix:${socket}`, stop };
}

// proxyPort: where every request that is not for 127.0.0.1 goes.
function options(engine, profile, proxyPort, sound) {
  const common = { executablePath: browserPath(engine), defaultViewport: { width: 1000, height: 600 } };
  if (engine === "firefox") {
    const prefs = {
      "browser.shell.checkDefaultBrowser": false,
      "app.update.enabled": false,
      "datareporting.policy.dataSubmissionEnabled": false,
      "toolkit.telemetry.enabled": false,
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
      "dom.serviceWorkers.enabled": true,
    };
    if (proxyPort) {
      Object.assign(prefs, { "network.proxy.type": 1, "network.proxy.http": "127.0.0.1", "network.proxy.http_port": proxyPort,
        "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": proxyPort, "network.proxy.no_proxies_on": "127.0.0.1" });
    }
    return { ...common, browser: "firefox", protocol: "webDriverBiDi", headless: true, userDataDir: profile,
      extraPrefsFirefox: prefs, env: { ...process.env, PULSE_SERVER: sound.address } };
  }
  const args = [
    "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-features=AutofillServerCommunication",
    `--user-data-dir=${profile}`,
  ];
  if (proxyPort) args.push(`--proxy-server=http://127.0.0.1:${proxyPort}`);
  if (asRoot()) args.push("--no-sandbox");
  return { ...common, headless: true, args, ignoreDefaultArgs: ["--headless=new"] };
}

export async function launchBrowser(engine = "chromium", { proxyPort } = {}) {
  const sound = engine === "firefox" ? await startSoundServer() : null;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `qtv-${engine}-`));
  let browser;
  try {
    browser = await puppeteer.launch(options(engine, profile, proxyPort, sound));
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    await sound?.stop();
    throw error;
  }
  return {
    browser,
    engine,
    label: engines[engine].label,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
      await sound?.stop();
    },
  };
}
