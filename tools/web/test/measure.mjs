// The web figures for docs/PERFORMANCE.md, from headless Chromium on this
// machine: download sizes, the first frame on throttled networks (Chromium's
// "Fast 4G" and "Fast 3G" presets, through CDP), wasm memory, frames per
// second at 844x390, and screenshots of the loading screen, menu, a stage,
// the portrait prompt and the manifest check.
//
//   node tools/web/test/measure.mjs SITE_DIR SHOTS_DIR
//
// Not part of make test-web: the throttled loads take about a minute.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, mkdirSync, readdirSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const [site, shots] = process.argv.slice(2);
if (!site || !shots) {
  console.error("usage: measure.mjs SITE_DIR SHOTS_DIR");
  process.exit(2);
}
mkdirSync(shots, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(fn, ms, step = 50) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out");
    await sleep(step);
  }
}

// DevTools' presets: bytes per second down and up, and the added latency.
const NETWORKS = {
  "Fast 4G": { downloadThroughput: 9e6 / 8 * 0.9, uploadThroughput: 1.5e6 / 8 * 0.9, latency: 60 * 2.75 },
  "Fast 3G": { downloadThroughput: 1.6e6 / 8 * 0.9, uploadThroughput: 750e3 / 8 * 0.9, latency: 150 * 3.75 },
};

const server = spawn("python3", [path.join(here, "..", "serve.py"), site, "--port", "0"], {
  stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, BRICKLING_SERVE_QUIET: "1" } });
const url = await new Promise((resolve) => {
  let out = "";
  server.stdout.on("data", (d) => {
    out += d;
    const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
    if (m) resolve(m[0]);
  });
});

async function open({ width, height, dpr }) {
  const profile = mkdtempSync(path.join(tmpdir(), "brickling-measure-"));
  const isRoot = process.getuid?.() === 0;
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader"];
  if (isRoot) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, chromiumSandbox: !isRoot, args,
    ignoreDefaultArgs: ["--enable-automation"], viewport: { width, height }, deviceScaleFactor: dpr,
    hasTouch: true, isMobile: dpr > 1, timeout: 60000 });
  const page = context.pages()[0] || (await context.newPage());
  const cdp = await context.newCDPSession(page);
  return { context, page, cdp, done: async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); } };
}
const gameTime = (page) => page.evaluate(() => window.Module?.gameTime || 0);
async function gameWait(page, s) {
  const t0 = await gameTime(page);
  await until(async () => (await gameTime(page)) >= t0 + s, s * 20000 + 10000);
}
const shot = async (page, name) => {
  const f = path.join(shots, name + ".png");
  writeFileSync(f, await page.screenshot({ type: "png" }));
  return f;
};
const rows = [];
const row = (what, value) => { rows.push([what, value]); console.log(`${what}: ${value}`); };

// Sizes: what a first visit downloads, raw and as the server sends it.
const files = readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f) && statSync(path.join(site, f)).isFile());
const size = (f) => statSync(path.join(site, f)).size;
const alt = (f, ext) => { try { return size(f + ext); } catch { return size(f); } };
let raw = 0, gz = 0, br = 0;
for (const f of files) { raw += size(f); gz += alt(f, ".gz"); br += alt(f, ".br"); }
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
row("download, every file of the site", `${mb(raw)} raw, ${mb(gz)} gzip, ${mb(br)} brotli`);
for (const [label, re] of [["wasm", /^brickling-.*\.wasm$/], ["data, menu and loading screen", /^brickling-.*\.data$/],
  ["data, the stages (after the first frame)", /^stages-.*\.data$/]]) {
  const f = files.find((n) => re.test(n));
  row(`  ${label}`, `${mb(size(f))} raw, ${mb(alt(f, ".gz"))} gzip, ${mb(alt(f, ".br"))} brotli`);
}

// The first frame on each network, from an empty cache, at 844x390.
for (const [name, net] of Object.entries(NETWORKS)) {
  const b = await open({ width: 844, height: 390, dpr: 3 });
  await b.cdp.send("Network.enable");
  await b.cdp.send("Network.emulateNetworkConditions", { offline: false, ...net });
  let transferred = 0;
  b.cdp.on("Network.loadingFinished", (e) => { transferred += e.encodedDataLength; });
  await b.page.goto(url, { waitUntil: "commit" });
  if (name === "Fast 3G") {
    // The loading screen about half way.
    await until(() => b.page.evaluate(() => {
      const l = window.brickling?.loaded, s = window.brickling?.files?.sizes;
      return l && (l.wasm + l.data) / (s["brickling.wasm"] + s["brickling.data"]) > 0.45;
    }), 120000);
    console.log("shot " + await shot(b.page, "loading"));
  }
  const ms = await until(() => b.page.evaluate(() => window.brickling?.firstFrameMs), 180000);
  row(`first frame on ${name}`, `${(ms / 1000).toFixed(2)} s (${mb(transferred)} over the network)`);
  await b.done();
}

