// What the browser tests and the web benchmarks share: the page's static server, Debian's
// chromium, a phone's context, checks counted into one line, the page's errors, screenshots, and
// a driver for the game in a page (window.tintwise): script lines in, the state dump out.
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

// The benchmarks live outside web/test, where playwright-core is installed.
export { chromium };

const here = path.dirname(new URL(import.meta.url).pathname);

// Counts and prints checks; `summary()` is the last line a run prints.
export function checks(name) {
  let passed = 0, failed = 0;
  return {
    check(ok, what) {
      if (ok) { ++passed; console.log("ok   " + what); }
      else { ++failed; console.log("FAIL " + what); }
      return ok;
    },
    get failed() { return failed; },
    summary() { return `${name}: ${passed} passed, ${failed} failed`; },
  };
}

// web/serve.py on a port the system picks; `extra`: its options (--plain).
export function startServer(pageDir, extra = []) {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(here, "..", "serve.py"), pageDir, "--port", "0", "--quiet", ...extra],
                         { stdio: ["ignore", "pipe", "inherit"] });
    server.on("error", reject);
    server.stdout.setEncoding("utf8");
    server.stdout.on("data", (text) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) resolve({ server, url: m[0], port: Number(m[1]) });
    });
    server.on("exit", (code) => reject(new Error("the server stopped with status " + code)));
  });
}

function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try { return execFileSync("sh", ["-c", "command -v " + name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error("no chromium on PATH (tools/setup.sh web installs Debian's)");
}

// Headless chromium with software WebGL; `args` adds switches. For chromium.launch, or spread
// into chromium.launchPersistentContext where a profile on the disk is needed (Chromium counts
// a private, incognito context as an installability error).
export function launchOptions(args = []) {
  return {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: process.getuid && process.getuid() !== 0,  // --no-sandbox only as root
    args: ["--headless", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run", ...args],
  };
}

// A mid-size phone: 412 x 915 CSS pixels at 2.625 device pixels each, touch, a mobile browser.
export const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true,
                       hasTouch: true };

// Collects the page's errors into `errors`: its uncaught exceptions ("page error: ..."), and
// unless `console` is false its console's error lines that `ignore` does not match.
export function watchErrors(page, { errors = [], console: withConsole = true, ignore = null } = {}) {
  if (withConsole)
    page.on("console", (msg) => {
      if (msg.type() === "error" && !(ignore && ignore.test(msg.text()))) errors.push(msg.text());
    });
  page.on("pageerror", (error) => errors.push("page error: " + error.message));
  return errors;
}

// The share of a PNG's pixels that are not nearly black, counted in the page itself.
export async function brightShare(page, file) {
  const data = fs.readFileSync(file).toString("base64");
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    let bright = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] + px[i + 1] + px[i + 2] > 90) ++bright;
    return bright / (px.length / 4);
  }, data);
}

// Saves a screenshot of the page to `file`; returns its bright share.
export async function screenshotBright(page, file, options = {}) {
  await page.screenshot({ ...options, path: file });
  return brightShare(page, file);
}

// Runs `fn(arg)` in the page through the DevTools protocol without counting as a user's
// gesture: page.evaluate counts as one, which would let the page play sound before any touch.
export function gestureFreeEvaluate(cdp) {
  return async (fn, arg) => {
    const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
      expression: `(${fn.toString()})(${JSON.stringify(arg === undefined ? null : arg)})`,
      awaitPromise: true, returnByValue: true, userGesture: false,
    });
    if (exceptionDetails)
      throw new Error((exceptionDetails.exception && exceptionDetails.exception.description) || exceptionDetails.text);
    return result.value;
  };
}

// Plays script lines in the page and waits for the driver to finish them; returns the dump.
// `evaluate(fn, arg)` runs in the page (page.evaluate, or gestureFreeEvaluate).
// Marks are unique across drivers, so two drivers of one page never take each other's echo.
let mark = 0;
export function scriptDriver(evaluate) {
  return async function play(lines, seconds = 60) {
    const m = "done-" + ++mark;
    let timer;
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no end in ${seconds} s to: ${lines.split("\n")[0]}`)), seconds * 1000);
    });
    const line = await Promise.race([timeout, evaluate(([text, m]) => {
      const done = window.tintwise.waitForLine((line) => line === m || line.startsWith("[exit"));
      window.tintwise.script(text + "\necho " + m + "\n");
      return done;
    }, [lines, m])]).finally(() => clearTimeout(timer));
    if (line !== m) throw new Error("the game ended during: " + lines.split("\n")[0] + " (" + line + ")");
    return evaluate(() => window.tintwise.dump());
  };
}

// Resolves once `fn()` in the page returns something true, asking every 50 ms.
export async function waitInPage(evaluate, fn, seconds = 60) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    if (await evaluate(fn)) return;
    if (Date.now() > until) throw new Error("timed out waiting for " + fn.toString());
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The driver on a page through page.evaluate (which counts as a user's gesture).
export function playOn(page, lines, seconds = 60) {
  return scriptDriver((fn, arg) => page.evaluate(fn, arg))(lines, seconds);
}

// Waits until the game runs (its main has been called) in the page.
export async function started(page, seconds = 60) {
  await page.waitForFunction(() => window.tintwise && window.Module && window.Module.calledRun, null,
                             { timeout: seconds * 1000 });
}
