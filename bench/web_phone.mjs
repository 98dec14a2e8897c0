// The page on a phone-class CPU, in one run (`make bench-web`; bench_idle runs it too when
// TINTWISE_WEB_BUILD names a web tree): Debian's headless chromium on a phone's viewport (412x915
// CSS pixels at a pixel ratio of 2.625, touch), its CPU slowed 4x through the DevTools protocol
// (Emulation.setCPUThrottlingRate), SwiftShader drawing WebGL on the CPU as well.
//   menu_cores, game_rest_cores, game_rest_ratio: the browser's CPU (all its processes, read
//     from /proc) in cores, with the main menu and then the game screen left alone, unthrottled;
//   menu_busy, game_rest_busy, game_rest_busy_ratio: the same screens throttled, as the page's
//     main thread busy (DevTools' TaskDuration, seconds a second): a throttled thread is kept
//     spinning by chromium, so the processes' CPU says nothing then;
//   flight_frame_ms_median, flight_frame_ms_p99: the page's animation frames while a color flies
//     to the icon (each right press and the 0.6 s after it);
//   win_fps: frames a second (from the median frame) while the win sequence's particles fly;
//   wasm_mb_first, wasm_mb_peak, wasm_mb_last: the WebAssembly memory over the icons played
//     (it grows past its first 256 MB only if the heap needs more), and js_heap_mb_* the
//     page's JavaScript heap in use;
//   hidden_shown: how many times the tab was hidden and shown again with the game still
//     answering after each, and wasm_mb_after_hiding.
//
//   node bench/web_phone.mjs BUILD_WEB [--icons N] [--json]
//
// --json prints the figures as one line of JSON last (what bench_idle reads).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { chromium, launchOptions, phone, playOn, started, startServer, watchErrors } from "../web/test/page.mjs";

const argv = process.argv.slice(2);
const pageDir = argv[0];
const option = (name, fallback) => (argv.indexOf(name) > 0 ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const icons = option("--icons", 50);
const cycles = option("--hide-cycles", 100);
const json = argv.includes("--json");
if (!pageDir) {
  console.error("usage: node bench/web_phone.mjs BUILD_WEB [--icons N] [--hide-cycles N] [--json]");
  process.exit(2);
}
const log = (...a) => { if (!json) console.log(...a); else console.error(...a); };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const percentile = (xs, p) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : NaN;
};

// CPU seconds of every process below `root` (not itself) but those below `skip`, from /proc.
function treeCpuSeconds(root, skip) {
  const parent = new Map(), cpu = new Map();
  const tick = Number(execFileSync("getconf", ["CLK_TCK"]).toString()) || 100;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const text = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    if (pid === root) continue;
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === skip) break;
      if (p === root) { total += seconds; break; }
    }
  }
  return total;
}

