// Frame time of the web page at a show's peak, in headless Chromium at a phone's size: answers
// the consent dialog, opens show mode and places nine items by touch (the first tile of the show
// strip, nine times; each is lit as it is placed), then records the browser's frame callbacks
// until they have burnt out. Reports the frame times (median, 95th percentile, longest) over the
// whole show and over its slowest stretch, the peak.
//   node bench/web_frame_time.mjs [SITE_DIR] [SECONDS] [SHOT.png]
// (defaults: build-web/site, 30 s of the app's time). With SHOT.png it also takes a screenshot
// 8 s into the show, whose frame then weighs on the figures: take figures from a run without.
// bench/web_frame_time.sh builds the page first and adds its download size.
import path from "node:path";
import { openBrowser, phone, repo } from "../tests/web/browser.mjs";

const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const showSeconds = Number(process.argv[3] || 30);
const shotFile = process.argv[4];
const kShotSeconds = 8;
const kItems = 9;
const kPeakSeconds = 2;  // the peak: the stretch of this much wall time with the slowest frames

const ui = {
  consentDone: "Canvas/ConsentDialog/Panel/Done",
  showMode: "Canvas/MenuPanel/MainMenu/ShowMode",
  tile: "Canvas/ShowPanel/Strip/Content/ShowButton",
};

function stats(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { frames: s.length, median: at(0.5), p95: at(0.95), max: s[s.length - 1] };
}
const line = (what, st) =>
  `${what}: ${st.frames} frames, median ${st.median.toFixed(1)} ms, p95 ${st.p95.toFixed(1)} ms, max ${st.max.toFixed(1)} ms`;

async function main() {
  const { page, url, errors, close, app } = await openBrowser(siteDir);
  try {
    await app.open(url);
    await app.tapNode(ui.consentDone);
    await app.tapNode(ui.showMode);
    const tile = await app.settled(ui.tile);
    const centre = [tile.rect.x + tile.rect.w / 2, tile.rect.y + tile.rect.h / 2];
    // The page's frames, timed by the browser's frame callback, with the app's running time.
    await page.evaluate(() => {
      window.fwFrameTimes = [];
      const record = (t) => {
        window.fwFrameTimes.push([t, Module.appSeconds()]);
        requestAnimationFrame(record);
      };
      requestAnimationFrame(record);
    });
    const placedFrom = await app.seconds();
    for (let i = 0; i < kItems; ++i) await app.tap(centre, 1);
    const lit = await app.seconds();
    if (shotFile) {
      await app.wait(kShotSeconds);
      await page.screenshot({ path: shotFile });
      await app.wait(showSeconds - kShotSeconds);
    } else {
      await app.wait(showSeconds);
    }
    const frames = await page.evaluate(() => window.fwFrameTimes);
    const show = frames.filter(([, s]) => s >= placedFrom);
    const intervals = show.slice(1).map(([t, s], i) => ({ t, s, ms: t - show[i][0] }));
    const whole = stats(intervals.map((f) => f.ms));
    // The slowest stretch: the window of kPeakSeconds of wall time with the highest mean frame time.
    let best = null;
    for (let a = 0, b = 0, sum = 0; b < intervals.length; ++b) {
      sum += intervals[b].ms;
      while (intervals[b].t - intervals[a].t > kPeakSeconds * 1000) sum -= intervals[a++].ms;
      const mean = sum / (b - a + 1);
      if (b - a >= 2 && (!best || mean > best.mean)) best = { a, b, mean };
    }
    const peak = stats(intervals.slice(best.a, best.b + 1).map((f) => f.ms));
    const fps = (await app.layout()).find((e) => e.path === "Canvas/FPS");
    const drawn = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    console.log(`web frame time: ${kItems} items in show mode at ${phone.width}x${phone.height} CSS px x ${phone.deviceScaleFactor} ` +
                `(drawn ${drawn[0]}x${drawn[1]}), placed over ${(lit - placedFrom).toFixed(1)} s of the app's time, ` +
                `recorded for ${showSeconds} s of it (${((show[show.length - 1][0] - show[0][0]) / 1000).toFixed(1)} s of wall time)`);
    console.log(line("  whole show", whole));
    console.log(line(`  peak (slowest ${kPeakSeconds} s, from ${(intervals[best.a].s - placedFrom).toFixed(1)} s of the app's time)`, peak));
    if (shotFile) console.log(`  with a screenshot at ${kShotSeconds} s (${shotFile}), which weighs on these figures`);
    if (fps) console.log(`  the app's own counter at the end: ${fps.text}`);
    if (errors.length) console.log(`  errors on the page:\n    ${errors.join("\n    ")}`);
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
