// The browser test of the installable, offline page and of the progress the browser keeps, on a
// phone's screen (Debian's chromium, headless):
//   - the service worker keeps every file of the build in the build's cache, and Chromium finds
//     the page installable;
//   - a won icon and a lost life, then a reload: the icon number, the lives and the tutorial
//     done are kept (the commit reached IndexedDB within a second);
//   - offline, a reload starts the game from the cache and an icon plays;
//   - a second tab says the game is open elsewhere and starts by itself once the first closes;
//   - storage refused (as in a private window): the game plays its tutorial and the log says so
//     once;
//   - storage full mid-game: the game plays on, says so once, and what was stored is unchanged.
//
//   node web/test/app.mjs BUILD_WEB
//
// Prints one "N passed, N failed" line at the end; exits 1 when a check failed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { startServer, launchOptions, phone, checks, play, started } from "./harness.mjs";

const pageDir = process.argv[2];
if (!pageDir || !fs.existsSync(path.join(pageDir, "index.html"))) {
  console.error("usage: node web/test/app.mjs BUILD_WEB (a folder make web built)");
  process.exit(2);
}
const { counts, check } = checks();
const args = "?args=" + encodeURIComponent("--fixed-step 0.0166667 --seed 11");

// The tutorial as a first start shows it, up to the main menu.
const tutorial =
    "until IntroPhrase/NextStepButton interactable 30\nwait 1\npress NextStepButton\n" +
    "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n" +
    "until LivesTip/NextStepButton interactable 5\nkey Enter\n" +
    "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\nuntil PlayButton interactable 10\nwait 0.5";

// Plays the icon on the screen: `wrong` first presses a color that is not the icon's (a life);
// `won` is called on the win screen, before its Next.
async function playIcon(page, dump, wrong = false, won = async () => {}) {
  const icon = dump.sections.game.icon;
  let lines = "";
  if (wrong) {
    const bad = icon.candidates.find((c) => !icon.resultColors.includes(c));
    lines += `press Palette/${bad}\nwait 1.2\n`;
  }
  for (const color of icon.resultColors)
    if (icon.pressedColors.includes(color)) lines += `press Palette/${color}\nwait 0.6\n`;
  await won(await play(page, lines + "wait 0.3"));
  return play(page, "until NextButton interactable 5\npress NextButton\nwait 0.5");
}

// The game's log lines that match `re`.
const logged = (page, re) => page.evaluate((source) =>
  window.tintwise.log.filter((l) => new RegExp(source).test(l)), re.source);

// Whether the browser's storage holds every change but the log's within `ms`.
const stored = (page, ms) =>
  page.waitForFunction(() => window.tintwise.storage.settled(), null, { timeout: ms, polling: 20 })
      .then(() => true, () => false);

