// Serves the built page on the loopback address and drives it in headless Chromium at a phone's
// size, with real touch events; what the end-to-end test and the browser benchmark share.
// Waits follow the page's state (its frame count, the app's running time and what its UI draws,
// read through the page's test hooks), never the clock alone, so a slow machine only takes longer.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const chromium = process.env.CHROMIUM || "/usr/lib/chromium/chromium";

// The phone: 360x780 CSS pixels at 1.5 device pixels each, so the app draws 540x1170.
export const phone = { width: 360, height: 780, deviceScaleFactor: 1.5, isMobile: true, hasTouch: true };
// The same screen at one device pixel per CSS pixel, for the browser tests whose checks do not
// depend on the pixel ratio (the phone test keeps a phone's high ratios): drawn in software it
// takes well under half the time a frame, so a slow machine runs them far sooner.
export const testPhone = { ...phone, deviceScaleFactor: 1 };

// However slow the machine, a step that takes longer than this is stuck.
const kStepTimeoutMs = 120000;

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

// One browser test's checks: each prints a line, and the run ends with its verdict and time.
export class Checks {
  constructor(name, outDir) {
    this.name = name;
    this.outDir = outDir;
    this.failures = 0;
    this.started = Date.now();
  }
  check(ok, what) {
    console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
    if (!ok) ++this.failures;
  }
  // Runs a test's steps: what they throw is a failed check, the browser is closed whatever
  // happens, and then the verdict ends the process.
  async conclude(steps, close, errors) {
    try {
      await steps();
    } catch (e) {
      this.check(false, e.message);
    } finally {
      await close();
    }
    this.finish(errors);
  }
  // Checks the page's console stayed clean, says the verdict and ends the process with it.
  finish(errors) {
    this.check(errors.length === 0, `no error in the page's console${errors.length ? ":\n  " + errors.join("\n  ") : ""}`);
    const seconds = ((Date.now() - this.started) / 1000).toFixed(1);
    console.log(`web ${this.name}: ${this.failures ? "FAILED" : "passed"} in ${seconds} s; screenshots in ${this.outDir}`);
    process.exit(this.failures ? 1 : 0);
  }
}

