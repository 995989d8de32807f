// Debian's Chromium, headless, driven by puppeteer-core, in a fresh profile
// that is removed when the browser is closed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { importPackage } from "./modules.mjs";

const puppeteer = await importPackage("puppeteer-core");

const candidates = ["/usr/bin/chromium", "/usr/bin/chromium-browser"];

export function chromiumPath() {
  const found = [process.env.CHROMIUM, ...candidates].find((p) => p && fs.existsSync(p));
  if (!found) throw new Error("Chromium is missing: apt-get install chromium (make deps does)");
  return found;
}

export async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qtv-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, ...extraArgs,
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ["--headless=new"],
      defaultViewport: { width: 1000, height: 600 },
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
