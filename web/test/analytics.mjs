// The page's analytics outbox: the insert address is down while the tutorial plays, so the rows
// wait in the page's local storage; the page is reloaded (a phone that closed the tab) and they
// are still there; the address comes up, and the page posts every one of them with the browser's
// fetch, oldest first, and its storage empties.
//
//   node web/test/analytics.mjs BUILD_WEB
//
// Prints one "N passed, N failed" line at the end; exits 1 when a check failed.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { checks, chromium, launchOptions, playOn, started, startServer, watchErrors } from "./page.mjs";

const page_dir = process.argv[2];
if (!page_dir || !fs.existsSync(path.join(page_dir, "index.html"))) {
  console.error("usage: node web/test/analytics.mjs BUILD_WEB (a folder make web built)");
  process.exit(2);
}
const { check, summary, ...run } = checks("web analytics");

// The collector: takes every POST, keeps its rows, answers as ClickHouse does (CORS allowed).
const rows = [];
const collector = http.createServer((req, res) => {
  let body = "";
  req.on("data", (chunk) => { body += chunk; });
  req.on("end", () => {
    for (const line of body.split("\n")) if (line) rows.push(JSON.parse(line));
    res.writeHead(200, { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" });
    res.end("");
  });
});
// A port nothing listens on yet: the address is down until the collector takes it.
const port = await new Promise((resolve) => {
  const probe = http.createServer().listen(0, "127.0.0.1", () => {
    const p = probe.address().port;
    probe.close(() => resolve(p));
  });
});
const address = `http://127.0.0.1:${port}/?query=INSERT%20INTO%20tintwise.records%20FORMAT%20JSONEachRow`;

const { server, url } = await startServer(page_dir);
const browser = await chromium.launch(launchOptions());
let status = 1;
try {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  // Uncaught exceptions only: the posts to the address while it is down are console errors.
  const pageErrors = watchErrors(page, { console: false });
  const args = `--fixed-step 0.0166667 --seed 11 --analytics-collector ${address} --analytics-batch 5 --analytics-flush-seconds 1`;
  const open = async () => {
    await page.goto(url + "?args=" + encodeURIComponent(args));
    await started(page);
  };
  const play = (lines, seconds) => playOn(page, lines, seconds);
  const stored = () => page.evaluate(() => {
    const ids = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key.startsWith("tintwise:analytics_outbox.jsonl:")) ids.push(key.slice(key.lastIndexOf(":") + 1));
    }
    return ids;
  });

  await open();
  let dump = await play(
      "until IntroPhrase/NextStepButton interactable 20\nwait 1\npress NextStepButton\n" +
      "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n" +
      "until LivesTip/NextStepButton interactable 5\nkey Enter\n" +
      "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\nuntil PlayButton interactable 10\nwait 3");
  const waiting = await stored();
  check(waiting.length > 5 && waiting.length === dump.sections.analyticsOutbox.unsent,
        `with the address down, ${waiting.length} rows wait in the page's storage`);
  check(dump.errors.filter((e) => /posting a batch failed/.test(e)).length === 1,
        "the failing streak is one error line");

  await open();  // the tab closed and opened again
  const after = await stored();
  check(waiting.every((id) => after.includes(id)), "the rows are still there after a reload");

  await new Promise((resolve) => collector.listen(port, "127.0.0.1", resolve));
  for (let i = 0; i < 60 && (await play("wait 5")).sections.analyticsOutbox.unsent > 0; ++i) { /* retrying */ }
  const posted = rows.map((r) => r.id);
  check(waiting.every((id) => posted.includes(id)), `every waiting row was posted (${posted.length} rows in all)`);
  check(new Set(posted.slice(0, waiting.length)).size === waiting.length &&
        posted.slice(0, waiting.length).every((id) => waiting.includes(id)), "the earlier run's rows went first");
  check(rows.every((r) => r.platform === "emscripten" && r.kind && Array.isArray(r["params.name"])),
        "each is a row for the database, from the web");
  check((await stored()).length === 0, "the page's storage is empty again");
  check(pageErrors.length === 0, "no page error " + JSON.stringify(pageErrors));
  status = run.failed ? 1 : 0;
} catch (error) {
  check(false, "the run: " + error.message);
} finally {
  await browser.close();
  server.kill();
  collector.close();
}
console.log(summary());
process.exit(status);