// Runs a test's main function; what escapes it fails the run.
export function runTest(main) {
  main().catch((e) => {
    console.error(e);
    process.exit(1);
  });
}

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs one named step of a browser test and says how long it took: a step that fails leaves the
// screen as "failed" through `shot` and names itself in the error.
export async function runStep(what, run, shot) {
  const t0 = Date.now();
  try {
    await run();
    console.log(`     (${what}: ${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    await shot("failed").catch(() => {});
    throw new Error(`${what}: ${e.message}`);
  }
}

// The page in a fresh browser profile (so its storage starts empty), with every console error,
// page error and failed request collected in `errors`.
export async function openBrowser(siteDir, viewport = phone) {
  if (!fs.existsSync(path.join(siteDir, "index.html"))) throw new Error(`no page in ${siteDir}: run scripts/web`);
  const server = await serve(siteDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "fw-web-"));
  // No sandbox: the browser loads only this page from the loopback address, and a sandbox needs
  // user namespaces that a CI container may not have.
  const args = ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
                "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--lang=de-DE", "--autoplay-policy=no-user-gesture-required",
                // The page keeps drawing however long a screenshot or a slow frame takes.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding"];
  const browser = await puppeteer.launch({ executablePath: chromium, headless: "new", args, userDataDir: profile,
                                           protocolTimeout: 300000 });
  const errors = [];
  const page = await browser.newPage();
  page.setDefaultTimeout(kStepTimeoutMs);
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("requestfailed", (r) => errors.push(`request failed: ${r.url()}`));
  await page.setViewport(viewport);
  // Headless Chromium keeps its own language whatever --lang says; the app reads navigator's.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, "language", { get: () => "de-DE" });
    Object.defineProperty(navigator, "languages", { get: () => ["de-DE", "de"] });
  });
  const cdp = await page.target().createCDPSession();
  // A region where the consent dialog is asked, whatever the machine's own language.
  await cdp.send("Emulation.setLocaleOverride", { locale: "de-DE" });
  const close = async () => {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, page, cdp, url, errors, close, app: new AppPage(page, cdp) };
}

// The app on the page: what its UI shows, waits on its state, and touches at its elements.
export class AppPage {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }

  // Opens (or reloads) the page and waits until the app runs its frames.
  async open(url) {
    await this.page.goto(url, { waitUntil: "load" });
    await this.until(() => this.page.evaluate(() => typeof Module !== "undefined" && !!Module.frameCount &&
                                                      Module.frameCount() > 2),
                     "the app to start drawing");
  }
  async reload() {
    await this.page.reload({ waitUntil: "load" });
    await this.until(() => this.page.evaluate(() => typeof Module !== "undefined" && !!Module.frameCount &&
                                                      Module.frameCount() > 2),
                     "the app to start drawing again");
  }

  frames() { return this.page.evaluate(() => Module.frameCount()); }
  seconds() { return this.page.evaluate(() => Module.appSeconds()); }

  // What the UI draws, in CSS pixels: [{path, rect: {x, y, w, h}, text}].
  async layout() {
    return this.page.evaluate(() => {
      const l = Module.uiLayout();
      const scale = l.screen[0] / window.innerWidth;
      return l.elements.map((e) => ({
        path: e.path, text: e.text, button: !!e.button,
        rect: { x: e.shown[0] / scale, y: e.shown[1] / scale, w: (e.shown[2] - e.shown[0]) / scale,
                h: (e.shown[3] - e.shown[1]) / scale },
      }));
    });
  }
  async find(path, text) {
    return (await this.layout()).find((e) => e.path === path && (text === undefined || e.text === text));
  }
  async shows(path, text) { return !!(await this.find(path, text)); }

  // Polls `condition` until it holds; fails with `what` once a generous time has passed.
  async until(condition, what, timeoutMs = kStepTimeoutMs) {
    const start = Date.now();
    for (;;) {
      const value = await condition();
      if (value) return value;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
      await pause(100);
    }
  }
  // Waits until the app has run `seconds` of its own time and at least `frames` frames; given
  // time for the slowest page (two frames a second, a fifth of the app's time).
  async wait(seconds, frames = 3) {
    const [t0, f0] = [await this.seconds(), await this.frames()];
    await this.until(async () => (await this.seconds()) >= t0 + seconds && (await this.frames()) >= f0 + frames,
                     `${seconds} s of the app's time`, kStepTimeoutMs + seconds * 5000);
  }
  // Waits until the element is drawn and has stayed in place for a few frames (a screen that
  // slides in has arrived); gives it.
  async settled(path, text) {
    let last = null, since = 0;
    return this.until(async () => {
      const e = await this.find(path, text);
      const frame = await this.frames();
      const same = e && last && ["x", "y", "w", "h"].every((k) => Math.abs(e.rect[k] - last.rect[k]) < 0.5);
      if (!same) {
        last = e;
        since = frame;
        return null;
      }
      return frame >= since + 4 ? e : null;
    }, `${path}${text ? ` "${text}"` : ""} to be drawn and still`);
  }

  sendTouch(type, points) {
    return this.cdp.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  // A short tap, held over `frames` of the app's frames (and as many after) so even a slow page
  // sees it.
  async tap(p, frames = 2) {
    await this.sendTouch("touchStart", [p]);
    const f0 = await this.frames();
    await this.until(async () => (await this.frames()) >= f0 + frames, "the tap to be seen");
    await this.sendTouch("touchEnd", []);
    await this.wait(0, frames);
  }
  async tapNode(path, text) {
    const e = await this.settled(path, text);
    await this.tap([e.rect.x + e.rect.w / 2, e.rect.y + e.rect.h / 2]);
  }
  // Moves every finger from its start to its end in steps, each step after at least one of the
  // app's frames, so the app sees the gesture over many frames however slowly the page draws.
  async gesture(froms, tos, steps = 16, stepMs = 60) {
    await this.sendTouch("touchStart", froms);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      const f0 = await this.frames();
      await pause(stepMs);
      await this.until(async () => (await this.frames()) > f0, "a frame during the gesture");
      await this.sendTouch("touchMove", froms.map((f, k) => [f[0] + (tos[k][0] - f[0]) * t, f[1] + (tos[k][1] - f[1]) * t]));
    }
    await this.sendTouch("touchEnd", []);
    await this.wait(0, 2);
  }
}
