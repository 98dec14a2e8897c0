// What the browser tests share: the page's static server, Debian's chromium, a phone's context,
// checks counted into one line, and the driver's script played to an echo.
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);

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

export function launchOptions() {
  return {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: process.getuid && process.getuid() !== 0,  // --no-sandbox only as root
    args: ["--headless", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--disable-gpu-sandbox",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--no-first-run"],
  };
}

// A mid-size phone: 412 x 915 CSS pixels at 2.625 device pixels each, touch, a mobile browser.
export const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true,
                       hasTouch: true };

export function checks() {
  const counts = { passed: 0, failed: 0 };
  const check = (ok, what) => {
    if (ok) { ++counts.passed; console.log("ok   " + what); }
    else { ++counts.failed; console.log("FAIL " + what); }
    return ok;
  };
  return { counts, check };
}

// Plays script lines on the page and waits for the driver to reach an echo after them; returns
// the dump then.
let mark = 0;
export async function play(page, lines, seconds = 60) {
  const m = "done-" + ++mark;
  await page.evaluate(([text, m]) => {
    window.__done = window.tintwise.waitForLine((line) => line === m || line.startsWith("[exit"));
    window.tintwise.script(text + "\necho " + m + "\n");
  }, [lines, m]);
  await page.waitForFunction(() => window.__done, null, { timeout: seconds * 1000 });
  const line = await page.evaluate(() => window.__done);
  if (line !== m) throw new Error("the game ended during: " + lines.split("\n")[0] + " (" + line + ")");
  return page.evaluate(() => window.tintwise.dump());
}

// Waits until the game runs (its main has been called) in the page.
export async function started(page, seconds = 60) {
  await page.waitForFunction(() => window.tintwise && window.Module && window.Module.calledRun, null,
                             { timeout: seconds * 1000 });
}
