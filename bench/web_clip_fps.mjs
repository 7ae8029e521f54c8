// The web page's frame rate with and without clip capture, in headless Chromium at a phone's
// size: each round opens the page without "?clip", with it (the page's own encoder), and with it
// in a browser without WebCodecs (the browser's recorder on the canvas), lights a candle on its
// screen and counts the page's frames over the seconds after, with the page's main-thread time
// per frame (what decides the frame rate while other cores are free) and the processor time of
// the whole browser per second and per frame (encoding and read-backs show there). The ways
// alternate within each round so that a machine's changing load falls on all alike. Prints each
// round and the medians.
//   node bench/web_clip_fps.mjs [SITE_DIR] [ROUNDS] [SECONDS]   (defaults: build-web/site, 3, 10)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openBrowser, pause } from "../tests/web/browser.mjs";
import { standingCandle, toCandle, ui } from "../tests/web/clip.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const rounds = Number(process.argv[3] || 3), seconds = Number(process.argv[4] || 10);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Processor seconds used so far by the browser and every process under it.
function browserCpuSeconds(rootPid) {
  const parent = {}, used = {};
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent[pid] = f[1];
      used[pid] = (Number(f[11]) + Number(f[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
    } catch {
      // the process ended meanwhile
    }
  }
  const under = (pid) => pid === String(rootPid) || (parent[pid] && parent[pid] !== "0" && under(parent[pid]));
  return Object.keys(used).filter(under).reduce((sum, pid) => sum + used[pid], 0);
}

// One page in a browser of its own: the candle lit, then its frames counted.
async function measure({ query, removed }) {
  const { browser, page, url, close, app } = await openBrowser(siteDir);
  try {
    await page.evaluateOnNewDocument((names) => { for (const n of names) delete window[n]; }, removed);
    await app.open(url + query);
    await app.tapNode(ui.consentDone);
    await app.tapNode(ui.single);
    await toCandle(app);
    await app.tap(standingCandle);
    await pause(2000);
    const cdp = await page.target().createCDPSession();
    await cdp.send("Performance.enable");
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const busy0 = await busy(), cpu0 = browserCpuSeconds(browser.process().pid), t0 = Date.now();
    const fps = await page.evaluate((ms) => new Promise((resolve) => {
      let frames = 0;
      const start = performance.now();
      const count = (t) => {
        ++frames;
        if (t - start < ms) requestAnimationFrame(count);
        else resolve(frames / ((t - start) / 1000));
      };
      requestAnimationFrame(count);
    }), seconds * 1000);
    const wall = (Date.now() - t0) / 1000;
    const mainMs = ((await busy()) - busy0) * 1000 / Math.max(1, fps * wall);
    const cpu = (browserCpuSeconds(browser.process().pid) - cpu0) / wall;
    return { fps, mainMs, cpu, cpuMs: cpu * 1000 / fps };
  } finally {
    await close();
  }
}

const ways = [
  { name: "without clip capture", query: "", removed: [] },
  { name: "own encoder", query: "?clip", removed: [] },
  { name: "browser's recorder", query: "?clip", removed: ["VideoEncoder"] },
];
const line = (m) => `${m.fps.toFixed(1)} fps, ${m.mainMs.toFixed(1)} ms main thread a frame, ${m.cpu.toFixed(2)} cores, ` +
                    `${m.cpuMs.toFixed(0)} ms processor a frame`;
const runs = ways.map(() => []);
for (let r = 0; r < rounds; ++r) {
  for (const [i, way] of ways.entries()) runs[i].push(await measure(way));
  console.log(`round ${r + 1}: ` + ways.map((w, i) => `${w.name} ${line(runs[i][r])}`).join("; "));
}
const medians = (xs) => `${median(xs.map((m) => m.fps)).toFixed(1)} fps, ${median(xs.map((m) => m.mainMs)).toFixed(1)} ms ` +
                         `main thread a frame, ${median(xs.map((m) => m.cpu)).toFixed(2)} cores, ` +
                         `${median(xs.map((m) => m.cpuMs)).toFixed(0)} ms processor a frame`;
console.log(`medians over ${rounds} rounds of ${seconds} s (load average ${os.loadavg()[0].toFixed(1)}):\n` +
            ways.map((w, i) => `  ${w.name}: ${medians(runs[i])}`).join("\n"));
