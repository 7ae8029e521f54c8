// Drives the web page in headless Chromium at a phone's size (one device pixel per CSS pixel)
// with real touch events: answers the consent dialog, opens the single items, swipes a catalog
// page, places a rocket, zooms with a pinch, lights it with a tap and orbits the camera with a
// drag; then saves a preset in the battery constructor under a name typed on the page's keyboard,
// reloads the page and finds the preset again, with the consent answer remembered; saves from two
// tabs at the same moment, of which only the first may be stored, and saves once more into a
// storage that refuses it and once after another tab has saved, which the screen must tell each
// time. Checks that bursts are drawn, that the gestures move the camera and that the page logs no
// error. Screenshots go to the output folder.
//   node tests/web/e2e.mjs [SITE_DIR] [OUT_DIR]   (defaults: build-web/site, build-web/e2e)
import fs from "node:fs";
import path from "node:path";
import { AppPage, Checks, openBrowser, pause, repo, runStep, runTest, testPhone as phone } from "./browser.mjs";

const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const outDir = path.resolve(process.argv[3] || path.join(repo, "build-web/e2e"));

const ui = {
  consent: "Canvas/ConsentDialog/Panel",
  consentDone: "Canvas/ConsentDialog/Panel/Done",
  single: "Canvas/MenuPanel/MainMenu/Single",
  batteries: "Canvas/MenuPanel/MainMenu/Batteries",
  catalogName: (page) => `Canvas/MenuPanel/Catalog/Pages/Content/Page${page}/CatalogButton/Name`,
  singleBack: "Canvas/MenuPanel/SingleMenu/Back",
  itemHint: "Canvas/GamePanel/Hint",
  itemBack: "Canvas/GamePanel/Back",
  build: "Canvas/MenuPanel/MrtMenu/Build",
  presets: "Canvas/ConstructorPanel/Create/Main/PresetsButton",
  presetName: "Canvas/ConstructorPanel/Create/Main/Save/NameInput",
  presetNameText: "Canvas/ConstructorPanel/Create/Main/Save/NameInput/Text",
  presetSave: "Canvas/ConstructorPanel/Create/Main/Save/SaveButton",
  presetListed: "Canvas/ConstructorPanel/Create/Main/Save/List/Plates/Plate/Name",
  presetMessage: "Canvas/ConstructorPanel/Create/Main/Save/Message",
};
const rocket = "Light Rocket";  // first catalog page, top right
const presetTitle = "Nacht über dem See";
// Where the gestures go, in CSS pixels. The pinch zooms onto the standing rocket, whose body is
// then at `itemZoomed`. The rocket's burst is in the sky above the horizon; the ground below it
// shows a camera move.
const at = {
  pageSwipe: { from: [340, 320], to: [30, 320] },  // most of the width: turns at any speed
  pinch: { from: [[150, 470], [210, 470]], to: [[40, 470], [320, 470]] },
  itemZoomed: [181, 120],
  orbit: { from: [80, 450], to: [280, 430] },
};
const sky = { x: 0, y: 70, w: 360, h: 380 };
const ground = { x: 0, y: 300, w: 360, h: 300 };
const aroundItem = { x: 120, y: 150, w: 120, h: 250 };

