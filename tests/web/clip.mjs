// Drives the page's clip capture in headless Chromium at a phone's size with real touch events:
// opens the page at "?clip", lights a candle, taps the capture button more than ten seconds
// later and checks the file the browser downloads: a WebM with a picture track and a sound
// track, at least ten seconds long by its blocks' times and by the length it states, with sound
// that is not silent. It does so with the page's own encoder, then in a browser without WebCodecs
// (the browser's recorder), and last in a browser without either: the button says so plainly and
// nothing is downloaded.
//   node tests/web/clip.mjs [SITE_DIR] [OUT_DIR]   (defaults: build-web/site, build-web/clip)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Checks, openBrowser, pause, repo, testPhone } from "./browser.mjs";

const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const outDir = path.resolve(process.argv[3] || path.join(repo, "build-web/clip"));

export const ui = {
  consentDone: "Canvas/ConsentDialog/Panel/Done",
  single: "Canvas/MenuPanel/MainMenu/Single",
  catalogName: "Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton/Name",
  catalogButton: "Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton",
  itemHint: "Canvas/GamePanel/Hint",
  clip: "Canvas/GamePanel/ClipButton",
  clipLine: "Canvas/GamePanel/ClipButton/Label",
};
const candle = "Multi Candle";  // first catalog page: it burns for half a minute, heard throughout
export const standingCandle = [180, 262];  // where the placed candle stands, in CSS pixels
const clipLine = /^Downloading the clip: (fireworks-clip-\d{3}\.webm) \((\d+) s\)$/;
const noRecorder = "This browser cannot record video, so no clip can be made";

const checks = new Checks("clip", outDir);
const check = (ok, what) => checks.check(ok, what);

// --- WebM (Matroska): only what the checks need. Element ids keep their length marker.
const ID = { ebml: 0x1a45dfa3, segment: 0x18538067, info: 0x1549a966, timecodeScale: 0x2ad7b1, duration: 0x4489,
             tracks: 0x1654ae6b, trackEntry: 0xae, trackNumber: 0xd7, trackType: 0x83, cluster: 0x1f43b675,
             timecode: 0xe7, simpleBlock: 0xa3, blockGroup: 0xa0, block: 0xa1 };
const masters = new Set([ID.segment, ID.info, ID.tracks, ID.trackEntry, ID.cluster, ID.blockGroup]);

function vint(b, p, keepMarker) {
  let len = 1;
  while (len <= 8 && !(b[p] & (0x80 >> (len - 1)))) ++len;
  if (len > 8 || p + len > b.length) throw new Error(`bad element header at byte ${p}`);
  let v = keepMarker ? b[p] : b[p] & (0xff >> len);
  let unknown = (b[p] & (0xff >> len)) === 0xff >> len;
  for (let i = 1; i < len; ++i) {
    v = v * 256 + b[p + i];
    if (b[p + i] !== 0xff) unknown = false;
  }
  return { value: v, length: len, unknown: !keepMarker && unknown };
}

const uint = (b, from, to) => b.subarray(from, to).reduce((v, x) => v * 256 + x, 0);

// Walks the file: its tracks by type, its stated length and every block's time (in seconds).
function readWebm(b) {
  const out = { tracks: {}, duration: null, blocks: { video: [], audio: [] } };
  let scale = 1e6, clusterTime = 0, track = null;
  const typeOf = {};
  const walk = (from, to, parent) => {
    let p = from;
    while (p < to) {
      const id = vint(b, p, true), size = vint(b, p + id.length, false);
      const data = p + id.length + size.length;
      // A cluster streamed with no size ends where the next top-level element starts.
      if (parent === ID.cluster && (id.value === ID.cluster || id.value === ID.tracks)) return p;
      const end = size.unknown ? to : Math.min(to, data + size.value);
      const v = id.value;
      if (v === ID.timecodeScale) scale = uint(b, data, end);
      if (v === ID.duration) out.duration = new DataView(b.buffer, b.byteOffset + data, end - data)[end - data === 4 ? "getFloat32" : "getFloat64"](0);
      if (v === ID.trackEntry) track = {};
      if (v === ID.trackNumber) track.number = uint(b, data, end);
      if (v === ID.trackType) track.type = uint(b, data, end) === 1 ? "video" : uint(b, data, end) === 2 ? "audio" : "other";
      if (v === ID.timecode && parent === ID.cluster) clusterTime = uint(b, data, end);
      if (v === ID.simpleBlock || v === ID.block) {
        const n = vint(b, data, false);
        const rel = ((b[data + n.length] << 8) | b[data + n.length + 1]) << 16 >> 16;
        const kind = typeOf[n.value];
        if (kind && out.blocks[kind]) out.blocks[kind].push((clusterTime + rel) * scale / 1e9);
      }
      let next = end;
      if (masters.has(v)) next = walk(data, end, v);
      if (v === ID.trackEntry && track.number) {
        typeOf[track.number] = track.type;
        out.tracks[track.type] = (out.tracks[track.type] || 0) + 1;
      }
      if (v === ID.cluster) clusterTime = 0;
      p = size.unknown ? next : end;
    }
    return p;
  };
  walk(0, b.length, 0);
  if (out.duration !== null) out.duration *= scale / 1e9;
  return out;
}

