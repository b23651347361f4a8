// Plays the web build in Debian's headless Chromium like a child (and a parent)
// would: the loading screen, the menu's intro, sound only after the first
// touch, the grown-ups' gate answered wrong and right, the session saved from
// the grown-ups' corner (and replayed headless), the exit dialog, a
// hidden tab and the turn-your-phone prompt (game time and sound stop), stage
// 1 by touch, stage 2 and the drag stage 3 by touch at pixel ratios 1 and 3,
// the canvas's size, the manifest, and a reload with the server gone that
// starts from the service worker. Every request must go to the page's own
// origin, and nothing may reach the console as an error.
//
//   node tools/web/test/browser_test.mjs SITE_DIR [--shots DIR]
//
// Prints one line per check and "N passed, N failed" at the end; exits 1 on a failure.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, mkdirSync, cpSync, readFileSync, existsSync } from "node:fs";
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
// From the start of the page's load to the menu's first frame, served from
// this machine (SwiftShader draws on the CPU; a slow CI machine gets room).
const FIRST_FRAME_LIMIT_MS = Number(process.env.FIRST_FRAME_LIMIT_MS || 10000);

let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? "  (" + detail + ")" : ""}`);
  return ok;
}

function startServer(dir, port = 0) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(here, "..", "serve.py"), dir, "--port", String(port)], {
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
async function until(what, fn, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(stepMs);
  }
}

// What the page is told before any of its own scripts: window.open only
// records (a store tab would reach another host), and the sound library's
// audio callbacks are counted.
function pageSpy() {
  window.__opened = [];
  window.open = (...a) => { window.__opened.push(a); return null; };
  window.__audioCallbacks = 0;
  const Ctx = window.AudioContext || window.webkitAudioContext;
  const native = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess");
  const make = Ctx.prototype.createScriptProcessor;
  Ctx.prototype.createScriptProcessor = function (...a) {
    const node = make.apply(this, a);
    let handler = null;
    Object.defineProperty(node, "onaudioprocess", {
      configurable: true,
      get() { return handler; },
      set(f) {
        handler = f;
        native.set.call(node, f && function (e) { window.__audioCallbacks++; return f.call(this, e); });
      },
    });
    return node;
  };
}

// One browser, one page, at a size and pixel ratio, touch as well as a mouse.
async function open(url, { width, height, dpr, mobile }) {
  const profile = mkdtempSync(path.join(tmpdir(), "brickling-chromium-"));
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const args = [
    "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync",
    // WebGL on the CPU; without it the game falls back to SDL's software renderer.
    "--enable-unsafe-swiftshader",
    // As on a phone: no sound before the player touches the page.
    "--autoplay-policy=user-gesture-required",
  ];
  if (isRoot) args.push("--no-sandbox");
  // A fresh profile folder: this is Chromium's --user-data-dir.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, chromiumSandbox: !isRoot, args,
    // Playwright's own flag lets sound start untouched; a phone does not.
    ignoreDefaultArgs: ["--enable-automation", "--autoplay-policy=no-user-gesture-required"],
    viewport: { width, height }, deviceScaleFactor: dpr, hasTouch: true, isMobile: mobile,
    serviceWorkers: "allow", timeout: 60000,
  });
  const origin = new URL(url).origin;
  const run = { context, profile, width, height, dpr, logs: [], errors: [], outside: [], requests: 0 };
  context.on("request", (r) => {
    run.requests++;
    const u = r.url();
    if (!u.startsWith(origin + "/") && !/^(data|blob):/.test(u)) run.outside.push(u);
  });
  const page = context.pages()[0] || (await context.newPage());
  run.page = page;
  page.on("console", (m) => {
    run.logs.push(m.text());
    if (m.type() === "error") run.errors.push(m.text());
  });
  page.on("pageerror", (e) => run.errors.push("pageerror: " + e.message));
  await page.addInitScript(pageSpy);
  run.cdp = await context.newCDPSession(page);
  return run;
}

async function close(run) {
  await run.context.close().catch(() => {});
  rmSync(run.profile, { recursive: true, force: true });
}

const gameTime = (page) => page.evaluate(() => window.Module?.gameTime || 0);
// Waits `seconds` of the game's own time: a slow machine runs the game slower
// than the wall clock (a frame never advances it by more than 0.1 s).
async function gameWait(page, seconds) {
  const t0 = await gameTime(page);
  await until(`${seconds} s of game time`, async () => (await gameTime(page)) >= t0 + seconds,
    seconds * 1000 * 20 + 10000, 50);
}

async function probe(page, name) {
  return JSON.parse(await page.evaluate((n) => window.Module.ccall("brickling_probe", "string", ["string"], [n]), name));
}
// Screen points (drawable pixels, y up) to the page's CSS pixels.
async function toPage(page, s) {
  return page.evaluate((s) => {
    const c = document.getElementById("canvas");
    return { x: s.x * c.clientWidth / c.width, y: (1 - s.y / c.height) * c.clientHeight };
  }, s);
}
async function worldToPage(page, x, y) {
  const s = JSON.parse(await page.evaluate(([x, y]) => window.Module.ccall("brickling_screen_of", "string",
    ["number", "number"], [x, y]), [x, y]));
  return toPage(page, s);
}

async function touch(run, type, p) {
  const points = type === "touchEnd" ? [] : [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await run.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
}

// The steps of a playtest (tests/playtests/*.play), by touch.
async function play(run, script) {
  const page = run.page;
  let held = null, finger = null;
  for (const raw of script.trim().split("\n")) {
    const line = raw.trim();
    if (!line || line.startsWith("#")) continue;
    const [cmd, ...rest] = line.match(/"[^"]*"|\S+/g);
    const arg = rest.map((a) => a.replace(/^"|"$/g, ""));
    const limit = (i, d) => 1000 * 8 * Number(arg[i] ?? d) + 10000;  // game seconds, on a slow machine
    if (cmd === "until-visible") {
      await until(`${arg[0]} to show`, async () => (await probe(page, arg[0])).visible, limit(1, 10), 50);
    } else if (cmd === "until-log") {
      await until(`the log line "${arg[0]}"`, () => run.logs.some((l) => l === arg[0] || l.trim() === arg[0].trim()), limit(1, 10), 50);
    } else if (cmd === "until-scene") {
      await until(`scene ${arg[0]}`, () => page.evaluate((n) => window.brickling.scenes.at(-1) === n, Number(arg[0])), limit(1, 10), 50);
    } else if (cmd === "wait") {
      await gameWait(page, Number(arg[0]));
    } else if (cmd === "tap" || cmd === "press") {
      const o = await probe(page, arg[0]);
      if (!o.found) throw new Error(`no ${arg[0]} to ${cmd}`);
      const p = await toPage(page, o);
      await touch(run, "touchStart", p);
      if (cmd === "tap") {
        await gameWait(page, 0.05);
        await touch(run, "touchEnd", p);
        await gameWait(page, 0.05);
      } else {
        held = o;
        finger = { wx: o.wx, wy: o.wy };
      }
    } else if (cmd === "drag") {
      // As a playtest drags: the finger moves by what the held object's centre still has to travel.
      const target = { x: Number(arg[0]), y: Number(arg[1]) }, steps = 12;
      const from = { ...finger }, d = { x: target.x - held.wx, y: target.y - held.wy };
      for (let k = 1; k <= steps; k++) {
        finger = { wx: from.wx + d.x * k / steps, wy: from.wy + d.y * k / steps };
        await touch(run, "touchMove", await worldToPage(page, finger.wx, finger.wy));
        await gameWait(page, Number(arg[2] ?? 0.5) / steps);
      }
    } else if (cmd === "release") {
      await touch(run, "touchEnd", {});
      await gameWait(page, 0.05);
      held = null;
    } else {
      throw new Error(`the test does not know "${cmd}"`);
    }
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

// The canvas's backing store for a CSS size: twice the design size at most.
function expectedCanvas(w, h, dpr) {
  const r = Math.min(dpr, 2, 2560 / Math.max(w, h), 1440 / Math.min(w, h));
  return `${Math.floor(w * r)}x${Math.floor(h * r)}`;
}
async function canvasAt(page, w, h, dpr) {
  await page.setViewportSize({ width: w, height: h });
  const want = expectedCanvas(w, h, dpr);
  const size = () => page.evaluate(() => {
    const c = document.getElementById("canvas");
    return c.width + "x" + c.height;
  });
  return until(`the canvas at ${w}x${h}`, async () => ((await size()) === want) && want, 3000).catch(size);
}

async function firstFrame(run, url) {
  const t0 = Date.now();
  await run.page.goto(url, { waitUntil: "load", timeout: 60000 });
  const ms = await until("the first frame", () => run.page.evaluate(() => window.brickling.firstFrameMs), FIRST_FRAME_LIMIT_MS * 3)
    .catch(() => Infinity);
  check(ms < FIRST_FRAME_LIMIT_MS, `the first frame within ${FIRST_FRAME_LIMIT_MS} ms (${run.width}x${run.height}, ratio ${run.dpr})`,
    `${Math.round(ms)} ms after the page started loading; ${Date.now() - t0} ms wall`);
  return ms;
}

const STAGE2 = `
until-visible Arrow11 12
tap right
until-log " Debris Count = 16" 12
until-visible Arrow12 10
tap up
until-log " Next Button Comes in the Scene 2 .... Debris Pick .... Surface Clean " 20
until-visible next 3
wait 1
tap next
until-scene 4 1`;
const STAGE3 = `
until-visible Arrow11 12
tap right1
until-visible Arrow1 8
press cement
drag -5.6 1.0 0.6
release
until-log " Cement debug" 1
until-visible Arrow2 8
press sand
drag -5.6 1.0 0.6
release
until-log " sand debug" 1
until-visible Arrow3 8
press water
drag -5.6 1.0 0.6
release
until-log " water debug" 1
until-visible Arrow12 15
tap CementButton
until-visible Arrow12 15
tap CementButton
until-visible Arrow12 15
tap CementButton
until-log " Next Button Comes in the Scene 3 ... Cement  Mixture " 20`;

// Stage 2 and the drag stage 3, from their own start, at one pixel ratio.
async function stages(url, size) {
  const run = await open(url, size);
  const tag = `at ratio ${size.dpr}`;
  try {
    for (const [name, start, script, shotName] of [["stage 2", 3, STAGE2, "stage2"], ["stage 3 (drags)", 4, STAGE3, "stage3"]]) {
      await firstFrame(run, `${url}?start=${start}`);
      let why = "";
      const t0 = Date.now();
      await play(run, script).catch((e) => { why = e.message; });
      check(!why, `${name} played by touch ${tag}`, why || `${((Date.now() - t0) / 1000).toFixed(1)} s wall`);
      if (start === 4) {
        const s = await shot(run.page, `${shotName}-ratio${size.dpr}`);
        check(s.ok, `the ${name} screenshot ${tag} shows the game`, s.why);
      }
    }
    const c = await run.page.evaluate(() => { const c = document.getElementById("canvas"); return c.width + "x" + c.height; });
    const want = expectedCanvas(size.width, size.height, size.dpr);
    check(c === want, `the canvas's backing store ${tag} at ${size.width}x${size.height}`, `${c}, want ${want}`);
  } finally {
    report(run, tag);
    await close(run);
  }
}

