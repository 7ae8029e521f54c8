// What the browser tests of the page share: a static server for the built site, headless
// Chromium launched as the tests launch it, a phone-sized page driven by real touch events,
// and the way from the menu to an item's screen.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

// 360x780 CSS pixels at 1.5: the app draws 540x1170; the places below are in CSS pixels.
export const phone = { width: 360, height: 780, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
export const at = { singleItems: [180, 303], multiCandle: [180, 427], item: [180, 262], clip: [323, 36] };
// What shows that a screen is up: the menu's first button, the catalog's title, the red dot.
const seen = {
  menu: { x: 110, y: 290, w: 140, h: 25, pixel: "bright" },
  catalog: { x: 110, y: 5, w: 140, h: 25, pixel: "bright" },
  clipButton: { x: 313, y: 26, w: 20, h: 20, pixel: "red" },
  zoomButton: { x: 305, y: 720, w: 25, h: 25, pixel: "bright" },
};
const mime = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".data": "application/octet-stream" };

export function serve(dir) {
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

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

export async function launch() {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fw-web-"));
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/lib/chromium/chromium",
                                           headless: "new", args, userDataDir: profile });
  return { browser, close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

export async function openPage(browser, url, outDir, prepare) {
  const page = await browser.newPage();
  const log = [];
  page.on("console", (m) => log.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => log.push({ type: "error", text: String(e) }));
  page.on("requestfailed", (r) => log.push({ type: "error", text: `request failed: ${r.url()}` }));
  await page.setViewport(phone);
  if (prepare) await page.evaluateOnNewDocument(prepare);
  const cdp = await page.target().createCDPSession();
  const tap = async ([x, y]) => {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 }] });
    await pause(60);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  // Waits until a screen is up: the page's screenshot shows its mark.
  const waitFor = async (what, name, timeoutMs = 60000) => {
    const r = seen[what], until = Date.now() + timeoutMs;
    while (Date.now() < until) {
      const file = path.join(outDir, `${name}.png`);
      await page.screenshot({ path: file });
      const count = await page.evaluate(async (src, r, scale) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const c = document.createElement("canvas");
        c.width = img.width;
        c.height = img.height;
        const g = c.getContext("2d");
        g.drawImage(img, 0, 0);
        const d = g.getImageData(r.x * scale, r.y * scale, r.w * scale, r.h * scale).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) {
          if (r.pixel === "bright" ? Math.min(d[i], d[i + 1], d[i + 2]) > 180 : d[i] > 180 && d[i + 1] < 80 && d[i + 2] < 80) ++n;
        }
        return n;
      }, "data:image/png;base64," + fs.readFileSync(file).toString("base64"), r, phone.deviceScaleFactor);
      if (count > 20) return true;
      await pause(400);
    }
    return false;
  };
  await page.goto(url, { waitUntil: "load" });
  const opened = await waitFor("menu", "00_menu");
  return { page, cdp, log, tap, waitFor, opened };
}

// From the menu to the candle's screen, until its mark shows.
export async function toItemScreen(p, prefix, mark = "clipButton") {
  await p.tap(at.singleItems);
  if (!(await p.waitFor("catalog", `${prefix}_catalog`, 20000))) return false;
  await pause(400);
  await p.tap(at.multiCandle);
  return p.waitFor(mark, `${prefix}_item`, 20000);
}

