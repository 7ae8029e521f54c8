// What a phone waits for and holds of the web page: the time from the address to the app's first
// frame and to its first screen on a throttled network and CPU, and the WebAssembly heap there
// and at a show's peak (nine items placed by touch in show mode, 8 s in). The download's size
// is bench/web_frame_time.sh's.
//   node bench/web_first_load.mjs [SITE_DIR] [CPU_SLOWDOWN] [NETWORK]
// (defaults: build-web/site, 4, 4g). NETWORK is one of: none, 4g, 3g (the figures below).
import path from "node:path";
import { openBrowser, repo } from "../tests/web/browser.mjs";

const siteDir = path.resolve(process.argv[2] || path.join(repo, "build-web/site"));
const cpuSlowdown = Number(process.argv[3] || 4);
const networkName = process.argv[4] || "4g";
// Bytes per second and round-trip time in ms, as a phone's connection in a city and out of it.
const networks = {
  none: null,
  "4g": { download: 9e6 / 8, upload: 1.5e6 / 8, latency: 85 },
  "3g": { download: 1.6e6 / 8, upload: 0.75e6 / 8, latency: 300 },
};
const ui = {
  consentDone: "Canvas/ConsentDialog/Panel/Done",
  showMode: "Canvas/MenuPanel/MainMenu/ShowMode",
  tile: "Canvas/ShowPanel/Strip/Content/ShowButton",
};
const mb = (n) => (n / 1048576).toFixed(2);

async function main() {
  if (!(networkName in networks)) throw new Error(`no network "${networkName}": none, 4g or 3g`);
  const { page, url, errors, close, app } = await openBrowser(siteDir);
  try {
    const cdp = await page.target().createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpuSlowdown });
    const net = networks[networkName];
    if (net) await page.emulateNetworkConditions(net);
    await page.setCacheEnabled(false);
    const start = Date.now();
    await page.goto(url, { waitUntil: "load" });
    await app.until(() => page.evaluate(() => typeof Module !== "undefined" && !!Module.frameCount &&
                                              Module.frameCount() > 0), "the first frame");
    const firstFrame = Date.now() - start;
    await app.settled(ui.consentDone);
    const menu = Date.now() - start;
    const heap = () => page.evaluate(() => wasmMemory.buffer.byteLength);
    const atMenu = await heap();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    await page.emulateNetworkConditions(null);
    await app.tapNode(ui.consentDone);
    await app.tapNode(ui.showMode);
    const tile = await app.settled(ui.tile);
    for (let i = 0; i < 9; ++i) await app.tap([tile.rect.x + tile.rect.w / 2, tile.rect.y + tile.rect.h / 2], 1);
    await app.wait(8);
    const atPeak = await heap();
    console.log(`cpu ${cpuSlowdown}x slower, network ${networkName}: first frame ${(firstFrame / 1000).toFixed(1)} s, ` +
                `the consent dialog drawn and still ${(menu / 1000).toFixed(1)} s`);
    console.log(`wasm heap: ${mb(atMenu)} MB at the first screen, ${mb(atPeak)} MB with nine items burning`);
    if (errors.length) throw new Error(errors.join("\n"));
  } finally {
    await close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