// The stages' package held back on the way: play waits at the loading screen
// under the page's cover, then goes on to stage 1 once it is in.
async function lateStages(url) {
  const run = await open(url, { width: 1280, height: 720, dpr: 1, mobile: false });
  const tag = "with the stages late";
  let release;
  const released = new Promise((r) => { release = r; });
  await run.context.route(/\/stages-[0-9a-f]+\.data$/, async (route) => { await released; await route.continue(); });
  try {
    await firstFrame(run, url);
    await gameWait(run.page, 8.5);
    // A tap's own wait is game time, which stops at the loading screen here.
    const p = await toPage(run.page, await probe(run.page, "play"));
    await touch(run, "touchStart", p);
    await sleep(100);
    await touch(run, "touchEnd", p);
    await until("the loading screen", () => run.page.evaluate(() => window.brickling.scenes.at(-1) === 1), 10000);
    await sleep(1000);
    const t0 = await gameTime(run.page);
    await sleep(1000);
    const waiting = await run.page.evaluate((t0) => ({
      cover: !document.getElementById("loading").classList.contains("gone"),
      text: document.getElementById("loadingText").textContent, advanced: (window.Module.gameTime - t0).toFixed(2),
    }), t0);
    release();
    let why = "";
    await play(run, "until-scene 2 15\nuntil-visible Arrow1 5").catch((e) => { why = e.message; });
    const gone = await run.page.evaluate(() => document.getElementById("loading").classList.contains("gone"));
    check(waiting.cover && waiting.advanced === "0.00" && !why && gone,
      "play before the stages are in waits at the loading screen under the cover, then goes on",
      `${JSON.stringify(waiting)}; ${why || "stage 1 reached"}`);
  } catch (e) {
    check(false, `the run ${tag} went through`, e.message);
  } finally {
    release();
    report(run, tag);
    await close(run);
  }
}