// From the menu to an item's screen: the tile above its name on the catalog's first page.
export async function toItem(app, item) {
  const name = await app.settled(ui.catalogName, item);
  const centre = name.rect.x + name.rect.w / 2;
  const tile = (await app.layout()).find((e) => e.path === ui.catalogButton && e.rect.x <= centre &&
                                              centre <= e.rect.x + e.rect.w && Math.abs(e.rect.y + e.rect.h - name.rect.y) < 10);
  if (!tile) throw new Error(`no catalog button above "${item}"`);
  await app.tap([tile.rect.x + tile.rect.w / 2, tile.rect.y + tile.rect.h / 2]);
  await app.settled(ui.itemHint);
}
export const toCandle = (app) => toItem(app, candle);

// The button's line once it is `wanted` (a pattern or a text).
// A page starved to a frame a second takes minutes to hand over a recorder's seconds; a timeout
// names the last line the button showed.
async function clipLineShown(app, wanted) {
  let last = "none";
  return app.until(async () => {
    const e = await app.find(ui.clipLine);
    if (!e || !e.text) return null;
    last = `"${e.text}"`;
    return typeof wanted === "string" ? (e.text === wanted ? [e.text] : null) : wanted.exec(e.text);
  }, { toString: () => `the capture button's line (last shown: ${last})` }, 300000);
}

// The ways the page records, each in a browser with some of its means taken away: how long after
// the first touch a tap keeps enough, and how much longer than the last 10 s a clip may be for a
// page drawing a picture every `pace` seconds.
const recorders = [
  // Keyframes come every second, pictures a few frames late, and the sound may lag them a little
  // more on a starved machine.
  { name: "the page's own encoder", removed: [], tapAfterMs: 14000, longest: (pace) => 12 + pace, prefix: "01" },
  // A recording starts over every 22.5 s and needs a few seconds to get its first pictures.
  { name: "the browser's recorder", removed: ["VideoEncoder"], tapAfterMs: 16500, longest: (pace) => 22.5 + pace,
    prefix: "02" },
];
const noRecorderRemoved = ["VideoEncoder", "MediaRecorder"];

