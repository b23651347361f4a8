// Plays the web build in Debian's headless Chromium like a child would: the main
// menu's intro, the exit dialog (whose yes goes back to the menu's start in a
// page), the store link, play with the mouse, the loading screen, and stage 1's
// three cannon shots by touch. Each screenshot must show the game, not a blank
// canvas.
//
//   node tools/web/test/browser_test.mjs SITE_DIR [--shots DIR]
//
// Prints one line per check and "N passed, N failed" at the end; exits 1 on a failure.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { screenIsGame } from "./png_check.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const site = argv[0];
const shotsDir = argv.includes("--shots") ? argv[argv.indexOf("--shots") + 1] : null;
if (!site) {
  console.error("usage: browser_test.mjs SITE_DIR [--shots DIR]");
  process.exit(2);
}
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";

// Landscape, a phone-like pixel ratio, touch as well as a mouse.
const W = 1280, H = 720;

// Where the game puts what the test presses, in world units with the camera's
// centre and half height (camera size 5; half width follows the 16:9 window).
const menuCamera = { x: 0, y: 0 };
const stage1Camera = { x: 0, y: 0.6 };
const places = {
  play: { x: 0.314, y: -2.634, cam: menuCamera },  // after the intro
  rate: { x: -3.947, y: -0.9022, cam: menuCamera },
  yes: { x: -0.78, y: -0.78, cam: menuCamera },    // in the open exit dialog
  fire: { x: -5.4, y: -2.3, cam: stage1Camera },
};
function toPage(name) {
  const p = places[name], half = { x: 5 * (W / H), y: 5 };
  return { x: ((p.x - p.cam.x) / half.x + 1) / 2 * W, y: (1 - ((p.y - p.cam.y) / half.y + 1) / 2) * H };
}