// A download that fails shows "Try again", which starts the game once the
// network is back; without JavaScript the page says it needs it.
async function failures(url) {
  const run = await open(url, { width: 844, height: 390, dpr: 1, mobile: true });
  const page = run.page;
  let broken = true;
  await run.context.route(/\/brickling-[0-9a-f]+\.wasm$/, (route) => (broken ? route.abort("failed") : route.continue()));
  try {
    await page.goto(url, { waitUntil: "load" });
    const failed = await until("the failure cover", () => page.evaluate(() =>
      getComputedStyle(document.getElementById("failed")).display === "flex" &&
      getComputedStyle(document.getElementById("retry")).display !== "none"), 15000).catch(() => false);
    await shot(page, "failed");
    broken = false;
    run.errors.length = 0;  // the failed download's own console line
    await page.click("#retry");
    const ms = await until("the first frame after trying again", () => page.evaluate(() => window.brickling.firstFrameMs), 20000)
      .catch(() => null);
    check(failed && ms !== null, "a failed download shows Try again, which starts the game", `failure cover ${failed}; first frame ${ms}`);
    report(run, "after a failed download");
  } catch (e) {
    check(false, "the failed download run went through", e.message);
  } finally {
    await close(run);
  }
  const profile = mkdtempSync(path.join(tmpdir(), "brickling-chromium-"));
  const isRoot = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, chromiumSandbox: !isRoot, javaScriptEnabled: false,
    args: ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", ...(isRoot ? ["--no-sandbox"] : [])],
    ignoreDefaultArgs: ["--enable-automation"], viewport: { width: 844, height: 390 } });
  try {
    const p = context.pages()[0] || (await context.newPage());
    await p.goto(url, { waitUntil: "load" });
    const seen = await p.evaluate(() => ({
      text: document.body.innerText, loading: getComputedStyle(document.getElementById("loading")).display }));
    await shot(p, "noscript");
    check(/needs JavaScript/.test(seen.text) && seen.loading === "none", "without JavaScript the page says it needs it",
      JSON.stringify(seen).slice(0, 200));
  } finally {
    await context.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  }
}

