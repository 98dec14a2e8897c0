// The page as an installed app on a phone's viewport (412 x 915 at 2.625, touch), in a
// profile on the disk (make bench-web, after bench/web_page.mjs):
//   - bytes a first visit transfers (the page, and its service worker filling the build's cache),
//     and bytes a later visit transfers (served from the cache);
//   - from the cache: navigation to the first presented frame, and to Play interactable (the
//     tutorial was done on the first visit, so a later start opens the main menu);
//   - the time a commit takes to reach IndexedDB: from the end of the frame that made it to the
//     end of its transaction.
// Bytes are counted on the wire, by a proxy in front of web/serve.py.
//
//   node bench/web_app.mjs BUILD_WEB [--runs N]
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { startServer, launchOptions, phone, play } from "../web/test/harness.mjs";

const require = createRequire(new URL("../web/test/package.json", import.meta.url));
const { chromium } = require("playwright-core");
const pageDir = process.argv[2];
const runsAt = process.argv.indexOf("--runs");
const runs = runsAt > 0 ? Number(process.argv[runsAt + 1]) : 3;
if (!pageDir) {
  console.error("usage: node bench/web_app.mjs BUILD_WEB [--runs N]");
  process.exit(2);
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Counts what the server sends, on a port of its own.
function countingProxy(target) {
  const counter = { bytes: 0 };
  const proxy = net.createServer((client) => {
    const upstream = net.connect(target, "127.0.0.1");
    client.pipe(upstream);
    upstream.on("data", (chunk) => { counter.bytes += chunk.length; });
    upstream.pipe(client);
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on("error", end);
    upstream.on("error", end);
  });
  return new Promise((resolve) => proxy.listen(0, "127.0.0.1", () =>
    resolve({ proxy, counter, port: proxy.address().port })));
}

const script = "frames 1\necho first-frame\n";

async function visit(context, url, lines) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.tintwise && window.Module && window.Module.calledRun, null,
                             { timeout: 120000 });
  await page.evaluate((s) => window.tintwise.script(s), script);
  const dump = await play(page, lines, 120);
  const times = await page.evaluate(() => ({ first: window.tintwise.printedAt["first-frame"],
                                             ready: window.tintwise.printedAt["ready"] }));
  return { page, dump, times };
}

const { server, port } = await startServer(pageDir);
const { proxy, counter, port: proxyPort } = await countingProxy(port);
const url = `http://localhost:${proxyPort}/`;
const first = [], later = [], firstFrame = [], ready = [], commits = [];
try {
  for (let run = 0; run < runs; ++run) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tintwise-bench-app-"));
    const context = await chromium.launchPersistentContext(profile, { ...launchOptions(), ...phone });
    try {
      // A first visit: the tutorial, the first icon, and the offline copy complete.
      counter.bytes = 0;
      let v = await visit(context, url,
          "until IntroPhrase/NextStepButton interactable 60\nwait 1\npress NextStepButton\n" +
          "until Bart/Palette/6 interactable 10\npress Bart/Palette/6\n" +
          "until LivesTip/NextStepButton interactable 10\nkey Enter\n" +
          "until PowerUpsTip/NextStepButton interactable 10\nkey Enter\n" +
          "until PlayButton interactable 10\npress PlayButton\nwait 2.5");
      const icon = v.dump.sections.game.icon;
      let lines = "";
      for (const color of icon.resultColors)
        if (icon.pressedColors.includes(color)) lines += `press Palette/${color}\nwait 0.6\n`;
      await play(v.page, lines + "wait 1");
      await v.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        for (;;) {
          for (const name of await caches.keys())
            if (await (await caches.open(name)).match("build.json")) return;
          await new Promise((r) => setTimeout(r, 100));
        }
      });
      await v.page.waitForFunction(() => window.tintwise.storage.settled(), null, { timeout: 10000 });
      first.push(counter.bytes);
      commits.push(...await v.page.evaluate(() => window.tintwise.storage.stats.ms));
      await v.page.close();
      // A later visit, from the cache.
      counter.bytes = 0;
      v = await visit(context, url, "until PlayButton interactable 60\necho ready\nwait 0.2");
      later.push(counter.bytes);
      firstFrame.push(v.times.first);
      ready.push(v.times.ready);
      await v.page.close();
    } finally {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  const mb = (x) => (x / 1e6).toFixed(3).padStart(8) + " MB";
  const ms = (x) => x.toFixed(1).padStart(8) + " ms";
  console.log(`\nthe app on a phone's viewport, median of ${runs} runs`);
  console.log(`  bytes of a first visit (page and offline copy) ${mb(median(first))}`);
  console.log(`  bytes of a later visit (from the cache)        ${mb(median(later))}`);
  console.log(`  from the cache: start to first frame           ${ms(median(firstFrame))}`);
  console.log(`  from the cache: start to Play interactable     ${ms(median(ready))}`);
  commits.sort((a, b) => a - b);
  console.log(`  a commit to IndexedDB: median, longest         ${ms(median(commits))} ${ms(commits[commits.length - 1])}` +
              ` (${commits.length} writes)`);
} finally {
  proxy.close();
  server.kill();
}
