// Whether a web clip's sound keeps time with its pictures: opens the page at "?clip" in headless
// Chromium at a phone's size, lights a rocket (its burst: one bang and one bright flash), saves
// a clip once the page has recorded long enough and reads it with ffmpeg. Prints each track's
// span and the bang's onset in the sound against the first picture that shows the burst (the
// largest rise in brightness); a positive lag means the sound comes late. Needs ffmpeg.
// The sound's travel from the burst makes the bang come some hundred milliseconds after the
// flash in any clip; the desktop's clip of the same item at the same size shows how long:
//   node bench/web_clip_sync.mjs [SITE_DIR] [ROUNDS] [OUT_DIR]   (defaults: build-web/site, 1, build-web/sync)
//   build/app/fireworks --headless --size 540x1170 --item RocketLight --capture-fps 30 --out OUT
//   node bench/web_clip_sync.mjs --analyse OUT/video.mp4
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openBrowser, pause } from "../tests/web/browser.mjs";
import { standingCandle, toItem, ui } from "../tests/web/clip.mjs";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const rounds = Number(process.argv[3] || 1);
const outDir = path.resolve(process.argv[4] || path.join(repo, "build-web/sync"));
const item = "Light Rocket", burstAfter = 6;  // its burst comes this many seconds after it is lit

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// One clip with the burst in its middle; its file name.
async function recordBurst(round, downloads) {
  const { browser, page, url, close, app } = await openBrowser(siteDir);
  try {
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
    let finished = false;
    cdp.on("Browser.downloadProgress", (e) => { if (e.state === "completed") finished = true; });
    await app.open(url + "?clip");
    const recordingFrom = Date.now();
    await app.tapNode(ui.consentDone);
    await app.tapNode(ui.single);
    await toItem(app, item);
    await app.tap(standingCandle);
    // The fuse burns and the rocket climbs for some seconds of the app's time (which a slow page
    // spends more of the clock on); the clip keeps the last 10 s, the bang well inside them.
    await app.wait(burstAfter);
    await pause(Math.max(2000, 12000 - (Date.now() - recordingFrom)));
    await page.screenshot({ path: path.join(outDir, `round${round}_after_bang.png`) });
    await app.tapNode(ui.clip);
    const said = await app.until(async () => {
      const e = await app.find(ui.clipLine);
      return e && /^Downloading the clip: (\S+\.webm)/.exec(e.text || "");
    }, "the clip's download line", 300000);
    await app.until(() => finished, "the download");
    return path.join(downloads, said[1]);
  } finally {
    await close();
  }
}

const run = (args) => execFileSync("ffmpeg", ["-v", "error", ...args], { maxBuffer: 1 << 28 });
const probe = (file, stream) => execFileSync("ffprobe", ["-v", "error", "-select_streams", stream, "-show_entries",
                                                         "packet=pts_time,duration_time", "-of", "csv=p=0", file])
  .toString().trim().split("\n").map((l) => l.split(",").map(Number));

// Each track's first and end time, the flash's picture time and the bang's onset, in seconds.
function analyse(file) {
  const span = (packets) => ({ from: packets[0][0], to: Math.max(...packets.map(([t, d]) => t + (d || 0))) });
  const video = span(probe(file, "v:0")), audio = span(probe(file, "a:0"));
  // Mean brightness of every picture, with its time.
  const stats = run(["-i", file, "-vf", "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-an", "-f", "null", "-"])
    .toString();
  const frames = [];
  for (const m of stats.matchAll(/pts_time:([\d.]+)\s+lavfi\.signalstats\.YAVG=([\d.]+)/g)) frames.push([Number(m[1]), Number(m[2])]);
  // The sound as mono samples from the track's start; the onset is the first sample at half the peak.
  const rate = 48000, raw = run(["-i", file, "-map", "0:a:0", "-ac", "1", "-ar", String(rate), "-f", "f32le", "-"]);
  const samples = new Float32Array(raw.buffer, raw.byteOffset, raw.length / 4);
  let peak = 0;
  for (const x of samples) peak = Math.max(peak, Math.abs(x));
  const onset = audio.from + samples.findIndex((x) => Math.abs(x) >= peak / 2) / rate;
  // The burst: the largest rise in brightness from a second and a half before the bang (its sound
  // travels from the burst to the listener) to just after it.
  let flash = -1;
  for (let i = 1; i < frames.length; ++i) {
    if (frames[i][0] < onset - 1.5 || frames[i][0] > onset + 0.5) continue;
    if (flash < 0 || frames[i][1] - frames[i - 1][1] > frames[flash][1] - frames[flash - 1][1]) flash = i;
  }
  if (flash < 0) throw new Error(`${file}: no picture near the bang at ${onset.toFixed(3)} s`);
  return { video, audio, frames: frames.length, flashAt: frames[flash][0], flashRise: frames[flash][1] - frames[flash - 1][1],
           frameTime: (frames[frames.length - 1][0] - frames[0][0]) / Math.max(1, frames.length - 1),
           onset, peakDb: 20 * Math.log10(peak) };
}

const report = (a) => `pictures ${a.video.from.toFixed(3)}-${a.video.to.toFixed(3)} s (${a.frames}, a frame every ` +
  `${(a.frameTime * 1000).toFixed(0)} ms), sound ${a.audio.from.toFixed(3)}-${a.audio.to.toFixed(3)} s; burst in the ` +
  `picture at ${a.flashAt.toFixed(3)} s (brightness +${a.flashRise.toFixed(1)}), bang at ${a.onset.toFixed(3)} s (peak ` +
  `${a.peakDb.toFixed(1)} dB): sound ${((a.onset - a.flashAt) * 1000).toFixed(0)} ms after the picture, sound track ` +
  `${(((a.audio.to - a.audio.from) - (a.video.to - a.video.from)) * 1000).toFixed(0)} ms longer than the pictures`;
if (process.argv[2] === "--analyse") {
  console.log(report(analyse(process.argv[3])));
  process.exit(0);
}
fs.mkdirSync(outDir, { recursive: true });
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "fw-sync-downloads-"));
const lags = [], drifts = [];
try {
  for (let r = 1; r <= rounds; ++r) {
    const file = await recordBurst(r, downloads);
    const kept = path.join(outDir, `round${r}.webm`);
    fs.copyFileSync(file, kept);
    const a = analyse(kept);
    const lag = a.onset - a.flashAt, drift = (a.audio.to - a.audio.from) - (a.video.to - a.video.from);
    lags.push(lag);
    drifts.push(drift);
    console.log(`round ${r}: ${report(a)}; ${kept}`);
  }
} finally {
  fs.rmSync(downloads, { recursive: true, force: true });
}
console.log(`medians over ${rounds} clips: sound ${(median(lags) * 1000).toFixed(0)} ms after the picture, sound track ` +
            `${(median(drifts) * 1000).toFixed(0)} ms longer than the pictures`);