let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? "  (" + detail + ")" : ""}`);
  return ok;
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(here, "..", "serve.py"), site, "--port", "0"], {
      stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, BRICKLING_SERVE_QUIET: "1" } });
    let out = "";
    server.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ server, url: m[0] });
    });
    server.on("exit", (code) => reject(new Error(`the server stopped (${code}): ${out}`)));
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits `seconds` of the game's own time: a slow machine runs the game slower
// than the wall clock (a frame never advances it by more than 0.1 s).
async function gameWait(page, seconds) {
  const t0 = await page.evaluate(() => window.Module.gameTime || 0);
  await until(`${seconds} s of game time`, () => page.evaluate((t) => (window.Module.gameTime || 0) >= t, t0 + seconds),
    seconds * 1000 * 20 + 10000, 50);
}
async function until(what, fn, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(stepMs);
  }
}

async function shot(page, name) {
  const png = await page.screenshot({ type: "png" });
  if (shotsDir) {
    mkdirSync(shotsDir, { recursive: true });
    writeFileSync(path.join(shotsDir, name + ".png"), png);
  }
  return screenIsGame(png);
}

// A tap by a real finger: touchstart and touchend through the browser's input.
async function touchTap(page, cdp, p) {
  const point = [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
  await sleep(60);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function main() {
  const { server, url } = await startServer();
  const profile = mkdtempSync(path.join(tmpdir(), "brickling-chromium-"));
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const args = [
    "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
    // WebGL on the CPU; without it the game falls back to SDL's software renderer.
    "--enable-unsafe-swiftshader",
  ];
  if (isRoot) args.push("--no-sandbox");
  let context;
  const logs = [];
  try {
    // A fresh profile folder: this is Chromium's --user-data-dir.
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, chromiumSandbox: !isRoot, args,
      ignoreDefaultArgs: ["--enable-automation"],
      viewport: { width: W, height: H }, deviceScaleFactor: 1, hasTouch: true, isMobile: false,
      timeout: 60000,
    });
    const page = context.pages()[0] || (await context.newPage());
    page.on("console", (m) => logs.push(m.text()));
    page.on("pageerror", (e) => logs.push("pageerror: " + e.message));
    const cdp = await context.newCDPSession(page);
    await page.addInitScript(() => {
      window.__opened = [];
      const open = window.open.bind(window);
      window.open = (...a) => { window.__opened.push(a); return open(...a); };
    });

    const t0 = Date.now();
    // The grown-ups' question is answered by a person; here the store link
    // itself is checked (the gate has its own tests in the native build).
    await page.goto(url + "?parental-gate=off", { waitUntil: "load", timeout: 60000 });
    const firstFrame = await until("the first frame", () => page.evaluate(() => window.brickling.firstFrameMs), 60000);
    check(true, "the menu drew its first frame", `${Math.round(firstFrame)} ms after the page started loading; ${Date.now() - t0} ms wall`);
    const renderer = await page.evaluate(() => {
      const c = document.createElement("canvas");
      return c.getContext("webgl") ? "webgl" : "no webgl";
    });
    console.log(`     (${renderer} in this browser)`);

    // The intro runs about seven seconds.
    await gameWait(page, 8.5);
    const menu = await shot(page, "menu");
    check(menu.ok, "the menu screenshot shows the game", menu.why);

    // Sound starts with the first touch of the page (browsers hold it back before).
    const soundBefore = await page.evaluate(() => window.Module.SDL2?.audioContext?.state ?? "none");
    await page.mouse.click(W / 2, 40);
    const soundAfter = await until("sound", () => page.evaluate(() => {
      const s = window.Module.SDL2?.audioContext?.state;
      return s === "running" ? s : null;
    }), 3000).catch(() => "not running");
    check(soundAfter === "running", "sound runs after the first touch", `${soundBefore} before, ${soundAfter} after`);

    // The store link opens in a new tab (the page's record of window.open: a
    // headless browser has no store app to show it).
    const r = toPage("rate");
    await page.mouse.click(r.x, r.y);
    const opened = await until("window.open", () => page.evaluate(() => window.__opened.length && window.__opened), 20000)
      .catch(() => []);
    const link = opened[0] || [];
    check(opened.length === 1 && /^market:\/\/details\?id=/.test(link[0]) && link[1] === "_blank" && link[2] === "noopener",
      "rate opens the store link in a new tab", JSON.stringify(opened));
    // A tab in front would hide the game's page, and a hidden page gets no frames.
    await sleep(500);
    for (const other of context.pages()) if (other !== page) await other.close().catch(() => {});
    await page.bringToFront();

    // Back key, then yes: a page cannot close, so the menu starts again.
    await page.keyboard.press("Escape");
    await gameWait(page, 2);
    const y = toPage("yes");
    await page.mouse.click(y.x, y.y);
    const quit = await until("the quit", () => page.evaluate(() => window.brickling.quits), 20000).catch(() => 0);
    check(quit === 1, "the exit dialog's yes goes back to the menu's start", `quits ${quit}`);
    check(await page.evaluate(() => window.brickling.errors.length === 0), "the page is still running after quitting");

    // The phone's back gesture is the back key too: once the restarted intro
    // has run, going back opens the exit dialog.
    await gameWait(page, 8.5);
    await page.goBack({ timeout: 2000 }).catch(() => {});
    await gameWait(page, 2);
    await page.mouse.click(y.x, y.y);
    const quit2 = await until("the second quit", () => page.evaluate(() => window.brickling.quits >= 2 && window.brickling.quits), 20000).catch(() => 1);
    check(quit2 === 2 && page.url().startsWith(url), "the browser's back opens the exit dialog", `quits ${quit2}, at ${page.url()}`);

    // Play, by mouse, once the restarted intro has run.
    await gameWait(page, 8.5);
    const p = toPage("play");
    let scenes = [];
    for (let i = 0; i < 6 && !scenes.includes(1); i++) {
      await page.mouse.click(p.x, p.y);
      await gameWait(page, 1);
      scenes = await page.evaluate(() => window.brickling.scenes);
    }
    check(scenes.includes(1), "play (mouse) opens the loading screen", `scenes ${scenes.join(",")}`);
    await until("stage 1", () => page.evaluate(() => window.brickling.scenes.includes(2)), 120000).catch(() => false);
    scenes = await page.evaluate(() => window.brickling.scenes);
    check(scenes.at(-1) === 2, "the loading screen leads to stage 1", `scenes ${scenes.join(",")}`);

    // Stage 1 by touch: the cannon takes a shot each time its button is back.
    await gameWait(page, 1.5);
    const f = toPage("fire");
    const done = () => logs.some((l) => l.includes("Canon Fire"));
    for (let i = 0; i < 40 && !done(); i++) {
      await touchTap(page, cdp, f);
      await gameWait(page, 0.7);
    }
    check(done(), "three touches on the fire button knock the building down");
    const stage = await shot(page, "stage1");
    check(stage.ok, "the stage 1 screenshot shows the game", stage.why);
    // The canvas follows the window, in device pixels; in portrait the page asks
    // for the phone to be turned.
    const fits = async (w, h) => {
      await page.setViewportSize({ width: w, height: h });
      return until(`the canvas at ${w}x${h}`, () => page.evaluate(([w, h]) => {
        const c = document.getElementById("canvas"), r = window.devicePixelRatio;
        return c.width === Math.floor(w * r) && c.height === Math.floor(h * r) && c.width + "x" + c.height;
      }, [w, h]), 3000).catch(() => page.evaluate(() => {
        const c = document.getElementById("canvas");
        return `canvas ${c.width}x${c.height}`;
      }));
    };
    const wide = await fits(1000, 500);
    check(wide === "1000x500", "the canvas fills a wider window", wide);
    const tall = await fits(400, 800);
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    await shot(page, "portrait");
    check(turn === "flex", "portrait shows the turn-your-phone picture", turn);
    await fits(W, H);
    const back = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    check(back === "none", "landscape again hides it", `${tall}; ${back}`);

    // A missing picture, sound or font, or no sound device, is a host diagnostic.
    const diags = logs.filter((l) => l.startsWith("brickling: "));
    check(diags.length === 0, "no host diagnostics", diags.slice(0, 5).join("; "));
    const errors = await page.evaluate(() => window.brickling.errors);
    check(errors.length === 0, "no page errors", errors.join("; "));
  } catch (e) {
    check(false, "the run went through", e.message);
  } finally {
    if (failed) console.log("--- page console ---\n" + logs.slice(-40).join("\n"));
    if (context) await context.close().catch(() => {});
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main();
