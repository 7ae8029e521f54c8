// The web page's frame rate with and without clip capture, in headless Chromium at a phone's
// size: each round opens the page without and with "?clip", lights a candle on its screen and
// counts the page's frames over the seconds after; the rounds alternate so that a machine's
// changing load falls on both alike. Prints each round and the medians.
//   node bench/web_clip_fps.mjs [SITE_DIR] [ROUNDS] [SECONDS]   (defaults: build-web/site, 3, 10)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { at, launch, openPage, pause, serve, toItemScreen } from "../tests/web/browser_page.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const rounds = Number(process.argv[3] || 3), seconds = Number(process.argv[4] || 10);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(browser, url, shots) {
  const p = await openPage(browser, url, shots);
  if (!p.opened || !(await toItemScreen(p, "bench", "zoomButton"))) throw new Error(`${url}: the item screen did not come up`);
  await p.tap(at.item);
  await pause(2000);
  const fps = await p.page.evaluate((ms) => new Promise((resolve) => {
    let frames = 0;
    const t0 = performance.now();
    const count = (t) => {
      ++frames;
      if (t - t0 < ms) requestAnimationFrame(count);
      else resolve(frames / ((t - t0) / 1000));
    };
    requestAnimationFrame(count);
  }), seconds * 1000);
  await p.page.close();
  return fps;
}

const server = await serve(siteDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const shots = fs.mkdtempSync(path.join(os.tmpdir(), "fw-clip-bench-"));
const { browser, close } = await launch();
const off = [], on = [];
try {
  for (let r = 0; r < rounds; ++r) {
    off.push(await measure(browser, base, shots));
    on.push(await measure(browser, base + "?clip", shots));
    console.log(`round ${r + 1}: ${off[r].toFixed(1)} fps without clip capture, ${on[r].toFixed(1)} fps recording`);
  }
} finally {
  await close();
  server.close();
  fs.rmSync(shots, { recursive: true, force: true });
}
console.log(`median over ${rounds} rounds of ${seconds} s: ${median(off).toFixed(1)} fps without clip capture, ` +
            `${median(on).toFixed(1)} fps recording (load average ${os.loadavg()[0].toFixed(1)})`);