// Memory and frame rate, unthrottled.
for (const dpr of [1, 3]) {
  const b = await open({ width: 844, height: 390, dpr });
  await b.page.goto(url);
  await until(() => b.page.evaluate(() => window.brickling.firstFrameMs), 60000);
  await gameWait(b.page, 8.5);
  const fps = async () => {
    const t0 = await gameTime(b.page);
    const frames = await b.page.evaluate(() => new Promise((r) => {
      let n = 0;
      const t = performance.now();
      const tick = () => { n++; if (performance.now() - t < 5000) requestAnimationFrame(tick); else r(n / ((performance.now() - t) / 1000)); };
      requestAnimationFrame(tick);
    }));
    return `${frames.toFixed(1)} fps (game time ${((await gameTime(b.page)) - t0).toFixed(1)} s in 5 s)`;
  };
  const canvas = await b.page.evaluate(() => { const c = document.getElementById("canvas"); return `${c.width}x${c.height}`; });
  row(`menu at 844x390, pixel ratio ${dpr} (canvas ${canvas})`, await fps());
  if (dpr === 1) {
    row("wasm memory at the menu", mb(await b.page.evaluate(() => window.Module.HEAPU8.length)));
    console.log("shot " + await shot(b.page, "menu"));
  }
  await b.page.goto(url + "?start=4");
  await until(() => b.page.evaluate(() => window.brickling.firstFrameMs), 60000);
  await gameWait(b.page, 6);
  row(`stage 3 at 844x390, pixel ratio ${dpr} (canvas ${canvas})`, await fps());
  if (dpr === 1) {
    console.log("shot " + await shot(b.page, "stage"));
    await b.page.goto(url + "?start=13");
    await until(() => b.page.evaluate(() => window.brickling.firstFrameMs), 60000);
    await gameWait(b.page, 8);
    row("wasm memory at the finale (started there)", mb(await b.page.evaluate(() => window.Module.HEAPU8.length)));
  }
  await b.done();
}

// The portrait prompt, and the manifest as Chromium reads it.
{
  const b = await open({ width: 390, height: 844, dpr: 3 });
  // Opened in portrait, the game waits behind the prompt: its first frame comes
  // once the phone is turned.
  await b.page.goto(url);
  await until(() => b.page.evaluate(() => window.Module.calledRun), 60000);
  await sleep(500);
  const before = await b.page.evaluate(() => window.brickling.firstFrameMs);
  console.log("shot " + await shot(b.page, "portrait"));
  await b.page.setViewportSize({ width: 844, height: 390 });
  const turned = await until(() => b.page.evaluate(() => window.brickling.firstFrameMs), 60000);
  row("opened in portrait: first frame before turning, after", `${before}, ${turned > 0 ? "yes" : "no"}`);
  await until(() => b.page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration())?.active), 20000);
  const manifest = await b.cdp.send("Page.getAppManifest");
  const install = await b.cdp.send("Page.getInstallabilityErrors");
  row("manifest errors", JSON.stringify(manifest.errors));
  row("installability errors", JSON.stringify(install.installabilityErrors));
  const m = JSON.parse(manifest.data);
  const check = await b.context.newPage();
  await check.setViewportSize({ width: 844, height: 390 });
  await check.goto(url + "manifest.webmanifest");
  await check.setContent(`<body style="font: 15px sans-serif; margin: 16px; background: #fff">
    <h3 style="margin: 0 0 8px">Page.getAppManifest / Page.getInstallabilityErrors for ${url}</h3>
    <div>manifest errors: <b>${JSON.stringify(manifest.errors)}</b> &nbsp; installability errors: <b>${JSON.stringify(install.installabilityErrors)}</b></div>
    <div>name: <b>${m.name}</b>, display: <b>${m.display}</b>, orientation: <b>${m.orientation}</b>, theme: <b>${m.theme_color}</b></div>
    <div style="margin-top: 10px">${m.icons.map((i) => `<figure style="display:inline-block;margin:0 12px 0 0;text-align:center">
      <img src="${url}${i.src}" style="width:${i.purpose === "maskable" ? 128 : 96}px;${i.purpose === "maskable" ? "border-radius:50%" : ""}">
      <figcaption>${i.src}<br>${i.sizes} ${i.purpose}</figcaption></figure>`).join("")}
      <figure style="display:inline-block;margin:0;text-align:center"><img src="${url}icon-32.png"><figcaption>favicon</figcaption></figure></div>
  </body>`);
  await sleep(500);
  console.log("shot " + await shot(check, "manifest"));
  await b.done();
}
server.kill();
writeFileSync(path.join(shots, "figures.json"), JSON.stringify(rows, null, 1));