const { server, url } = await startServer(pageDir);
const browser = await chromium.launch(launchOptions(["--enable-precise-memory-info"]));
const results = {};
try {
  // The browser is this process's child, beside the page's server.
  const cpu = () => treeCpuSeconds(process.pid, server.pid);
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = watchErrors(page, { console: false });
  // Every animation frame's interval, while `window.__frames.on`.
  await page.addInitScript(() => {
    window.__frames = { on: false, last: 0, gaps: [] };
    const tick = (t) => {
      const f = window.__frames;
      if (f.on && f.last) f.gaps.push(t - f.last);
      f.last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const throttle = (rate) => cdp.send("Emulation.setCPUThrottlingRate", { rate });
  await page.goto(url);
  await started(page, 120);

  const play = (lines, seconds = 120) => playOn(page, lines, seconds);
  const frames = async (on) => page.evaluate((on) => {
    const f = window.__frames;
    const gaps = f.gaps;
    f.on = on, f.last = 0, f.gaps = [];
    return gaps;
  }, on);
  const wasmMb = () => page.evaluate(() => window.Module.HEAP8.buffer.byteLength / 1048576);
  const jsMb = () => page.evaluate(() => performance.memory.usedJSHeapSize / 1048576);
  async function coresOver(seconds) {
    const before = cpu(), start = Date.now();
    await sleep(seconds * 1000);
    return (cpu() - before) / ((Date.now() - start) / 1000);
  }
  // The page's main thread busy, in seconds a second (its tasks' durations, DevTools' own
  // figure). Throttled, this is what the measure is: chromium slows a thread by keeping it
  // spinning, so the processes' CPU tells nothing then.
  const taskSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  async function busyOver(seconds) {
    const before = await taskSeconds(), start = Date.now();
    await sleep(seconds * 1000);
    return (await taskSeconds() - before) / ((Date.now() - start) / 1000);
  }
  // Both figures of a screen left alone: unthrottled CPU of the browser, throttled busy thread.
  const presented = () => page.evaluate(() => (window.tintwise.dump().sections.app.frames || {}).presented);
  async function atRest(name) {
    const before = await presented();
    results[name + "_cores"] = await coresOver(5);
    results[name + "_presents"] = (await presented() - before) / 5;
    await throttle(4);
    await sleep(500);
    results[name + "_busy"] = await busyOver(5);
    await throttle(1);
  }

  // A first start: the tutorial leads to the main menu.
  await play("until IntroPhrase/NextStepButton interactable 60\nwait 1\npress NextStepButton\n" +
             "until Bart/Palette/6 interactable 10\npress Bart/Palette/6\n" +
             "until LivesTip/NextStepButton interactable 10\nkey Enter\n" +
             "until PowerUpsTip/NextStepButton interactable 10\nkey Enter\n" +
             "until PlayButton interactable 20\nwait 2");
  await atRest("menu");
  let dump = await play("press PlayButton\nwait 3");
  await atRest("game_rest");
  results.game_rest_ratio = results.game_rest_cores / results.menu_cores;
  results.game_rest_busy_ratio = results.game_rest_busy / results.menu_busy;
  await throttle(4);

  // What may come up between icons (the rate-us gift, its thanks) is answered as a player would.
  const popups = ["ClaimButton", "DoneButton", "NotNowButton"];
  async function answerPopups(d) {
    for (let i = 0; i < 5; ++i) {
      const up = d.objects.find((o) => o.visible && o.interactable &&
                                       popups.some((name) => o.path.endsWith("/" + name)));
      if (!up) return d;
      d = await play(`press ${up.path}\nwait 1`);
    }
    return d;
  }

  // The icons: each right color and its flight, then the win sequence and Next.
  const flight = [], win = [], memory = [], js = [];
  for (let n = 1; n <= icons; ++n) {
    dump = await answerPopups(dump);
    const icon = dump.sections.game.icon;
    if (!icon || typeof icon !== "object") throw new Error(`icon ${n} is not on the screen`);
    const last = n === icons;
    for (const color of icon.resultColors) {
      if (!icon.pressedColors.includes(color)) continue;
      await frames(true);
      await play(`press Palette/${color}\nwait 0.6`);
      flight.push(...await frames(false));
    }
    await frames(true);
    dump = await play("wait 1.5");
    win.push(...await frames(false));
    dump = await answerPopups(dump);
    memory.push(await wasmMb());
    js.push(await jsMb());
    if (!last) dump = await play("until NextButton interactable 10\npress NextButton\nwait 0.8");
    if (n % 10 === 0) log(`icon ${n}: ${memory.at(-1).toFixed(1)} MB of WebAssembly memory`);
  }
  results.flight_frame_ms_median = percentile(flight, 0.5);
  results.flight_frame_ms_p99 = percentile(flight, 0.99);
  results.win_fps = 1000 / percentile(win, 0.5);
  results.wasm_mb_first = memory[0];
  results.wasm_mb_peak = Math.max(...memory);
  results.wasm_mb_last = memory.at(-1);
  results.js_heap_mb_first = js[0];
  results.js_heap_mb_peak = Math.max(...js);
  results.js_heap_mb_last = js.at(-1);

  // Hidden and shown, a hundred times, the game answering after each. Headless chromium never
  // hides a page (a minimised window or a tab behind another stays visible), so the page is
  // told so as a browser tells it: document.hidden and visibilityState, a visibilitychange
  // event, and the page frozen (no animation frames, no tasks) until it is shown again.
  await page.evaluate(() => {
    let hidden = false;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    Object.defineProperty(document, "visibilityState", { configurable: true,
                                                        get: () => (hidden ? "hidden" : "visible") });
    window.__setHidden = (h) => { hidden = h; document.dispatchEvent(new Event("visibilitychange")); };
  });
  let survived = 0, hidden = 0;
  for (let i = 0; i < cycles; ++i) {
    await page.evaluate(() => window.__setHidden(true));
    await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
    await sleep(20);
    await cdp.send("Page.setWebLifecycleState", { state: "active" });
    if (await page.evaluate(() => document.visibilityState) === "hidden") ++hidden;
    await page.evaluate(() => window.__setHidden(false));
    const d = await play("frames 2", 30).catch(() => null);
    if (!d) break;
    ++survived;
  }
  results.hidden_shown = survived;
  results.hidden_seen = hidden;
  results.wasm_mb_after_hiding = await wasmMb();
  results.page_errors = errors.length;
  await context.close();
} finally {
  await browser.close();
  server.kill();
}
const f = (x, d = 1) => (typeof x === "number" ? x.toFixed(d) : String(x));
log(`phone viewport, CPU throttled 4x:
  at rest, unthrottled    menu ${f(results.menu_cores, 3)} cores, game ${f(results.game_rest_cores, 3)} cores (${f(results.game_rest_ratio, 1)}x the menu), presenting ${f(results.menu_presents)} and ${f(results.game_rest_presents)} frames a second
  at rest, throttled      main thread busy: menu ${f(results.menu_busy, 3)}, game ${f(results.game_rest_busy, 3)} (${f(results.game_rest_busy_ratio, 1)}x the menu)
  a color's flight        median ${f(results.flight_frame_ms_median)} ms, 99th percentile ${f(results.flight_frame_ms_p99)} ms
  the win sequence        ${f(results.win_fps)} frames a second
  WebAssembly memory      ${f(results.wasm_mb_first)} MB at the first icon, peak ${f(results.wasm_mb_peak)} MB over ${icons}, ${f(results.wasm_mb_last)} MB at the last
  JavaScript heap         ${f(results.js_heap_mb_first)} MB at the first icon, peak ${f(results.js_heap_mb_peak)} MB, ${f(results.js_heap_mb_last)} MB at the last
  hidden and shown        ${results.hidden_shown} of ${cycles} times (the page saw itself hidden ${results.hidden_seen} times), ${f(results.wasm_mb_after_hiding)} MB after`);
if (json) console.log(JSON.stringify(results));
