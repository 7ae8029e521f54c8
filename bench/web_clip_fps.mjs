// The web page's frame rate with and without clip capture, in headless Chromium at a phone's
// size: each round opens the page without "?clip", with it (the page's own encoder), and with it
// in a browser without WebCodecs (the browser's recorder on the canvas), lights a candle on its
// screen and counts the page's frames over the seconds after, with the page's main-thread time
// per frame (what decides the frame rate while other cores are free) and the processor time of
// the whole browser per frame, in all and by its processes (the GPU process draws the page in
// software here; encoding runs in the page's renderer). The ways, and the pages where several
// are given (an old and a new build), alternate within each round, in the opposite order every
// other round, so that a machine's changing load falls on all alike. Prints each run and the
// medians, with each way's frame rate as a share of the same page's without capture in the same
// round (which a changing load disturbs less than the frame rates themselves).
//   node bench/web_clip_fps.mjs [SITE_DIR[,SITE_DIR...]] [ROUNDS] [SECONDS] [WAYS]
//   (defaults: build-web/site, 3, 10, none,encoder,recorder)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openBrowser, pause } from "../tests/web/browser.mjs";
import { standingCandle, toCandle, ui } from "../tests/web/clip.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const siteDirs = (process.argv[2] || path.join(repo, "build-web/site")).split(",").map((d) => path.resolve(d));
const rounds = Number(process.argv[3] || 3), seconds = Number(process.argv[4] || 10);
const wanted = (process.argv[5] || "none,encoder,recorder").split(",");

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Processor seconds used so far by the browser and every process under it, in all and by the
// kind of process (its --type: gpu-process, renderer, utility; the browser itself has none).
function browserCpuSeconds(rootPid) {
  const parent = {}, used = {}, kind = {};
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent[pid] = f[1];
      used[pid] = (Number(f[11]) + Number(f[12])) / 100;  // utime + stime, in clock ticks of 1/100 s
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"));
      kind[pid] = type ? type[1] : "browser";
    } catch {
      // the process ended meanwhile
    }
  }
  const under = (pid) => pid === String(rootPid) || (parent[pid] && parent[pid] !== "0" && under(parent[pid]));
  const out = { all: 0 };
  for (const pid of Object.keys(used).filter(under)) {
    out.all += used[pid];
    out[kind[pid]] = (out[kind[pid]] || 0) + used[pid];
  }
  return out;
}

// One page in a browser of its own: the candle lit, then its frames counted.
async function measure(siteDir, { query, removed }) {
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
    const cpu1 = browserCpuSeconds(browser.process().pid), frames = fps * wall;
    const msFrame = (k) => ((cpu1[k] || 0) - (cpu0[k] || 0)) * 1000 / frames;
    return { fps, mainMs, cpu: (cpu1.all - cpu0.all) / wall, cpuMs: msFrame("all"), gpuMs: msFrame("gpu-process"),
             rendererMs: msFrame("renderer"), otherMs: msFrame("all") - msFrame("gpu-process") - msFrame("renderer") };
  } finally {
    await close();
  }
}

const ways = [
  { key: "none", name: "without clip capture", query: "", removed: [] },
  { key: "encoder", name: "own encoder", query: "?clip", removed: [] },
  { key: "recorder", name: "browser's recorder", query: "?clip", removed: ["VideoEncoder"] },
].filter((w) => wanted.includes(w.key));
const label = (dir) => (siteDirs.length > 1 ? dir : "");
const runs = siteDirs.flatMap((siteDir) => ways.map((way) => ({ siteDir, way, name: `${label(siteDir)} ${way.name}`.trim(),
                                                                   results: [] })));
const line = (m) => `${m.fps.toFixed(1)} fps${m.ratio === undefined ? "" : ` (${(100 * m.ratio).toFixed(0)}% of without)`}, ` +
                    `${m.mainMs.toFixed(1)} ms main thread a frame, ${m.cpu.toFixed(2)} cores, ${m.cpuMs.toFixed(0)} ms ` +
                    `processor a frame (GPU process ${m.gpuMs.toFixed(0)}, renderer ${m.rendererMs.toFixed(0)}, ` +
                    `other ${m.otherMs.toFixed(0)})`;
for (let r = 0; r < rounds; ++r) {
  for (const run of r % 2 ? [...runs].reverse() : runs) {
    run.results.push({ ...(await measure(run.siteDir, run.way)), load: os.loadavg()[0] });
    console.log(`round ${r + 1}, load ${run.results[r].load.toFixed(1)}: ${run.name}: ${line(run.results[r])}`);
  }
}
// A way's frame rate against the same page's without capture in the same round, where both ran:
// the machine's load changes less between two runs next to each other than over all the rounds.
for (const run of runs) {
  const without = runs.find((o) => o.siteDir === run.siteDir && o.way.key === "none");
  if (without && without !== run) run.results.forEach((m, r) => { m.ratio = m.fps / without.results[r].fps; });
}
const medianOf = (xs) => Object.fromEntries(Object.keys(xs[0]).map((k) => [k, median(xs.map((m) => m[k]))]));
console.log(`medians over ${rounds} rounds of ${seconds} s (load average ${os.loadavg()[0].toFixed(1)}):\n` +
            runs.map((run) => `  ${run.name}: ${line(medianOf(run.results))}`).join("\n"));
