// Drives the web page in headless Chromium at a phone's size with real touch events: answers
// the consent dialog, opens the single items, swipes a catalog page, places a rocket, lights it
// with a tap, orbits the camera with a drag and zooms with a pinch. Checks that bursts are drawn,
// that the gestures move the camera and that the page logs no error. Screenshots go to the
// output folder.
//   node tests/web/e2e.mjs [SITE_DIR] [OUT_DIR]   (defaults: build-web/site, build-web/e2e)
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const outDir = path.resolve(process.argv[3] || path.join(repo, "build-web/e2e"));
const chromium = process.env.CHROMIUM || "/usr/lib/chromium/chromium";

// The phone: 360x780 CSS pixels at 1.5 device pixels each, so the app draws 540x1170, the size
// whose layout the places below come from (divided by 1.5).
const phone = { width: 360, height: 780, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
const at = {
  consentDone: [180, 547],
  singleItems: [180, 303],
  lightRocket: [297, 305],  // first catalog page, top right
  itemZoomed: [181, 120],   // the rocket's body, after the pinch below zooms onto it
  pageSwipe: { from: [340, 320], to: [30, 320] },  // most of the width: turns at any speed
};
// The camera follows a rocket up, so its bursts fill the middle of the screen; the ground below
// the horizon shows a camera move.
const sky = { x: 0, y: 70, w: 360, h: 380 };
const ground = { x: 0, y: 300, w: 360, h: 300 };
const around = { item: { x: 120, y: 150, w: 120, h: 250 } };

const mime = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".data": "application/octet-stream", ".png": "image/png" };

function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": mime[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

class Fingers {
  constructor(cdp) { this.cdp = cdp; }
  send(type, points) {
    return this.cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async tap(p) {
    await this.send("touchStart", [p]);
    await pause(60);
    await this.send("touchEnd", []);
    await pause(300);
  }
  // Moves every finger from its start to its end in steps, one frame or so apart.
  // Slow enough that the app sees it over many frames even where the page draws only a few a second.
  async gesture(froms, tos, steps = 16, stepMs = 60) {
    await this.send("touchStart", froms);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await pause(stepMs);
      await this.send("touchMove", froms.map((f, k) => [f[0] + (tos[k][0] - f[0]) * t, f[1] + (tos[k][1] - f[1]) * t]));
    }
    await this.send("touchEnd", []);
    await pause(300);
  }
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) ++failures;
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(siteDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fw-e2e-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync", "--lang=de-DE",
                "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: "new", args, userDataDir: profile });
  const errors = [];
  const started = Date.now();
  try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
    await page.setViewport(phone);
    // Headless Chromium keeps its own language whatever --lang says; the app reads navigator's.
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, "language", { get: () => "de-DE" });
      Object.defineProperty(navigator, "languages", { get: () => ["de-DE", "de"] });
    });
    const cdp = await page.target().createCDPSession();
    // A region where the consent dialog is asked, whatever the machine's own language.
    await cdp.send("Emulation.setLocaleOverride", { locale: "de-DE" });
    const fingers = new Fingers(cdp);

    // Decodes a screenshot in the page and measures a region of it (in CSS pixels).
    const shot = async (name) => {
      const file = path.join(outDir, `${name}.png`);
      await page.screenshot({ path: file });
      return "data:image/png;base64," + fs.readFileSync(file).toString("base64");
    };
    const measure = (a, b, r) => page.evaluate(async (a, b, r, scale) => {
      const load = async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = document.createElement("canvas");
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        return g.getImageData(r.x * scale, r.y * scale, r.w * scale, r.h * scale).data;
      };
      const pa = await load(a), pb = b ? await load(b) : null;
      let bright = 0, changed = 0;
      for (let i = 0; i < pa.length; i += 4) {
        if (Math.max(pa[i], pa[i + 1], pa[i + 2]) > 180) ++bright;
        if (pb && Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]) > 24) ++changed;
      }
      return { bright, changed };
    }, a, b, r, phone.deviceScaleFactor);

    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("status").textContent === "", { timeout: 60000 });
    await pause(1500);
    console.log("page language:", await page.evaluate(() => navigator.language));
    const consent = await shot("00_consent");
    await fingers.tap(at.consentDone);
    await pause(500);
    const menu = await shot("01_menu");
    check((await measure(consent, menu, { x: 40, y: 500, w: 280, h: 80 })).changed > 500, "the consent dialog closes on a tap");
    await fingers.tap(at.singleItems);
    await pause(600);
    const page1 = await shot("02_catalog");
    check((await measure(menu, page1, { x: 0, y: 200, w: 360, h: 300 })).changed > 2000, "the catalog opens");
    await fingers.gesture([at.pageSwipe.from], [at.pageSwipe.to]);
    await pause(700);
    const page2 = await shot("03_catalog_page_2");
    check((await measure(page1, page2, { x: 0, y: 250, w: 360, h: 130 })).changed > 2000, "a swipe turns the catalog page");
    await fingers.gesture([at.pageSwipe.to], [at.pageSwipe.from]);
    await pause(700);
    await fingers.tap(at.lightRocket);
    await pause(800);
    // A pinch zooms onto the standing rocket: it grows far more than time alone changes it.
    const standing = await shot("04_item");
    const standingLater = await shot("04_item_later");
    const still = (await measure(standing, standingLater, around.item)).changed;
    await fingers.gesture([[150, 470], [210, 470]], [[40, 470], [320, 470]]);
    await pause(500);
    const placed = await shot("05_item_zoomed");
    const zoom = (await measure(standingLater, placed, around.item)).changed;
    check(zoom > 3 * still + 1500, `a pinch zooms the camera (${zoom} pixels changed, ${still} with no touch)`);
    await fingers.tap(at.itemZoomed);
    // The launch sparks come first; the bursts high up follow over the next seconds.
    const litCounts = [];
    for (let i = 0; i < 12; ++i) {
      await pause(500);
      const lit = await shot(`06_lit_${String(i).padStart(2, "0")}`);
      litCounts.push((await measure(lit, null, sky)).bright);
    }
    const before = (await measure(placed, null, sky)).bright;
    const laterBright = litCounts.slice(4).filter((n) => n > before + 400).length;
    check(laterBright >= 2, `bursts are drawn in the sky (${before} bright pixels before lighting; every half second after: ${litCounts.join(" ")})`);
    // Once the rocket has burnt out the scene stands still but for the stars.
    await pause(4000);
    // A drag orbits: it changes the ground far more than time alone does.
    const idleA = await shot("07_idle_a");
    await pause(300);
    const idleB = await shot("07_idle_b");
    const idle = (await measure(idleA, idleB, ground)).changed;
    await fingers.gesture([[80, 450]], [[280, 430]]);
    const orbited = await shot("08_orbited");
    const orbit = (await measure(idleB, orbited, ground)).changed;
    check(orbit > 3 * idle + 2000, `a drag orbits the camera (${orbit} pixels changed, ${idle} with no touch)`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  check(errors.length === 0, `no error in the page's console${errors.length ? ":\n  " + errors.join("\n  ") : ""}`);
  console.log(`web e2e: ${failures ? "FAILED" : "passed"} in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${outDir}`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
