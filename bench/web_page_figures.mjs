// The web page's figures: node bench/web_page_figures.mjs [WEB_DIR]
// - the bytes the page loads until its title screen stands, as served and as
//   each file gzipped (level 9) would be;
// - the time from the page's navigation to the title screen on its canvas in
//   headless Chromium, each run in a fresh browser context (empty cache).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { launchBrowser } from "../web/browser.mjs";
import { serve } from "../web/serve.mjs";
import { screenDifferences, titleScreen } from "../web/test/screens.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = process.argv[2] ?? path.join(here, "..", "build", "web");
const runs = 5;
const gzipTargetBytes = 600 * 1000;
const titleTargetMs = 1000;

const number = (n) => Math.round(n).toLocaleString("en-US");
const verdict = (met) => (met ? "met" : "NOT MET");

// Loads the page in a fresh context; the time of the first poll (every 10 ms,
// in the page) that finds the title screen, counted from navigation start.
async function timeToTitle(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    const found = await page.waitForFunction(
      (fn, e) => (new Function(`return (${fn})`)()(e, 1).length === 0 ? performance.now() : false),
      { timeout: 30000, polling: 10 }, screenDifferences.toString(), titleScreen);
    return await found.jsonValue();
  } finally {
    await context.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(webDir, "index.html"))) {
    console.error(`web page figures: ${webDir} has no page (make web builds it)`);
    process.exit(1);
  }
  const site = await serve(webDir);
  const chromium = await launchBrowser();
  try {
    const times = [];
    let loaded = null;
    for (let i = 0; i < runs; ++i) {
      site.requests.length = 0;
      times.push(await timeToTitle(chromium.browser, site.url));
      if (loaded === null) loaded = site.requests.filter((r) => r.status === 200).map((r) => r.path);
    }
    let raw = 0;
    let gzip = 0;
    const files = [];
    for (const asked of loaded) {
      const data = fs.readFileSync(path.join(webDir, asked === "/" ? "index.html" : asked.slice(1)));
      const packed = gzipSync(data, { level: 9 }).length;
      raw += data.length;
      gzip += packed;
      files.push(`${asked} ${number(data.length)}/${number(packed)}`);
    }
    times.sort((a, b) => a - b);
    const median = times[Math.floor(times.length / 2)];
    console.log(`Web page (${webDir}), served from 127.0.0.1 to headless Chromium:`);
    console.log(`  bytes the page loads: ${number(raw)} raw, ${number(gzip)} gzip ` +
      `(target <= ${number(gzipTargetBytes)} gzip): ${verdict(gzip <= gzipTargetBytes)}`);
    console.log(`    ${files.join(", ")} (raw/gzip)`);
    console.log(`  page load to title screen: median ${number(median)} ms of ${runs} runs ` +
      `(${number(times[0])}-${number(times[times.length - 1])} ms) ` +
      `(target <= ${number(titleTargetMs)} ms): ${verdict(median <= titleTargetMs)}`);
  } finally {
    await chromium.close();
    await site.close();
  }
}

await main();
