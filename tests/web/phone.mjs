// Drives the web page in headless Chromium as a phone does what a desktop does not, with real
// touch events: a screen with a notch, rounded corners and a gesture bar (the browser's safe-area
// insets) at 19.5:9 and 21:9 and turned to landscape, where every button of every screen must
// stay clear of them; the page hidden and shown again (another app, the screen locked), where
// the app's time and sound must stop and go on without a burst; the phone taking the WebGL
// context away, where the page must say so and start again with the user folder kept and the
// user back where they were (the show's items, an unsaved battery and its name); the browser
// discarding the hidden page and loading it again, where the user is back where they were too,
// while a reload of their own starts afresh; and a phone without float colour targets, where
// the picture must still look right in 8 bits. Only the pictures a check reads are taken (and
// the screen of a step that failed) to the output folder: at 2.625 device pixels per CSS pixel
// each takes the page the time of several frames.
//   node tests/web/phone.mjs [SITE_DIR] [OUT_DIR]   (defaults: build-web/site, build-web/phone)
import fs from "node:fs";
import path from "node:path";
import { Checks, openBrowser, repo, runStep, runTest } from "./browser.mjs";

const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const outDir = path.resolve(process.argv[3] || path.join(repo, "build-web/phone"));

const ui = {
  consent: "Canvas/ConsentDialog/Panel",
  consentDone: "Canvas/ConsentDialog/Panel/Done",
  single: "Canvas/MenuPanel/MainMenu/Single",
  batteries: "Canvas/MenuPanel/MainMenu/Batteries",
  showMode: "Canvas/MenuPanel/MainMenu/ShowMode",
  catalogButton: "Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton",
  catalogName: "Canvas/MenuPanel/Catalog/Pages/Content/Page0/CatalogButton/Name",
  singleBack: "Canvas/MenuPanel/SingleMenu/Back",
  mrtBack: "Canvas/MenuPanel/MrtMenu/Back",
  itemHint: "Canvas/GamePanel/Hint",
  itemBack: "Canvas/GamePanel/Back",
  showBack: "Canvas/ShowPanel/Back",
  showTile: "Canvas/ShowPanel/Strip/Content/ShowButton",
  build: "Canvas/MenuPanel/MrtMenu/Build",
  constructorBack: "Canvas/ConstructorPanel/Create/Back",
  presets: "Canvas/ConstructorPanel/Create/Main/PresetsButton",
  presetName: "Canvas/ConstructorPanel/Create/Main/Save/NameInput",
  presetNameText: "Canvas/ConstructorPanel/Create/Main/Save/NameInput/Text",
  program2: "Canvas/ConstructorPanel/Create/Main/Save/Program2",
  copyCode: "Canvas/ConstructorPanel/Create/Main/Save/CopyCode",
  presetsClose: "Canvas/ConstructorPanel/Create/Main/Save/Close",
};
// The tab's session storage entry the page writes each time it is hidden.
const keptWhileHidden = "fireworks-kept-while-hidden";
const candle = "Multi Candle";  // first catalog page: lit by its fuse, it shoots stars for half a minute
const standingCandle = [180, 262];  // where the placed candle stands upright, in CSS pixels

// The shapes, in CSS pixels at a phone's 2.625 device pixels each, with the insets such a phone
// reports: a notch (or a camera hole) and a gesture bar upright; the notch and rounded corners
// on one long side and the bar along the bottom when turned.
const shapes = [
  { name: "19.5x9", width: 360, height: 780, insets: { top: 44, bottom: 34, left: 0, right: 0 } },
  { name: "21x9", width: 412, height: 915, insets: { top: 48, bottom: 34, left: 0, right: 0 } },
  { name: "landscape", width: 915, height: 412, insets: { top: 0, bottom: 21, left: 48, right: 48 } },
];
const scale = 2.625;