const { server, port } = await startServer(pageDir);
// localhost, not 127.0.0.1: the address Chromium's installability and secure-context rules
// name, and the one a phone's own test setup uses.
const url = `http://localhost:${port}/`;
const browser = await chromium.launch(launchOptions());
// A profile on the disk: Chromium installs nothing from a private (incognito) context.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tintwise-app-"));
let status = 1;
try {
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions(), ...phone });
  const errors = [];
  context.on("console", (msg) => { if (msg.type() === "error") errors.push(msg.text()); });
  let page = context.pages()[0] || await context.newPage();
  page.on("pageerror", (error) => errors.push("page error: " + error.message));
  await page.goto(url + args);
  await started(page);

  // ---- the offline copy and the manifest ----
  const cache = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    // The install may still be fetching: the build's cache is complete once its list is in.
    for (let i = 0; i < 600; ++i) {
      const names = (await caches.keys()).filter((n) => n.startsWith("tintwise-"));
      for (const name of names) {
        const c = await caches.open(name);
        const list = await c.match("build.json");
        if (list) {
          const files = (await list.json()).files;
          let missing = 0;
          for (const [file] of files) if (!(await c.match(file))) ++missing;
          return { name, names, files: files.length, missing, active: !!registration.active };
        }
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    return null;
  });
  check(cache && cache.missing === 0 && cache.names.length === 1 && cache.files > 100,
        "the service worker keeps every file of the build in one cache " + JSON.stringify(cache));
  const cdp = await context.newCDPSession(page);
  const installability = await cdp.send("Page.getInstallabilityErrors");
  check(installability.installabilityErrors.length === 0,
        "Chromium finds the page installable " + JSON.stringify(installability.installabilityErrors));
  const manifest = await cdp.send("Page.getAppManifest");
  check(manifest.errors.length === 0 && /"display": "standalone"/.test(manifest.data) &&
        /maskable/.test(manifest.data), "the app manifest has no error, a standalone display and a maskable icon");
  await cdp.detach();

  // ---- progress kept across a reload ----
  let dump = await play(page, tutorial);
  check(dump.scenes.includes("MainMenu") && dump.store.TutorialDone === 1, "the tutorial is done");
  dump = await play(page, "press PlayButton\nwait 2.5");
  dump = await playIcon(page, dump, /*wrong=*/true, async (onWin) => {
    check(onWin.store.IconNumber === 2, "icon 1 is won");
    check(await stored(page, 1000), "the win reached the browser's storage within a second");
  });
  check(dump.sections.game.iconNumber === 2 && dump.sections.game.lifes === 4,
        `icon 1 won with a life lost (icon ${dump.sections.game.iconNumber}, lives ${dump.sections.game.lifes})`);
  await page.reload();
  await started(page);
  dump = await play(page, "until PlayButton interactable 30\nwait 0.2");
  check(dump.store.IconNumber === 2 && dump.store.Lifes === 4 && dump.store.TutorialDone === 1 &&
        dump.scenes.includes("MainMenu"),
        `a reload keeps the icon number, the lives and the tutorial done (${dump.store.IconNumber}, ` +
        `${dump.store.Lifes}, ${dump.store.TutorialDone}, ${dump.scenes})`);
  const persisted = await logged(page, /browser storage: (persistent|not made persistent)/);
  check(persisted.length === 1, "the log says whether persistent storage was granted " + JSON.stringify(persisted));

  // ---- offline ----
  await context.setOffline(true);
  await page.reload();
  await started(page);
  dump = await play(page, "until PlayButton interactable 30\npress PlayButton\nwait 2.5");
  check(dump.sections.game.iconNumber === 2, "offline, a reload starts the game at icon 2");
  dump = await playIcon(page, dump);
  check(dump.sections.game.iconNumber === 3 && dump.errors.length === 0,
        "offline, icon 2 plays and is won " + JSON.stringify(dump.errors));
  check(await stored(page, 1000), "offline, the win is stored too");
  await context.setOffline(false);

  // ---- two tabs ----
  const second = await context.newPage();
  await second.goto(url + args);
  await second.waitForFunction(() => window.tintwise && window.tintwise.elsewhere, null, { timeout: 20000 });
  const text = await second.locator("#message").textContent();
  check(/open in another tab/.test(text) && await second.locator("#message").isVisible(),
        "a second tab says the game is open elsewhere: " + JSON.stringify(text));
  dump = await play(page, "wait 0.2");
  check(dump.store.IconNumber === 3, "the first tab plays on");
  await page.close();
  await second.waitForFunction(() => window.tintwise && window.Module && window.Module.calledRun, null,
                               { timeout: 30000 });
  dump = await play(second, "until PlayButton interactable 30\nwait 0.2");
  check(dump.store.IconNumber === 3, "once the first tab closes the second starts, with its progress");
  page = second;
  check(errors.length === 0, "the console shows no error" + (errors.length ? ":\n  " + errors.join("\n  ") : ""));
  await context.close();

  // ---- storage refused, as in a private window ----
  const refused = await browser.newContext(phone);
  await refused.addInitScript(() => {
    IDBFactory.prototype.open = () => {
      throw new DOMException("The user denied permission to access the database.", "SecurityError");
    };
  });
  page = await refused.newPage();
  await page.goto(url + args);
  await started(page);
  dump = await play(page, tutorial);
  check(dump.scenes.includes("MainMenu") && dump.store.TutorialDone === 1,
        "with storage refused the game plays (the tutorial, through to the menu)");
  const warned = await logged(page, /browser storage/);
  check(warned.length === 1 && /refused/.test(warned[0]), "and the log says so once " + JSON.stringify(warned));
  await refused.close();

  // ---- storage full in the middle of a game ----
  const full = await browser.newContext(phone);
  await full.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...a) {
      if (sessionStorage.getItem("full")) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      return put.apply(this, a);
    };
  });
  page = await full.newPage();
  await page.goto(url + args);
  await started(page);
  dump = await play(page, tutorial);
  await page.evaluate(() => sessionStorage.setItem("full", "1"));
  dump = await play(page, "press PlayButton\nwait 2.5");
  dump = await playIcon(page, dump);
  check(dump.sections.game.iconNumber === 2, "with storage full the game plays on (an icon won)");
  const full1 = await logged(page, /browser storage: full/);
  check(full1.length === 1, "and the log says so once " + JSON.stringify(full1));
  await page.evaluate(() => sessionStorage.removeItem("full"));
  await page.close();
  page = await full.newPage();
  await page.goto(url + args);
  await started(page);
  dump = await play(page, "until PlayButton interactable 30\nwait 0.2");
  check(dump.store.TutorialDone === 1 && (dump.store.IconNumber ?? 1) === 1 && dump.errors.length === 0,
        "what was stored before it filled is unchanged and opens cleanly " +
        JSON.stringify([dump.store.TutorialDone, dump.store.IconNumber, dump.errors]));
  await full.close();
  status = counts.failed ? 1 : 0;
} catch (error) {
  check(false, "the run: " + error.message);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`web app: ${counts.passed} passed, ${counts.failed} failed`);
process.exit(status);
