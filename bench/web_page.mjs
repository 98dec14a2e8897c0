// The web page beside the desktop binary, on this machine in one run (make bench-web):
//   - bytes a first visit transfers: the page, the code and the data, raw and gzip;
//   - navigation (process start) to the first presented frame, and to the first control a player
//     can press (a first start opens the tutorial; on the web every start is a first one until
//     progress is kept in the browser);
//   - the longest frame while loading: the game's own (update and draw, the dump's
//     longest_frame_ms) and, on the web, the longest gap between the browser's animation frames;
//   - the longest frame while a color flies to the icon.
// The desktop binary runs in a window under Xvfb; chromium draws with SwiftShader, the desktop
// with Mesa's software GL, so both draw on the CPU.
//
//   node bench/web_page.mjs BUILD_WEB DESKTOP_BINARY DATA_DIR [--runs N]
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";

const require = createRequire(new URL("../web/test/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const [pageDir, desktop, dataDir] = process.argv.slice(2);
const runsAt = process.argv.indexOf("--runs");
const runs = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 3;
if (!pageDir || !desktop || !dataDir) {
  console.error("usage: node bench/web_page.mjs BUILD_WEB DESKTOP_BINARY DATA_DIR [--runs N]");
  process.exit(2);
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(0).padStart(6) + " ms";

// ---- bytes ----
function filesUnder(dir) {
  const out = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(p));
    else out.push(p);
  }
  return out;
}
function bytes(files) {
  let raw = 0, gz = 0;
  for (const f of files) {
    const data = fs.readFileSync(f);
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 6 }).length;
  }
  return { raw, gz };
}
const inPage = (names) => names.map((n) => path.join(pageDir, n)).filter((f) => fs.existsSync(f));
const groups = {
  page: bytes(inPage(["index.html", "loader.js", "storage.js", "service-worker.js", "manifest.webmanifest"])),
  code: bytes(inPage(["tintwise.js", "tintwise.worker.js", "tintwise.wasm"])),
  data: bytes(filesUnder(path.join(pageDir, "data"))),
};
console.log("bytes of a first visit     raw          gzip");
for (const [name, b] of Object.entries(groups))
  console.log(`  ${name.padEnd(6)}        ${(b.raw / 1e6).toFixed(2).padStart(8)} MB  ${(b.gz / 1e6).toFixed(2).padStart(8)} MB`);

// The script both runs play: a frame, the first control, then a color's flight.
const ready = "until IntroPhrase/NextStepButton interactable 60";
const script = `frames 1\necho first-frame\n${ready}\necho ready\ndump -\n` +
    "wait 1\npress NextStepButton\nuntil Bart/Palette/6 interactable 10\ndump -\n" +
    "press Bart/Palette/6\nframes 30\ndump -\nquit\n";

// ---- desktop ----
function desktopRun(display) {
  return new Promise((resolve, reject) => {
    const user = fs.mkdtempSync(path.join(os.tmpdir(), "tintwise-bench-"));
    const start = process.hrtime.bigint();
    const child = spawn(desktop, ["--data-dir", user, "--app-data", dataDir, "--window", "540x960",
                                  "--script", "-"], { env: { ...process.env, DISPLAY: display } });
    const at = {}, dumps = [];
    let buffer = "";
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      for (let i; (i = buffer.indexOf("\n")) >= 0;) {
        const line = buffer.slice(0, i);
        buffer = buffer.slice(i + 1);
        const t = Number(process.hrtime.bigint() - start) / 1e6;
        if (line.startsWith("{")) dumps.push(JSON.parse(line));
        else at[line] = t;
      }
    });
    child.stdin.end(script);
    child.on("error", reject);
    child.on("exit", () => {
      fs.rmSync(user, { recursive: true, force: true });
      if (dumps.length < 3) return reject(new Error("the desktop run gave " + dumps.length + " dumps"));
      resolve({ first: at["first-frame"], ready: at["ready"],
                loading: dumps[0].sections.app.longest_frame_ms,
                flight: dumps[2].sections.app.longest_frame_ms });
    });
  });
}

// ---- web ----
async function startServer() {
  const serve = new URL("../web/serve.py", import.meta.url).pathname;
  const server = spawn("python3", [serve, pageDir, "--port", "0", "--quiet"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve) => server.stdout.on("data", (t) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(t));
    if (m) resolve(m[0]);
  }));
  return { server, url };
}
async function webRun(browser, url) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  // The longest gap between two animation frames until the first control is up.
  await page.addInitScript(() => {
    window.__gaps = { longest: 0, last: 0, on: true };
    const tick = (t) => {
      const g = window.__gaps;
      if (g.last && g.on) g.longest = Math.max(g.longest, t - g.last);
      g.last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.Module && window.Module.calledRun, null, { timeout: 60000 });
  await page.evaluate((s) => window.tintwise.script(s), script.replace("quit\n", "").replaceAll("dump -\n", "echo dump\n"));
  await page.waitForFunction(() => window.tintwise.printedAt["ready"], null, { timeout: 60000 });
  const loading = await page.evaluate(() => {
    window.__gaps.on = false;
    return { game: window.tintwise.dump().sections.app.longest_frame_ms, gap: window.__gaps.longest,
             first: window.tintwise.printedAt["first-frame"], ready: window.tintwise.printedAt["ready"] };
  });
  // The flight: the palette press and 30 frames after it (the dump that starts the count comes
  // a frame or two into it: the page can only ask between frames).
  const dumps = (n) => window.tintwise.lines.filter((l) => l === "dump").length >= n;
  await page.waitForFunction(dumps, 2, { timeout: 60000 });
  await page.evaluate(() => window.tintwise.dump());
  await page.waitForFunction(dumps, 3, { timeout: 60000 });
  const flight = await page.evaluate(() => window.tintwise.dump().sections.app.longest_frame_ms);
  await context.close();
  return { first: loading.first, ready: loading.ready, loading: loading.game, gap: loading.gap, flight };
}

const display = ":" + (process.env.BENCH_DISPLAY || "99");
const xvfb = spawn("Xvfb", [display, "-screen", "0", "1280x1024x24"], { stdio: "ignore" });
await new Promise((r) => setTimeout(r, 1000));
const { server, url } = await startServer();
const browser = await chromium.launch({
  executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
  chromiumSandbox: process.getuid() !== 0,
  args: ["--headless", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
         "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const d = [], w = [];
  for (let i = 0; i < runs; ++i) {
    d.push(await desktopRun(display));
    w.push(await webRun(browser, url));
  }
  const col = (xs, k) => ms(median(xs.map((x) => x[k])));
  console.log(`\nmedian of ${runs} runs                      desktop      web`);
  console.log(`  start to first frame              ${col(d, "first")}  ${col(w, "first")}`);
  console.log(`  start to first control            ${col(d, "ready")}  ${col(w, "ready")}`);
  console.log(`  longest game frame while loading  ${col(d, "loading")}  ${col(w, "loading")}`);
  console.log(`  longest browser frame gap loading         -  ${col(w, "gap")}`);
  console.log(`  longest frame of a color's flight ${col(d, "flight")}  ${col(w, "flight")}`);
} finally {
  await browser.close();
  server.kill();
  xvfb.kill();
}