function report(run, tag) {
  const diags = run.logs.filter((l) => l.startsWith("brickling: "));
  check(diags.length === 0, `no host diagnostics ${tag}`, diags.slice(0, 5).join("; "));
  check(run.errors.length === 0, `no console errors ${tag}`, run.errors.slice(0, 5).join("; "));
  check(run.outside.length === 0 && run.requests > 0, `every request went to the page's own origin ${tag}`,
    `${run.requests} requests; ${run.outside.slice(0, 3).join(", ")}`);
}

async function main() {
  let { server, url } = await startServer(site);
  try {
    // ONLY=menu skips the stages, for a quicker look at the rest.
    if (process.env.ONLY !== "menu") {
      // Side by side: each waits on its own game's time, not the wall clock.
      await Promise.all([stages(url, { width: 844, height: 390, dpr: 3, mobile: true }),
        stages(url, { width: 1280, height: 720, dpr: 1, mobile: false }), lateStages(url), failures(url)]);
    }
    // The same address, serving another folder (a new build) or nothing at all.
    const serve = async (dir) => {
      server.kill();
      await new Promise((r) => (server.exitCode !== null ? r() : server.once("exit", r)));
      if (dir) ({ server } = await startServer(dir, new URL(url).port));
    };
    await menuAndMore(url, serve);
  } catch (e) {
    check(false, "the run went through", e.message);
  } finally {
    server.kill();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

// The menu, the gate, the page's own behaviour, stage 1, and last the
// offline start (serve swaps the folder served, or takes the server away).
async function menuAndMore(url, serve) {
  const W = 1280, H = 720;
  const run = await open(url, { width: W, height: H, dpr: 1, mobile: false });
  const page = run.page;
  const tag = "in the menu run";
  try {
    await firstFrame(run, url);
    check(await page.evaluate(() => document.getElementById("loading").classList.contains("gone")),
      "the loading screen goes once the game draws");

    // No sound before the first touch: no audio callback at all.
    await gameWait(page, 8.5);
    const menu = await shot(page, "menu");
    check(menu.ok, "the menu screenshot shows the game", menu.why);
    const fullMenu = await page.evaluate(() => getComputedStyle(document.getElementById("full")).display);
    const before = await page.evaluate(() => ({ n: window.__audioCallbacks, s: window.Module.SDL2?.audioContext?.state ?? "none" }));
    check(before.n === 0 && before.s !== "running", "no audio callback before the first touch", `${before.n} callbacks, ${before.s}`);
    await page.touchscreen.tap(W * 0.8, H * 0.3);
    const after = await until("sound", () => page.evaluate(() => window.__audioCallbacks > 0 &&
      window.Module.SDL2.audioContext.state === "running" && window.__audioCallbacks), 5000).catch(() => 0);
    check(after > 0, "sound runs after the first touch", `${after} callbacks`);

    // The grown-ups' gate in front of the store: a wrong digit opens nothing,
    // the right sum opens the store's web page in a new tab.
    const gate = async (button = "rate") => {
      await play(run, `tap ${button}\nuntil-visible GateQuestion 3`);
      const q = (await probe(page, "GateQuestion")).text.match(/(\d+) \+ (\d+)/);
      return String(Number(q[1]) + Number(q[2]));
    };
    let answer = await gate();
    const wrong = String((Number(answer[0]) + 1) % 10);
    await play(run, `tap GateKey${wrong}`);
    await gameWait(page, 0.5);
    const shut = !(await probe(page, "ParentalGate")).active;
    check(shut && (await page.evaluate(() => window.__opened.length)) === 0, "a wrong answer closes the gate and opens nothing",
      `answer ${answer}, typed ${wrong}`);
    answer = await gate();
    await play(run, [...answer].map((d) => `tap GateKey${d}`).join("\n"));
    const opened = await until("window.open", () => page.evaluate(() => window.__opened.length && window.__opened), 5000).catch(() => []);
    check(opened.length === 1 && opened[0][0] === "https://play.google.com/store/apps/details?id=com.example.brickling" &&
      opened[0][1] === "_blank" && opened[0][2] === "noopener", "the right answer opens the store's page in a new tab",
      JSON.stringify(opened));

    // The grown-ups' corner saves the session so far as a download, which
    // the desktop build (where there is one) replays headless.
    answer = await gate("grownups");
    await play(run, [...answer].map((d) => `tap GateKey${d}`).join("\n") + "\nuntil-visible CornerSave 3");
    await shot(page, "grownups");
    const download = page.waitForEvent("download", { timeout: 15000 });
    await play(run, "tap CornerSave");
    const saved = await download.catch(() => null);
    const session = path.join(tmpdir(), `brickling-session-${process.pid}.play`);
    if (saved) await saved.saveAs(session);
    const text = saved ? readFileSync(session, "utf8") : "";
    check(saved?.suggestedFilename() === "brickling-session.play" && /^(#.*\n)*recording 1\n/.test(text) &&
      /\nstep \S+ +\d+\n/.test(text) && /\ndown [^\n]*"CornerSave"\n/.test(text),
      "the grown-ups' corner saves the session as brickling-session.play", `${saved?.suggestedFilename()}: ${text.slice(0, 120)}`);
    const desktop = path.resolve(here, "../../../build/brickling");
    if (text && existsSync(desktop)) {
      const r = spawnSync(desktop, ["--headless", "--fail-on-diag", "--playtest", session], { encoding: "utf8", timeout: 120000 });
      check(r.status === 0, "the saved session replays headless with the desktop build", `${r.status} ${(r.stderr || "").slice(-300)}`);
    }
    rmSync(session, { force: true });
    await play(run, "tap CornerClose");

    // Hidden (another tab in front): game time and sound stop; back, both go on.
    const held = async () => {
      const t0 = await gameTime(page), n0 = await page.evaluate(() => window.__audioCallbacks);
      await sleep(1000);
      return page.evaluate(([t0, n0]) => ({
        hold: window.Module.holdGame, audio: window.Module.SDL2.audioContext.state,
        advanced: (window.Module.gameTime - t0).toFixed(2), callbacks: window.__audioCallbacks - n0,
        visibility: document.visibilityState,
      }), [t0, n0]);
    };
    const heldOk = (h) => h.hold === true && h.audio === "suspended" && h.advanced === "0.00" && h.callbacks === 0;
    const resumed = async () => {
      return until("the game to go on", async () => {
        const h = await held();
        return !h.hold && h.audio === "running" && Number(h.advanced) > 0.3 && h.callbacks > 0 && h;
      }, 8000).catch(() => null);
    };
    // A headless browser never hides a tab (another tab in front, a minimised
    // window: the page stays "visible"), so the page is told as a browser tells it.
    const setHidden = (on) => page.evaluate((on) => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (on ? "hidden" : "visible") });
      Object.defineProperty(document, "hidden", { configurable: true, get: () => on });
      document.dispatchEvent(new Event("visibilitychange"));
    }, on);
    await setHidden(true);
    const hidden = await held();
    check(heldOk(hidden), "a hidden tab stops game time and suspends the sound", JSON.stringify(hidden));
    await setHidden(false);
    const back = await resumed();
    check(back !== null, "back in view, the game and its sound go on", JSON.stringify(back));

    // Gone to another page and back (the back-forward cache): the same.
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true })));
    const gone = await held();
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })));
    const shown = await resumed();
    check(heldOk(gone) && shown !== null, "pagehide stops game time and sound; pageshow goes on", JSON.stringify(gone));

    // Portrait: the prompt covers the game, which waits, silent; a tap on the
    // prompt does not start it.
    const tall = await canvasAt(page, 400, 800, 1);
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    await page.touchscreen.tap(200, 400);
    const prompt = await held();
    await shot(page, "portrait");
    check(turn === "flex" && heldOk(prompt), "portrait shows the turn-your-phone picture, game time and sound stopped",
      `${turn}; ${tall}; ${JSON.stringify(prompt)}`);
    await canvasAt(page, W, H, 1);
    const land = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    const again = await resumed();
    check(land === "none" && again !== null, "landscape again hides it and the game goes on", `${land}; ${JSON.stringify(again)}`);

    // Back key, then yes: a page cannot close, so the menu starts again.
    await page.keyboard.press("Escape");
    await gameWait(page, 2);
    await play(run, "tap yes");
    const quit = await until("the quit", () => page.evaluate(() => window.brickling.quits), 20000).catch(() => 0);
    check(quit === 1, "the exit dialog's yes goes back to the menu's start", `quits ${quit}`);

    // The phone's back gesture is the back key too.
    await gameWait(page, 8.5);
    await page.goBack({ timeout: 2000 }).catch(() => {});
    await gameWait(page, 2);
    await play(run, "tap yes");
    const quit2 = await until("the second quit", () => page.evaluate(() => window.brickling.quits >= 2 && window.brickling.quits), 20000).catch(() => 1);
    check(quit2 === 2 && page.url().startsWith(url), "the browser's back opens the exit dialog", `quits ${quit2}, at ${page.url()}`);

    // Play, the loading screen, stage 1's three shots by touch.
    await gameWait(page, 8.5);
    let why = "";
    await play(run, `tap play
until-scene 1 2
until-scene 2 15
until-visible Arrow1 5
tap FireButton
until-visible Arrow1 5
tap FireButton
until-visible Arrow1 5
tap FireButton
until-log " Next Button Comes in the Scene 1 ... Canon Fire " 5`).catch((e) => { why = e.message; });
    check(!why, "play, the loading screen and stage 1 by touch", why);
    const stage = await shot(page, "stage1");
    check(stage.ok, "the stage 1 screenshot shows the game", stage.why);
    const fullIn = async () => page.evaluate(() => getComputedStyle(document.getElementById("full")).display);
    check(fullMenu === "block" && (await fullIn()) === "none", "the full-screen button shows in the menu only",
      `menu ${fullMenu}, stage ${await fullIn()}`);

    // The canvas follows the window within its cap.
    const wide = await canvasAt(page, 1000, 500, 1);
    check(wide === expectedCanvas(1000, 500, 1), "the canvas fills a wider window", wide);
    await canvasAt(page, W, H, 1);

    // Installable: the manifest parses, nothing stands in the way of installing.
    const manifest = await run.cdp.send("Page.getAppManifest");
    const parsed = JSON.parse(manifest.data || "{}");
    check(manifest.errors.length === 0 && parsed.display === "fullscreen" && parsed.icons?.length >= 3,
      "the manifest has no errors", JSON.stringify(manifest.errors));
    const worker = await until("the service worker", () => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      const keys = await caches.keys();
      if (!r?.active || !navigator.serviceWorker.controller || keys.length === 0) return null;
      const kept = await (await caches.open(keys[0])).keys();
      return { keys, kept: kept.length };
    }), 20000).catch(() => null);
    check(worker !== null && worker.keys.length === 1 && worker.kept >= 10, "the service worker keeps the game's files",
      JSON.stringify(worker));
    const install = await run.cdp.send("Page.getInstallabilityErrors").catch((e) => ({ installabilityErrors: [e.message] }));
    check(install.installabilityErrors.length === 0, "nothing stands in the way of installing",
      JSON.stringify(install.installabilityErrors));

    report(run, tag);

    // A new build (here the same files under a new version): its worker takes
    // over and the older cache goes.
    const next = mkdtempSync(path.join(tmpdir(), "brickling-next-"));
    cpSync(site, next, { recursive: true });
    const sw = readFileSync(path.join(next, "sw.js"), "utf8").replace(/const VERSION = "[0-9a-f]+"/, 'const VERSION = "next"');
    writeFileSync(path.join(next, "sw.js"), sw);
    rmSync(path.join(next, "sw.js.br"), { force: true });
    rmSync(path.join(next, "sw.js.gz"), { force: true });
    await serve(next);
    await firstFrame(run, url);
    // A browser looks for a new worker on its own schedule (on navigation, at
    // most once a while on a busy machine); ask it now, as it would later.
    const swapped = await until("the new build's cache", () => page.evaluate(async () => {
      const keys = await caches.keys();
      if (keys.length === 1 && keys[0] === "brickling-next") return keys;
      await (await navigator.serviceWorker.getRegistration())?.update().catch(() => {});
      return null;
    }), 30000, 1000).catch(() => page.evaluate(() => caches.keys()));
    check(swapped.length === 1 && swapped[0] === "brickling-next", "a new build's worker replaces the old cache", JSON.stringify(swapped));
    rmSync(next, { recursive: true, force: true });

    // No network at all: the game starts from what the worker kept.
    await serve(null);
    await sleep(300);
    run.logs.length = 0;
    await firstFrame(run, url);
    const offline = await page.evaluate(() => ({ controlled: !!navigator.serviceWorker.controller, errors: window.brickling.errors }));
    check(offline.controlled && offline.errors.length === 0, "with the server gone, a reload starts the game from the service worker",
      JSON.stringify(offline));
  } catch (e) {
    check(false, "the menu run went through", e.message);
    console.log("--- page console ---\n" + run.logs.slice(-30).join("\n"));
  } finally {
    await close(run);
  }
}

main();