const checks = new Checks("phone", outDir);
const check = (ok, what) => checks.check(ok, what);

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const { page, cdp, url, errors, close, app } = await openBrowser(siteDir);
  const warnings = [], logged = [];
  page.on("console", (m) => {
    logged.push(m.text());
    if (m.type() === "warning") warnings.push(m.text());
  });
  await checks.conclude(async () => {
    const shot = async (name) => {
      const file = path.join(outDir, `${name}.png`);
      await page.screenshot({ path: file });
      return file;
    };
    const fileUrl = (file) => "data:image/png;base64," + fs.readFileSync(file).toString("base64");
    let floatItem = null;
    const step = (what, run) => runStep(what, run, shot);
    const setShape = async (shape) => {
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: shape.insets });
      await page.setViewport({ width: shape.width, height: shape.height, deviceScaleFactor: scale, isMobile: true,
                               hasTouch: true });
    };
    let shapeNow = 0;
    const toShape = async (i) => {
      const shape = shapes[i];
      await setShape(shape);
      await app.until(async () => (await page.evaluate(() => Module.uiLayout().screen[0])) ===
                                  Math.round(shape.width * Math.min(scale, 2)),
                      `the app to draw at ${shape.name}`);
      shapeNow = i;
    };
    // The first shape, which the taps at fixed places and the pictures compared are made at.
    const toFirstShape = async () => {
      if (shapeNow !== 0) await toShape(0);
    };
    // Every button and text drawn on screen lies inside the safe area, at every shape. `settle` is
    // an element of the screen that must be drawn and still. The shapes are gone through from the
    // one the page has, first to last or back, so no screen starts with a resize of its own.
    const clearOfTheEdges = async (screen, settle) => {
      for (const i of shapeNow === 0 ? [0, 1, 2] : [2, 1, 0]) {
        const shape = shapes[i];
        await toShape(i);
        await app.settled(settle);
        const { insets: s } = shape;
        const inside = (r) => r.x >= s.left - 0.5 && r.y >= s.top - 0.5 && r.x + r.w <= shape.width - s.right + 0.5 &&
                              r.y + r.h <= shape.height - s.bottom + 0.5;
        const onScreen = (r) => r.w > 0 && r.h > 0 && r.x < shape.width && r.y < shape.height && r.x + r.w > 0 &&
                                r.y + r.h > 0;
        const under = (await app.layout()).filter((e) => (e.button || e.text) && onScreen(e.rect) && !inside(e.rect));
        check(under.length === 0, `${screen} at ${shape.name}: every button and text clear of the notch, corners and ` +
                                  `bar${under.length ? ": " + under.map((e) => `${e.path} ${JSON.stringify(e.rect)}`).join("; ") : ""}`);
      }
    };

    // The catalog's button is the picture above the item's name.
    const openCandle = async () => {
      const name = await app.settled(ui.catalogName, candle);
      const centre = name.rect.x + name.rect.w / 2;
      const button = (await app.layout()).find((e) => e.path === ui.catalogButton && e.rect.x <= centre &&
                                                      centre <= e.rect.x + e.rect.w &&
                                                      Math.abs(e.rect.y + e.rect.h - name.rect.y) < 10);
      if (!button) throw new Error(`no catalog button above "${candle}"`);
      await app.tap([button.rect.x + button.rect.w / 2, button.rect.y + button.rect.h / 2]);
    };

    // The page hidden or seen again as a phone tells it (another app, the screen locked).
    const visibility = (state) => page.evaluate((state) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
      Object.defineProperty(document, "hidden", { configurable: true, get: () => state === "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    }, state);
    // Waits for `count` of the browser's animation frames, each a frame the app could have drawn,
    // and at least `ms`.
    const browserFrames = (count, ms) => page.evaluate((count, ms) => new Promise((resolve) => {
      const until = performance.now() + ms;
      let n = 0;
      const tick = () => (++n >= count && performance.now() >= until ? resolve() : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }), count, ms);

    // The constructor's battery as its code, which the app logs when the code is copied.
    const copiedCode = async () => {
      const from = logged.length;
      await app.tapNode(ui.copyCode);
      const line = await app.until(() => logged.slice(from).find((m) => m.startsWith("battery code: ")),
                                   "the battery's code to be logged");
      return line.slice("battery code: ".length);
    };
    const openPresets = async () => {
      await app.tapNode(ui.batteries);
      await app.tapNode(ui.build);
      await app.tapNode(ui.presets);
    };
    const leavePresets = async () => {
      await app.tapNode(ui.presetsClose);
      await app.tapNode(ui.constructorBack);
      await app.tapNode(ui.mrtBack);
    };
    let code = null;  // the unsaved battery's

    await step("the first start", async () => {
      await setShape(shapes[0]);
      await app.open(url);
      await clearOfTheEdges("consent", ui.consentDone);
      await app.tapNode(ui.consentDone);
      await app.until(async () => !(await app.layout()).some((e) => e.path.startsWith(ui.consent)), "the dialog to close");
      await clearOfTheEdges("menu", ui.single);
      await toFirstShape();
      // The drawing buffer is capped at two pixels for each CSS pixel, whatever the phone has.
      const drawn = await app.until(() => page.evaluate((w) => Module.canvas.width === w &&
                                                               [Module.canvas.width, Module.canvas.height],
                                                        shapes[0].width * 2), "the canvas to follow the shape");
      check(drawn[1] === shapes[0].height * 2,
            `the page draws ${drawn.join("x")} pixels at ${scale} device pixels per CSS pixel`);
    });

    await step("an item, the page hidden while it burns", async () => {
      await app.tapNode(ui.single);
      await clearOfTheEdges("catalog", ui.catalogName);
      await openCandle();
      await clearOfTheEdges("item", ui.itemHint);
      await toFirstShape();
      await app.wait(1);
      floatItem = await shot("item_float");
      // Lit, its fuse burns; then the page goes away for a while, as when the screen is locked.
      await app.tap(standingCandle);
      await app.wait(1);
      const audio = () => page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state).join(","));
      check((await audio()) === "running", `the page's sound runs while it is seen (${await audio()})`);
      await visibility("hidden");
      const [hiddenAt, hiddenFrames, hiddenSince] = [await app.seconds(), await app.frames(), Date.now()];
      const keptHidden = JSON.parse(await page.evaluate((key) => sessionStorage.getItem(key) || "{}", keptWhileHidden));
      check(keptHidden.screen === "item", `hidden, the page keeps where the user is for a discard (${keptHidden.screen})`);
      await app.until(async () => (await audio()) === "suspended", "the sound to be suspended while hidden");
      await browserFrames(10, 1000);
      const [awayTime, awayFrames] = [(await app.seconds()) - hiddenAt, (await app.frames()) - hiddenFrames];
      const away = (Date.now() - hiddenSince) / 1000;
      check(awayTime < 0.1 && awayFrames <= 1, `the app's time stands still while the page is hidden ` +
                                              `(${awayTime.toFixed(2)} s, ${awayFrames} frames in ${away.toFixed(1)} s)`);
      const shownAt = Date.now();
      await visibility("visible");
      await app.until(async () => (await app.frames()) >= hiddenFrames + awayFrames + 3, "frames after the return");
      const back = (await app.seconds()) - hiddenAt - awayTime, since = (Date.now() - shownAt) / 1000;
      check(back <= since + 0.05, `the app's time goes on from where it stood, not by the ${away.toFixed(1)} s away ` +
                                  `(${back.toFixed(2)} s in the ${since.toFixed(2)} s since the return)`);
      await app.until(async () => (await audio()) === "running", "the sound to run again");
      check(await page.evaluate((key) => sessionStorage.getItem(key) === null, keptWhileHidden),
            "seen again, the page drops what it kept while hidden, so it never comes back over newer work");
      await app.tapNode(ui.itemBack);
      await app.tapNode(ui.singleBack);
    });

    // The constructor's screen, and a battery built there and not saved (a built-in program, a
    // name typed), which the restarts below must keep.
    await step("the constructor, a battery left unsaved", async () => {
      await app.tapNode(ui.batteries);
      await app.tapNode(ui.build);
      await clearOfTheEdges("constructor", ui.constructorBack);
      await app.tapNode(ui.presets);
      await app.tapNode(ui.program2);
      await app.tapNode(ui.presetName);
      await page.keyboard.type("Halb fertig", { delay: 30 });
      await app.settled(ui.presetNameText, "Halb fertig");
      code = await copiedCode();
      await leavePresets();
      await page.evaluate(() => Module.storageSettled());
    });

    await step("show mode, the WebGL context lost on a phone without float colour targets", async () => {
      // From the next load on, the browser has no float colour targets (as some phones).
      await page.evaluateOnNewDocument(() => {
        const hidden = new Set(["EXT_color_buffer_float", "EXT_color_buffer_half_float"]);
        const proto = WebGL2RenderingContext.prototype;
        const supported = proto.getSupportedExtensions, get = proto.getExtension;
        proto.getSupportedExtensions = function () { return (supported.call(this) || []).filter((e) => !hidden.has(e)); };
        proto.getExtension = function (name) { return hidden.has(name) ? null : get.call(this, name); };
      });
      // The user is watching two cakes in show mode when the phone takes the context.
      await app.tapNode(ui.showMode);
      await app.tapNode(ui.showTile);
      await clearOfTheEdges("show", ui.showBack);
      await app.tapNode(ui.showTile);
      await page.evaluate(() => {
        window.fwLoseContext = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
        window.fwLoseContext.loseContext();
      });
      const status = () => page.evaluate(() => document.getElementById("status").textContent);
      await app.until(async () => /picture was lost/.test(await status()), "the page to say the picture was lost");
      const f0 = await app.frames();
      await browserFrames(10, 500);
      check((await app.frames()) === f0, "the app draws nothing while the context is lost");
      const kept = JSON.parse(await page.evaluate(() => Module.fwKeptSession || "{}"));
      const placed = (kept.show || []).filter((i) => i >= 0).length;
      // The browser gives it back: the page starts again, with what the user folder held.
      const navigated = page.waitForNavigation({ waitUntil: "load" });
      await page.evaluate(() => window.fwLoseContext.restoreContext());
      await navigated;
      await app.until(() => page.evaluate(() => typeof Module !== "undefined" && !!Module.frameCount &&
                                                Module.frameCount() > 2), "the app to start drawing again");
      // The page starts again where the user was, with the show's items and the unsaved battery
      // and its name; the next visit starts afresh.
      await app.settled(ui.showBack);
      check(placed > 0 && logged.some((m) => m.includes(`put back from before the restart: the show screen, ` +
                                                       `${placed} of the show's items`)),
            `after the restart the show is in view with its ${placed} placed items`);
      check(await page.evaluate(() => sessionStorage.getItem("fireworks-kept-session") === null),
            "what was kept is put back once: the next visit starts afresh");
      await app.tapNode(ui.showBack);
      await openPresets();
      check(!!(await app.settled(ui.presetNameText, "Halb fertig").catch(() => null)),
            "after the restart the constructor has the name typed before");
      check((await copiedCode()) === code, "after the restart the constructor holds the unsaved battery");
      await app.until(async () => (await app.seconds()) >= 3, "3 s of the app's time since the restart");
      check(!(await app.layout()).some((e) => e.path.startsWith(ui.consent)),
            "after the context came back the page starts again with the consent answer kept");
      check(warnings.some((w) => /no float colour targets/.test(w)), "the page runs in 8 bits without float targets");
    });

    // On the presets with the unsaved battery, the page goes hidden and the browser discards it;
    // it is loaded again as the user comes back (an init script gives that start the browser's
    // discard flag). Then the user reloads it, which starts afresh.
    await step("the page discarded while hidden, and a reload", async () => {
      await visibility("hidden");
      const discarded = await page.evaluateOnNewDocument(() => {
        Object.defineProperty(document, "wasDiscarded", { configurable: true, get: () => true });
      });
      let from = logged.length;
      await app.reload();
      await page.removeScriptToEvaluateOnNewDocument(discarded.identifier);
      check(!!(await app.settled(ui.presetNameText, "Halb fertig").catch(() => null)) &&
            logged.slice(from).some((m) => /put back from before the restart: the constructor screen, .* and the constructor's table/.test(m)),
            "after the discard the constructor is in view with the name typed before");
      check((await copiedCode()) === code, "after the discard the constructor holds the unsaved battery");
      check(await page.evaluate((key) => sessionStorage.getItem(key) === null, keptWhileHidden),
            "what was kept while hidden is put back once");
      from = logged.length;
      await app.reload();
      await app.settled(ui.single);
      check(!logged.slice(from).some((m) => m.includes("put back from before the restart")) &&
            !(await app.shows(ui.presetNameText, "Halb fertig")),
            "a reload of the user's own starts afresh, on the menu");
    });

    // The item screen unlit, at the first shape, drawn with float colour targets and in 8 bits:
    // the night sky is as bright in both and as smooth, not black, blown out or in rings.
    await step("the 8-bit picture", async () => {
      await toFirstShape();
      await app.tapNode(ui.single);
      await openCandle();
      await app.settled(ui.itemHint);
      await app.wait(1);
      const eight = await shot("item_8bit");
      const sky = await page.evaluate(async (files, r, scale) => {
        const read = async (src) => {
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
        const [a, b] = [await read(files[0]), await read(files[1])];
        let sumA = 0, sumB = 0, diff = 0;
        for (let i = 0; i < a.length; i += 4)
          for (let k = 0; k < 3; ++k) {
            sumA += a[i + k];
            sumB += b[i + k];
            diff += Math.abs(a[i + k] - b[i + k]);
          }
        const n = (a.length / 4) * 3;
        return { float: sumA / n, eight: sumB / n, diff: diff / n };
      }, [fileUrl(floatItem), fileUrl(eight)], { x: 0, y: 100, w: shapes[0].width, h: 300 }, scale);
      check(sky.eight > 0.7 * sky.float && sky.eight < 1.4 * sky.float && sky.diff < 1.5,
            `the 8-bit sky looks as with float targets (mean level ${sky.eight.toFixed(1)} against ` +
            `${sky.float.toFixed(1)}, ${sky.diff.toFixed(2)} apart on average)`);
    });
  }, close, errors);
}

runTest(main);