const checks = new Checks("e2e", outDir);
const check = (ok, what) => checks.check(ok, what);

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const { browser, page, cdp, url, errors, close, app } = await openBrowser(siteDir, phone);
  // What the app logs (its warnings go to the console as warnings).
  const logged = [];
  page.on("console", (m) => logged.push(m.text()));
  await checks.conclude(async () => {
    // Takes a screenshot into the output folder; gives it as a data URL for measure().
    const shot = async (name) => {
      const file = path.join(outDir, `${name}.png`);
      await page.screenshot({ path: file });
      return "data:image/png;base64," + fs.readFileSync(file).toString("base64");
    };
    // Decodes screenshots in the page and measures a region of them: how many pixels of `a` are
    // bright and how many differ from `b`, as areas in CSS pixels (whatever the pixel ratio).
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
      return { bright: Math.round(bright / (scale * scale)), changed: Math.round(changed / (scale * scale)) };
    }, a, b, r, phone.deviceScaleFactor);
    const step = (what, run) => runStep(what, run, shot);

    let menu;
    await step("the first start", async () => {
      await app.open(url);
      console.log("page language:", await page.evaluate(() => navigator.language));
      await app.settled(ui.consentDone);
      const consent = await shot("00_consent");
      await app.tapNode(ui.consentDone);
      await app.until(async () => !(await app.layout()).some((e) => e.path.startsWith(ui.consent)), "the dialog to close");
      await app.settled(ui.single);
      menu = await shot("01_menu");
      check((await measure(consent, menu, { x: 40, y: 500, w: 280, h: 80 })).changed > 220, "the consent dialog closes on a tap");
    });

    await step("the catalog", async () => {
      await app.tapNode(ui.single);
      await app.settled(ui.catalogName(0), rocket);
      const page1 = await shot("02_catalog");
      check((await measure(menu, page1, { x: 0, y: 200, w: 360, h: 300 })).changed > 900, "the catalog opens");
      await app.gesture([at.pageSwipe.from], [at.pageSwipe.to]);
      const second = (await app.layout()).find((e) => e.path === ui.catalogName(1));
      check(!!second, "a swipe turns the catalog to its second page");
      if (second) await app.settled(ui.catalogName(1), second.text);
      const page2 = await shot("03_catalog_page_2");
      check((await measure(page1, page2, { x: 0, y: 250, w: 360, h: 130 })).changed > 900, "the second page is drawn");
      await app.gesture([at.pageSwipe.to], [at.pageSwipe.from]);
    });

    await step("an item lit, zoomed and orbited", async () => {
      // The button is the picture above the item's name.
      const name = await app.settled(ui.catalogName(0), rocket);
      const centre = name.rect.x + name.rect.w / 2;
      const button = (await app.layout()).find((e) => e.path === ui.catalogName(0).replace(/\/Name$/, "") &&
                                                      e.rect.x <= centre && centre <= e.rect.x + e.rect.w &&
                                                      Math.abs(e.rect.y + e.rect.h - name.rect.y) < 10);
      if (!button) throw new Error(`no catalog button above "${rocket}"`);
      await app.tap([button.rect.x + button.rect.w / 2, button.rect.y + button.rect.h / 2]);
      await app.settled(ui.itemHint);
      await app.wait(0.8);
      // A pinch zooms onto the standing rocket: it grows far more than time alone changes it.
      const standing = await shot("04_item");
      await app.wait(0.3);
      const standingLater = await shot("04_item_later");
      const still = (await measure(standing, standingLater, aroundItem)).changed;
      await app.gesture(at.pinch.from, at.pinch.to);
      await app.wait(0.5);
      const placed = await shot("05_item_zoomed");
      const zoom = (await measure(standingLater, placed, aroundItem)).changed;
      check(zoom > 3 * still + 650, `a pinch zooms the camera (${zoom} pixels changed, ${still} with no touch)`);
      await app.tap(at.itemZoomed);
      // The fuse's sparks fill the zoomed view first (for a while that differs from one light to
      // the next); then the camera pulls back and the sky is dark while the rocket climbs; then
      // it bursts, for well under a second. The browser hands over every frame it draws (as a
      // screencast), measured a batch at a time, until the sky is bright again after it was dark.
      const before = (await measure(placed, null, sky)).bright;
      const litAt = await app.seconds();
      const frames = [];
      const onFrame = ({ data, sessionId }) => {
        frames.push(data);
        cdp.send("Page.screencastFrameAck", { sessionId }).catch(() => {});
      };
      cdp.on("Page.screencastFrame", onFrame);
      await cdp.send("Page.startScreencast", { format: "jpeg", quality: 80, everyNthFrame: 1,
                                               maxWidth: phone.width * phone.deviceScaleFactor,
                                               maxHeight: phone.height * phone.deviceScaleFactor });
      const counts = [];
      let darkAt = null, burstAt = null;
      for (let done = 0; burstAt === null && (await app.seconds()) < litAt + 30;) {
        await app.wait(1, 1);
        const batch = frames.slice(done);
        done += batch.length;
        const bright = await page.evaluate(async (list, r, scale) => {
          const out = [];
          for (const data of list) {
            const img = new Image();
            img.src = "data:image/jpeg;base64," + data;
            await img.decode();
            const c = document.createElement("canvas");
            c.width = img.width;
            c.height = img.height;
            const g = c.getContext("2d");
            g.drawImage(img, 0, 0);
            const d = g.getImageData(r.x * scale, r.y * scale, r.w * scale, r.h * scale).data;
            let n = 0;
            for (let i = 0; i < d.length; i += 4) if (Math.max(d[i], d[i + 1], d[i + 2]) > 180) ++n;
            out.push(Math.round(n / (scale * scale)));
          }
          return out;
        }, batch, sky, phone.deviceScaleFactor);
        bright.forEach((n, k) => {
          const index = counts.length;
          counts.push(n);
          if (n < before + 45 && darkAt === null) darkAt = index;
          if (n > before + 180 && darkAt !== null && burstAt === null) {
            burstAt = index;
            fs.writeFileSync(path.join(outDir, "06_burst.jpg"), Buffer.from(batch[k], "base64"));
          }
        });
      }
      await cdp.send("Page.stopScreencast");
      cdp.off("Page.screencastFrame", onFrame);
      // The frames in runs: "bright x12, dark x30, ...".
      const runs = [];
      for (const n of counts) {
        const kind = n > before + 180 ? "bright" : n < before + 45 ? "dark" : "dim";
        if (runs.length && runs[runs.length - 1][0] === kind) ++runs[runs.length - 1][1];
        else runs.push([kind, 1]);
      }
      check(burstAt !== null, `a burst is drawn in the dark sky (${before} bright pixels before lighting; the sky in ` +
                              `the ${counts.length} frames after: ${runs.map(([k, n]) => `${k} x${n}`).join(", ")}; the burst peaks at ` +
                              `${burstAt === null ? "-" : Math.max(...counts.slice(burstAt))} pixels)`);
      // Once the rocket has burnt out the scene stands still but for the stars.
      await app.wait(4);
      // A drag orbits: it changes the ground far more than time alone does.
      const idleA = await shot("07_idle_a");
      await app.wait(0.3);
      const idleB = await shot("07_idle_b");
      const idle = (await measure(idleA, idleB, ground)).changed;
      await app.gesture([at.orbit.from], [at.orbit.to]);
      const orbited = await shot("08_orbited");
      const orbit = (await measure(idleB, orbited, ground)).changed;
      check(orbit > 3 * idle + 900, `a drag orbits the camera (${orbit} pixels changed, ${idle} with no touch)`);
      await app.tapNode(ui.itemBack);
      await app.tapNode(ui.singleBack);
    });

    // The constructor's presets, reached from the menu by touch.
    const openPresets = async (on = app) => {
      await on.tapNode(ui.batteries);
      await on.tapNode(ui.build);
      await on.tapNode(ui.presets);
      await on.settled(ui.presetName);
    };
    await step("a preset saved", async () => {
      await openPresets();
      check(!(await app.shows(ui.presetListed)), "the constructor starts with no presets");
      // A tap on the name field brings up the phone's keyboard: the page's own text input.
      await app.tapNode(ui.presetName);
      await app.until(() => page.evaluate(() => document.activeElement && document.activeElement.id === "text-entry"),
                      "the page's text input to take the keyboard");
      await page.keyboard.type(presetTitle, { delay: 30 });
      await app.settled(ui.presetNameText, presetTitle);
      await app.tapNode(ui.presetSave);
      await app.settled(ui.presetListed, presetTitle);
      await shot("09_preset_saved");
      // Written through to the browser's storage before the page goes away.
      await page.evaluate(() => Module.storageSettled());
    });

    await step("the page reloaded", async () => {
      await app.reload();
      await app.settled(ui.single);
      await app.wait(2);
      check(!(await app.layout()).some((e) => e.path.startsWith(ui.consent)), "the consent answer is remembered after a reload");
      await openPresets();
      const listed = await app.settled(ui.presetListed, presetTitle);
      await shot("10_preset_after_reload");
      check(!!listed, `the preset "${presetTitle}" is listed again after a reload`);
    });

    // Types `name` into the preset field of the page that `on` drives.
    const typeName = async (name, on = app) => {
      await on.tapNode(ui.presetName);
      await on.page.keyboard.type(name, { delay: 30 });
      await on.settled(ui.presetNameText, name);
    };
    const message = async (on) => ((await on.find(ui.presetMessage)) || {}).text || "";

    await step("two tabs saving at the same moment", async () => {
      const other = await browser.newPage();
      other.setDefaultTimeout(120000);
      other.on("pageerror", (e) => errors.push(String(e)));
      await other.setViewport(phone);
      const second = new AppPage(other, await other.target().createCDPSession());
      // A tab in the background is hidden, and a hidden page draws no frames: each tab is
      // brought to the front while it is driven.
      await second.open(url);
      await openPresets(second);
      await typeName("Zweite", second);
      await page.bringToFront();
      await typeName("Erste");
      // This tab's write to IndexedDB is held back until the other tab has saved too, so both
      // saves meet: each read what the browser held before either wrote.
      await page.evaluate(() => {
        const reconcile = IDBFS.reconcile;
        IDBFS.reconcile = (src, dst, callback) => {
          IDBFS.reconcile = reconcile;
          window.fwReleaseWrite = () => reconcile(src, dst, callback);
        };
      });
      await app.tapNode(ui.presetSave);
      await app.until(() => page.evaluate(() => !!window.fwReleaseWrite), "the first tab's write to be under way");
      await other.bringToFront();
      await second.tapNode(ui.presetSave);
      await second.settled(ui.presetListed, "Zweite");
      check(await page.evaluate(() => {
        const leaving = new Event("beforeunload", { cancelable: true });
        window.dispatchEvent(leaving);
        return leaving.defaultPrevented;
      }), "closing the page while a save is on its way to the browser's storage asks first");
      await pause(1000);
      await page.evaluate(() => window.fwReleaseWrite());
      await Promise.all([page.evaluate(() => Module.storageSettled()), other.evaluate(() => Module.storageSettled())]);
      await second.wait(0.2);
      const later = await message(second);
      await page.bringToFront();
      await app.wait(0.2);
      const first = await message(app);
      await shot("11_two_tabs");
      check(!first, `the tab that stored first is not told of a failure ("${first}")`);
      check(later.includes("another tab saved since") && later.includes("reload the page to save again"),
            `the tab that saved a moment later is told its save was not kept, and what helps: "${later}"`);
      // What the browser holds: the presets of the first tab, with nothing of the second.
      const stored = await page.evaluate(() => new Promise((resolve, reject) => IDBFS.getDB("/user", (e, db) => {
        if (e) return reject(e);
        const get = db.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get("/user/FireworksSave.dat");
        get.onsuccess = () => resolve(new TextDecoder().decode(get.result.contents));
        get.onerror = () => reject(get.error);
      })));
      check(stored.includes("Erste") && stored.includes(presetTitle) && !stored.includes("Zweite"),
            "the browser keeps the first tab's presets, not the second tab's copy over them");
      await other.close();
    });

    // Types `name` into the preset field, taps SAVE and waits for the constructor's message that
    // `says` accepts.
    const saveAndAwaitMessage = async (name, says, what) => {
      await typeName(name);
      await app.tapNode(ui.presetSave);
      return app.until(async () => (await app.layout()).find(
          (e) => e.path === ui.presetMessage && says(e.text || "")), what);
    };
    await step("a save the browser's storage refuses", async () => {
      // From here the browser aborts every write to IndexedDB, as it does when its storage is full.
      await page.evaluate(() => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          const request = put.apply(this, args);
          this.transaction.abort();
          return request;
        };
      });
      const told = await saveAndAwaitMessage("Zweite", (text) => text.startsWith("The browser did not keep the presets"),
                                             "the refused save to be told");
      await shot("12_preset_not_stored");
      check(told.text.includes("the next save tries again"), `the refusal says what becomes of the presets: "${told.text}"`);
      // The aborted write is told as it fails, or after 15 s without an answer.
      check(logged.some((m) => m.includes("cannot save to the browser's storage: ") && !m.includes("another tab")),
            "the refusal reaches the app's log");
    });

    await step("a save after another tab saved", async () => {
      // What another tab of the page says when it has stored its folder.
      await page.evaluate(() => new BroadcastChannel("fireworks-user-folder").postMessage("stored"));
      const told = await saveAndAwaitMessage("Dritte", (text) => text.includes("another tab"),
                                             "the save over another tab's to be refused");
      await shot("13_preset_after_another_tab");
      check(told.text.includes("another tab saved since") && told.text.includes("reload the page to save again"),
            `the refusal says why, and what helps: "${told.text}"`);
      check(logged.some((m) => m.includes("cannot save to the browser's storage: another tab")),
            "the refusal reaches the app's log");
    });
  }, close, errors);
}

runTest(main);