// The page is opened with the globals in `removed` taken away. From then on the page notes when
// the app draws each frame (on its own clock, in ms), in window.fwDrawnAt.
async function openWithout(app, page, url, removed) {
  await page.evaluateOnNewDocument((names) => { for (const n of names) delete window[n]; }, removed);
  await app.open(url + "?clip");
  await page.evaluate(() => {
    const drawnAt = (window.fwDrawnAt = []);
    let last = Module.frameCount();
    const look = () => {
      const frame = Module.frameCount();
      if (frame !== last) drawnAt.push(performance.now());
      last = frame;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// The longest the page itself went without drawing a frame in the `seconds` before `until`
// (its clock, in ms), in seconds.
async function longestPageGap(page, until, seconds) {
  const drawnAt = await page.evaluate(() => window.fwDrawnAt);
  let gap = 0;
  for (let i = 1; i < drawnAt.length; ++i)
    if (drawnAt[i] > until - seconds * 1000 && drawnAt[i - 1] < until) gap = Math.max(gap, drawnAt[i] - drawnAt[i - 1]);
  return gap / 1000;
}

// Lights a candle, taps the capture button once the page has recorded long enough and checks the
// file it downloads.
// Only the first visit asks for consent.
async function recordClip(app, page, url, downloads, finished, c, firstVisit) {
  console.log(`-- ${c.name}`);
  await openWithout(app, page, url, c.removed);
  const recordingFrom = Date.now();  // the first tap lets the page's sound, and so its recording, start
  if (firstVisit) await app.tapNode(ui.consentDone);
  await app.tapNode(ui.single);
  await toCandle(app);
  check(await app.shows(ui.clip), "the item screen shows the capture button");
  await app.tap(standingCandle);
  await pause(Math.max(11000, c.tapAfterMs - (Date.now() - recordingFrom)));
  await page.screenshot({ path: path.join(outDir, `${c.prefix}_lit.png`) });
  const downloaded = finished.length;
  await app.tapNode(ui.clip);
  const tappedAt = await page.evaluate(() => performance.now());
  const said = await clipLineShown(app, clipLine);
  await app.until(async () => finished.length > downloaded, "the download");
  await page.screenshot({ path: path.join(outDir, `${c.prefix}_clip_saved.png`) });
  check(said, `the button says: "${said[0]}"`);
  const file = path.join(downloads, said[1]);
  check(fs.existsSync(file), `the browser downloads ${said[1]}`);
  if (!fs.existsSync(file)) return;
  const bytes = new Uint8Array(fs.readFileSync(file));
  fs.copyFileSync(file, path.join(outDir, said[1]));
  check(uint(bytes, 0, 4) === ID.ebml, "the file starts with an EBML header");
  const webm = readWebm(bytes);
  const v = webm.blocks.video, s = webm.blocks.audio;
  check(webm.tracks.video === 1 && webm.tracks.audio === 1, `one picture track and one sound track (${JSON.stringify(webm.tracks)})`);
  const span = v.length ? Math.max(...v) - Math.min(...v) : 0;
  const gap = v.slice(1).reduce((g, t, i) => Math.max(g, t - v[i]), 0);
  // Pictures keep coming: no gap much longer than the page's own pace, which on a slow
  // software-drawn machine is only a frame or two a second, nor than the longest the page itself
  // went without drawing over the time the clip holds, which a starved machine stalls for
  // seconds; a recorder may then miss a picture more.
  const pace = v.length > 1 ? span / (v.length - 1) : Infinity;
  const pageGap = await longestPageGap(page, tappedAt, span + 1);
  const allowed = Math.max(2.5, 3 * pace, pageGap + 1), longest = c.longest(pace);
  check(span >= 10 && span <= longest && gap < allowed,
        `the pictures span ${span.toFixed(2)} s (10 to ${longest.toFixed(2)} s wanted) in ${v.length} frames, at most ` +
        `${gap.toFixed(2)} s apart (${allowed.toFixed(2)} s allowed; the page drew a frame at most ` +
        `${pageGap.toFixed(2)} s apart)`);
  check(s.length && Math.max(...s) - Math.min(...s) >= 10, `the sound spans ${s.length ? (Math.max(...s) - Math.min(...s)).toFixed(2) : 0} s`);
  check(webm.duration !== null && webm.duration >= 10 && Math.abs(webm.duration - Math.max(...v, ...s)) < 0.5,
        `the file states its length: ${webm.duration === null ? "none" : webm.duration.toFixed(2) + " s"}, said ${said[2]} s`);
  // The page's own decoder turns the sound back into samples: the candle is heard.
  const peak = await page.evaluate(async (data) => {
    const raw = Uint8Array.from(atob(data), (ch) => ch.charCodeAt(0));
    const ac = new OfflineAudioContext(2, 48000, 48000);
    const sound = await ac.decodeAudioData(raw.buffer);
    let max = 0;
    for (let ch = 0; ch < sound.numberOfChannels; ++ch) for (const x of sound.getChannelData(ch)) max = Math.max(max, Math.abs(x));
    return { max, seconds: sound.duration };
  }, Buffer.from(bytes).toString("base64"));
  const db = 20 * Math.log10(Math.max(peak.max, 1e-9));
  check(db > -40, `the sound is heard: peak ${db.toFixed(1)} dB over ${peak.seconds.toFixed(2)} s`);
  console.log(`clip: ${said[1]}, ${(bytes.length / 1e6).toFixed(2)} MB, ${span.toFixed(2)} s of pictures at ` +
              `${((v.length - 1) / Math.max(span, 1e-9)).toFixed(1)} fps`);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "fw-clip-downloads-"));
  const { browser, page, url, errors, close, app } = await openBrowser(siteDir, testPhone);
  try {
    const browserCdp = await browser.target().createCDPSession();
    await browserCdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
    const finished = [];
    browserCdp.on("Browser.downloadProgress", (e) => { if (e.state === "completed") finished.push(e.guid); });

    // Each way of recording: the last seconds become a download.
    for (const [i, c] of recorders.entries()) await recordClip(app, page, url, downloads, finished, c, i === 0);

    // A browser with neither: the button says why and nothing is downloaded.
    console.log("-- no recorder");
    const before = fs.readdirSync(downloads).length;
    await openWithout(app, page, url, noRecorderRemoved);
    await app.tapNode(ui.single);
    await toCandle(app);
    check(await app.shows(ui.clip), "without a recorder the item screen still shows the capture button");
    await app.tapNode(ui.clip);
    await clipLineShown(app, noRecorder);
    await page.screenshot({ path: path.join(outDir, "03_no_recorder.png") });
    check(true, `without a recorder the button says: "${noRecorder}"`);
    await app.wait(1);
    check(fs.readdirSync(downloads).length === before, "without a recorder nothing is downloaded");
  } finally {
    await close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  checks.finish(errors);
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}
