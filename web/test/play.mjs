// The browser test: Debian's chromium, headless, opens the page from a local static server and
// plays it through the page's driver (window.tintwise) as tests/game/app/story_play_test.cpp
// plays the desktop binary: the tutorial, the menu's Play, three story icons, the dump checked
// at each step. Saves screenshots of the menu and the game (checked not black) and fails on any
// error line in the page's console.
//
//   node web/test/play.mjs BUILD_WEB [--shots DIR]
//
// Prints one "N passed, N failed" line at the end; exits 1 when a check failed.
import fs from "node:fs";
import path from "node:path";
import { checks, chromium, launchOptions, playOn, screenshotBright, started, startServer, watchErrors } from "./page.mjs";

const args = process.argv.slice(2);
const page_dir = args[0];
if (!page_dir || !fs.existsSync(path.join(page_dir, "index.html"))) {
  console.error("usage: node web/test/play.mjs BUILD_WEB [--shots DIR] (a folder make web built)");
  process.exit(2);
}
const shots = args.includes("--shots") ? args[args.indexOf("--shots") + 1] : path.join(page_dir, "test-shots");
fs.mkdirSync(shots, { recursive: true });
const { check, summary, ...run } = checks("web");

const { server, url } = await startServer(page_dir);
const browser = await chromium.launch(launchOptions());
let consoleErrors = [];
let status = 1;
try {
  const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
  consoleErrors = watchErrors(page);

  // The fixed clock and a seed, so the palette's order repeats (as the desktop test's).
  const begun = Date.now();
  await page.goto(url + "?args=" + encodeURIComponent("--fixed-step 0.0166667 --seed 11"));
  await started(page);
  check(true, `the game started in ${Date.now() - begun} ms`);

  const play = (lines, seconds) => playOn(page, lines, seconds);
  const game = (dump) => dump.sections.game;

  // The tutorial's four steps, as a first start shows them.
  let dump = await play(
      "until IntroPhrase/NextStepButton interactable 20\nwait 1\npress NextStepButton\n" +
      "until Bart/Palette/6 interactable 5\npress Bart/Palette/6\n" +
      "until LivesTip/NextStepButton interactable 5\nkey Enter\n" +
      "until PowerUpsTip/NextStepButton interactable 5\nkey Enter\n");
  check(dump.errors.length === 0, "the tutorial logged no error " + JSON.stringify(dump.errors));
  check(dump.sections.app.renderer === "window", "the page draws with the window renderer");
  check(dump.sections.app.audio === "device", "the sound device is open (Web Audio)");

  dump = await play("until PlayButton interactable 10\nwait 1");
  check(dump.scenes.includes("MainMenu"), "the main menu is up after the tutorial");
  const menuBright = await screenshotBright(page, path.join(shots, "menu.png"));
  check(menuBright > 0.2, `the menu's screenshot is not black (${(menuBright * 100).toFixed(0)} % bright)`);

  dump = await play("press PlayButton\nwait 2.5");
  check(game(dump).iconNumber === 1, "Play opens the first story icon");
  const gameBright = await screenshotBright(page, path.join(shots, "game.png"));
  check(gameBright > 0.2, `the game's screenshot is not black (${(gameBright * 100).toFixed(0)} % bright)`);

  for (let n = 1; n <= 3; ++n) {
    const icon = game(dump).icon;
    if (!check(icon && typeof icon === "object", `icon ${n} is on the screen`)) break;
    let lines = "";
    for (const color of icon.resultColors)
      if (icon.pressedColors.includes(color)) lines += `press Palette/${color}\nwait 0.6\n`;  // not placed yet
    lines += "wait 0.8\n";
    dump = await play(lines);
    if (n === 1) await page.screenshot({ path: path.join(shots, "win.png") });
    dump = await play("press NextButton\nwait 0.5");
    check(game(dump).iconNumber === n + 1, `icon ${n} done: the next is icon ${game(dump).iconNumber}`);
    check(dump.errors.length === 0, `icon ${n} logged no error`);
  }
  dump = await play("wait 0.5");
  check(dump.store.IconNumber === 4, `the store holds icon 4 (${dump.store.IconNumber})`);
  check(game(dump).soundsPlayed.includes("COLOR_RIGHT"), "a right color was heard");
  check(dump.sections.app.pictures_decoded_in_place.length === 0,
        "no picture was decoded on the page's thread " +
        JSON.stringify(dump.sections.app.pictures_decoded_in_place));
  check(game(dump).lifes === 5, "no life was lost");
  check(consoleErrors.length === 0, "the console shows no error" +
        (consoleErrors.length ? ":\n  " + consoleErrors.join("\n  ") : ""));
  await page.close();

  // A static host that sends no isolation headers: the page's service worker adds them, after
  // one reload, and the game starts all the same.
  const plain = await startServer(page_dir, ["--plain"]);
  try {
    const other = await browser.newPage({ viewport: { width: 540, height: 960 } });
    await other.goto(plain.url);
    await started(other);
    await other.evaluate(() => window.tintwise.script(
        "until IntroPhrase/NextStepButton interactable 30\necho plain-ready\n"));
    await other.waitForFunction(() => window.tintwise.printedAt["plain-ready"], null, { timeout: 60000 });
    check(await other.evaluate(() => self.crossOriginIsolated),
          "from a plain static host the page isolates itself and the tutorial opens");
    await other.close();
  } finally {
    plain.server.kill();
  }

  // A browser without WebGL gets a message in plain words instead of a blank page.
  const noGl = await chromium.launch(launchOptions(["--disable-3d-apis"]));
  try {
    const bare = await noGl.newPage();
    await bare.goto(url);
    const text = await bare.locator("#message").textContent({ timeout: 10000 });
    check(/WebGL/.test(text) && await bare.locator("#message").isVisible(),
          "without WebGL the page says so: " + JSON.stringify(text));
  } finally {
    await noGl.close();
  }
  status = run.failed ? 1 : 0;
} catch (error) {
  check(false, "the run: " + error.message);
  if (consoleErrors.length) console.log("console errors:\n  " + consoleErrors.join("\n  "));
} finally {
  await browser.close();
  server.kill();
}
console.log(summary());
process.exit(status);
