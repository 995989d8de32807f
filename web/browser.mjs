// Debian's Chromium and Firefox ESR, headless, driven by puppeteer-core
// (Chromium over its DevTools protocol, Firefox over WebDriver BiDi), each in
// a fresh profile that is removed when the browser is closed.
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

// proxyPort: where every request that is not for 127.0.0.1 goes.
function options(engine, profile, proxyPort) {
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
      extraPrefsFirefox: prefs };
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
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `qtv-${engine}-`));
  let browser;
  try {
    browser = await puppeteer.launch(options(engine, profile, proxyPort));
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    engine,
    label: engines[engine].label,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
