// The page on a phone, by touch alone: Debian's chromium with a phone's screen (412x915 CSS
// pixels at a pixel ratio of 2.625, touch, isMobile) and a browser's autoplay rule. A first
// start goes through the tutorial and five story icons, one of them with a wrong color, with
// real touches only: the driver never presses, it only tells where things are (the dump) and
// runs the frames (a fixed step). Then the phone is turned, a tab hidden and shown, and
// screenshots are saved at two phone sizes and turned.
//
//   node web/test/touch.mjs BUILD_WEB [--shots DIR]
//
// Prints one "N passed, N failed" line at the end; exits 1 when a check failed.
import fs from "node:fs";
import path from "node:path";
import { checks, chromium, gestureFreeEvaluate, launchOptions, phone as phoneContext, screenshotBright, scriptDriver,
         startServer, waitInPage, watchErrors } from "./page.mjs";

const args = process.argv.slice(2);
const pageDir = args[0];
if (!pageDir || !fs.existsSync(path.join(pageDir, "index.html"))) {
  console.error("usage: node web/test/touch.mjs BUILD_WEB [--shots DIR] (a folder make web built)");
  process.exit(2);
}
const shots = args.includes("--shots") ? args[args.indexOf("--shots") + 1] : path.join(pageDir, "test-shots");
fs.mkdirSync(shots, { recursive: true });
const { check, summary, ...run } = checks("touch");

const phone = phoneContext.viewport;
const { server, url } = await startServer(pageDir);
// As a phone's browser: no sound before the first touch.
const browser = await chromium.launch(launchOptions(["--autoplay-policy=document-user-activation-required"]));
let consoleErrors = [];
const began = Date.now();
let storyAt = began;
let status = 1;
try {
  const context = await browser.newContext(phoneContext);
  const page = await context.newPage();
  // The browser's notice that SDL's touch handler asks to cancel a touchcancel (which cannot
  // be) is not the game's.
  consoleErrors = watchErrors(page, { ignore: /^Ignored attempt to cancel a touchcancel event/ });
  const cdp = await context.newCDPSession(page);
  // Nothing but the touches may count as the player's gestures (page.evaluate would).
  const evaluate = gestureFreeEvaluate(cdp);
  await page.goto(url + "?args=" + encodeURIComponent("--fixed-step 0.0166667 --seed 11"));
  await waitInPage(evaluate, () => window.tintwise && window.Module && window.Module.calledRun);
  const play = scriptDriver(evaluate);
  const game = (dump) => dump.sections.game;

  // ---- Where things are: the dump's canvas rectangles, in the page's CSS pixels ----------------
  // The first visible object NAME, as the driver names them: "A/B" is a B anywhere below an A.
  const find = (dump, name) => {
    const want = name.split("/");
    return dump.objects.find((o) => {
      if (!o.visible || !o.rect) return false;
      const parts = o.path.split("/");
      if (parts[parts.length - 1] !== want[want.length - 1]) return false;
      let i = 0;
      for (const part of parts.slice(0, -1)) if (i < want.length - 1 && part === want[i]) ++i;
      return i === want.length - 1;
    });
  };
  const cssPerPixel = async (dump) =>
    (await evaluate(() => document.getElementById("canvas").clientWidth)) / dump.sections.app.output[0];
  const toPage = (dump, k, x, y) => {
    const v = dump.sections.app.viewport;
    return { x: (v.x + x * v.scale) * k, y: (v.y + y * v.scale) * k };
  };
  const centreOf = async (dump, name) => {
    const o = find(dump, name);
    if (!o) throw new Error("nothing visible is named " + name);
    return toPage(dump, await cssPerPixel(dump), o.rect[0] + o.rect[2] / 2, o.rect[1] + o.rect[3] / 2);
  };

  // ---- Touches: the browser's own touch events, a few frames apart as a finger's are ---------
  const finger = (type, at, id = 0) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: at ? [{ x: at.x, y: at.y, id }] : [] });
  async function tapAt(at) {
    await finger("touchStart", at);
    await play("frames 3");
    await finger("touchEnd");
    return play("frames 2");
  }
  // Waits until NAME can be pressed, then taps its centre.
  async function tap(name, seconds = 20) {
    const dump = await play(`until ${name} interactable ${seconds}`);
    return tapAt(await centreOf(dump, name));
  }
  const audioState = () => evaluate(() => {
    const audio = window.Module.SDL2 && window.Module.SDL2.audioContext;
    return audio ? audio.state : "none";
  });

  // ---- The first start, by touch ---------------------------------------------------------------
  let dump = await play("until IntroPhrase/NextStepButton interactable 20\nwait 1");
  const app = dump.sections.app;
  check(app.output[0] === Math.floor(phone.width * 2.625) && app.output[1] === Math.floor(phone.height * 2.625),
        `the canvas has the screen's pixels (${app.output})`);
  check(Math.abs(app.viewport.scale * 1080 - app.output[0]) < 2,
        `portrait: the play area spans the screen's width (${app.viewport.x}, ${app.viewport.y}, ${app.viewport.scale})`);
  const stateBefore = await audioState();
  check(stateBefore === "suspended" && app.sounds.started === 0,
        `before any touch the sound waits (${stateBefore}) and nothing is started to come out late ` +
        `(${app.sounds.kept_silent} kept silent)`);

  dump = await tap("IntroPhrase/NextStepButton");
  const stateAfter = await audioState();
  check(stateAfter === "running", `the first touch starts the sound (${stateAfter})`);
  const silentBefore = dump.sections.app.sounds.kept_silent;
  dump = await tap("Bart/Palette/6");
  dump = await tap("LivesTip/NextStepButton");
  dump = await tap("PowerUpsTip/NextStepButton");
  dump = await play("until PlayButton interactable 10\nwait 1");
  check(dump.scenes.includes("MainMenu") && dump.store.TutorialDone === 1,
        `the tutorial is done by touch (${dump.store.TutorialDone})`);
  const sounds = dump.sections.app.sounds;
  check(sounds.started > 0 && sounds.kept_silent === silentBefore,
        `every sound since the first touch played (${sounds.started} started, none kept silent)`);
  // They come out: the mixer's channels empty as the browser plays them (in real time).
  const drained = await waitInPage(evaluate, () => window.tintwise.dump().sections.app.sounds.playing === 0, 10)
      .then(() => true, () => false);
  check(drained, "and came out: the browser plays the mixer's channels empty");

  // A press that slides off its button is no press, as with the mouse; a second finger is
  // ignored.
  const playAt = await centreOf(dump, "PlayButton");
  await finger("touchStart", playAt);
  await play("frames 3");
  await finger("touchMove", { x: playAt.x, y: playAt.y + 250 });
  await play("frames 2");
  await finger("touchEnd");
  dump = await play("wait 1");
  check(!dump.scenes.includes("Game"), "a touch slid off Play opens nothing");
  // Nor one the browser takes away (a system gesture, a call), though it ends where it began.
  await finger("touchStart", playAt);
  await play("frames 3");
  await finger("touchCancel");
  dump = await play("wait 1");
  check(!dump.scenes.includes("Game"), "a touch on Play that the browser cancels opens nothing");

  // The page is a game, not a document: a swipe down (pull to refresh), a double tap (zoom)
  // and a long press (its menu, text selection) change nothing of the page.
  await evaluate(() => { window.__stillHere = true; });
  const empty = { x: 30, y: phone.height / 2 };
  await finger("touchStart", empty);
  for (let y = empty.y; y < phone.height - 20; y += 60) await finger("touchMove", { x: empty.x, y });
  await finger("touchEnd");
  for (let i = 0; i < 2; ++i) { await finger("touchStart", empty); await finger("touchEnd"); }
  const menuPrevented = await evaluate(() => {
    const e = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.getElementById("canvas").dispatchEvent(e);
    return e.defaultPrevented;
  });
  dump = await play("frames 2");
  const pageState = await evaluate(() => ({
    here: window.__stillHere === true, scrolled: window.scrollY, zoom: window.visualViewport.scale,
    selection: String(window.getSelection()),
    touchAction: getComputedStyle(document.getElementById("canvas")).touchAction,
    select: getComputedStyle(document.body).userSelect,
  }));
  check(pageState.here && pageState.scrolled === 0 && pageState.zoom === 1 && menuPrevented &&
        pageState.selection === "" && pageState.touchAction === "none" && pageState.select === "none",
        `swipes, double taps and long presses leave the page as it is ${JSON.stringify(pageState)}`);
  check(dump.scenes.includes("MainMenu") && !dump.scenes.includes("Game"), "and press nothing");

  // Every phone's shape and a tablet's, either way up: the canvas has the screen's pixels, the
  // play area is whole on it, and the backgrounds reach every edge.
  for (const size of [{ width: 360, height: 640 }, { width: 360, height: 840 }, { width: 768, height: 1024 },
                      { width: 1024, height: 768 }, { width: 390, height: 844 }]) {
    const name = `${size.width}x${size.height}`;
    const d = await resize(size);
    const v = d.sections.app.viewport, out = d.sections.app.output;
    const file = await shot("shape-" + name);
    const corners = await cornerColors(file);
    check(v.x >= -0.5 && v.y >= -0.5 && v.x + 1080 * v.scale <= out[0] + 0.5 && v.y + 1920 * v.scale <= out[1] + 0.5 &&
          (Math.abs(v.x + 1080 * v.scale - out[0]) < 2 || Math.abs(v.y + 1920 * v.scale - out[1]) < 2) &&
          corners.every(([r, g, b]) => r + g + b > 150),
          `${name}: the play area fills the screen as far as it can, backgrounds to the corners ${JSON.stringify(corners)}`);
  }
  dump = await resize(phone);

  storyAt = Date.now();
  await screenshots("menu");

  await cdp.send("Input.dispatchTouchEvent",
                 { type: "touchStart", touchPoints: [{ x: playAt.x, y: playAt.y, id: 0 }] });
  await play("frames 2");
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [
    { x: playAt.x, y: playAt.y, id: 0 }, { x: 20, y: 20, id: 1 }] });
  await play("frames 2");
  await cdp.send("Input.dispatchTouchEvent",
                 { type: "touchEnd", touchPoints: [{ x: playAt.x, y: playAt.y, id: 0 }] });
  await play("frames 2");
  await finger("touchEnd");
  dump = await play("until Palette visible 10\nwait 2.5");
  check(game(dump) && game(dump).iconNumber === 1, "Play, with a second finger beside, opens the first icon");

  // Five story icons; the second one first gets a wrong color.
  for (let n = 1; n <= 5; ++n) {
    const icon = game(dump).icon;
    if (!check(icon && typeof icon === "object", `icon ${n} is on the screen`)) break;
    const lives = game(dump).lifes;
    if (n === 2) {
      const wrong = dump.objects.find((o) => o.visible && o.interactable && /\/Palette\/.*\/\d+$/.test(o.path) &&
                                            !icon.resultColors.includes(Number(o.name)));
      if (check(wrong, "a wrong color is on the palette")) {
        dump = await tap("Palette/" + wrong.name);
        dump = await play("wait 1");
        check(game(dump).lifes === lives - 1, `a wrong color costs a life (${game(dump).lifes})`);
      }
    }
    if (n === 1) await screenshots("game");
    for (const color of icon.resultColors) {
      if (!icon.pressedColors.includes(color)) continue;  // placed already
      dump = await tap("Palette/" + color);
      dump = await play("wait 0.6");
    }
    dump = await play("until NextButton interactable 10" + (n === 1 ? "\nwait 0.5" : ""));
    if (n === 1) await screenshots("win");
    check(find(dump, "NextButton"), `icon ${n} is won`);
    dump = await tap("NextButton");
    dump = await play("until Palette visible 10\nwait 0.5");
    check(game(dump).iconNumber === n + 1, `icon ${n} done by touch: the next is icon ${game(dump).iconNumber}`);
    check(dump.errors.length === 0, `icon ${n} logged no error ${JSON.stringify(dump.errors)}`);
  }
  check(dump.store.IconNumber === 6, `the store holds icon 6 (${dump.store.IconNumber})`);
  check(game(dump).lifes === 4, `one life lost, for the wrong color (${game(dump).lifes})`);

  // ---- Turned: every button stays on the screen and takes a touch ---------------------------
  dump = await resize({ width: phone.height, height: phone.width });
  const k = await cssPerPixel(dump);
  const buttons = dump.objects.filter((o) => o.visible && o.interactable && o.rect);
  const outside = buttons.filter((o) => {
    const a = toPage(dump, k, o.rect[0], o.rect[1]), b = toPage(dump, k, o.rect[0] + o.rect[2], o.rect[1] + o.rect[3]);
    return a.x < 0 || a.y < 0 || b.x > phone.height || b.y > phone.width;
  });
  check(buttons.length > 5 && outside.length === 0,
        `turned: all ${buttons.length} buttons are on the screen ${JSON.stringify(outside.map((o) => o.path))}`);
  await shot("turned");
  const turnedIcon = JSON.stringify(game(dump).icon);
  const right = game(dump).icon.resultColors.find((c) => game(dump).icon.pressedColors.includes(c));
  dump = await tap("Palette/" + right);
  dump = await play("wait 0.6");
  check(JSON.stringify(game(dump).icon) !== turnedIcon && game(dump).lifes === 4,
        `turned: a color takes a touch (${right})`);
  dump = await resize(phone);

  // ---- Away: a hidden tab rests as a minimised window, and comes back where it was -------------
  const before = dump;
  await setHidden(true);
  dump = await play("wait 5");
  const hiddenSound = await audioState();
  check(dump.sections.app.hidden && dump.sections.app.audio_paused && hiddenSound === "suspended" &&
        dump.frame - before.frame <= 1,
        `a hidden tab rests, its sound paused (${dump.frame - before.frame} frames behind it, ${hiddenSound})`);
  await setHidden(false);
  dump = await play("frames 2");
  const shownSound = await audioState();
  check(!dump.sections.app.hidden && !dump.sections.app.audio_paused && shownSound === "running",
        `shown again, it goes on (${shownSound})`);
  check(dump.time - before.time < 0.1, `the time away is not played (${(dump.time - before.time).toFixed(3)} s of game time)`);

  // ---- A notch: the play area keeps out of the safe-area insets, the backgrounds go under ----
  // (headless chromium has no notch: the page's probe gets the insets a phone's CSS would).
  await evaluate(() => { document.getElementById("safe-area").style.padding = "32px 0px 24px 0px"; });
  dump = await resize({ width: 360, height: 640 });
  const v = dump.sections.app.viewport, out = dump.sections.app.output;
  const ratio = out[1] / 640;
  check(Math.abs(v.safe_area[0] - 32 * ratio) < 1 && v.y >= 32 * ratio - 0.5 &&
        v.y + 1920 * v.scale <= out[1] - 24 * ratio + 0.5,
        `a 9:16 phone with a notch: the play area is below it and above the bar (${JSON.stringify(v)})`);
  await shot("notch-360x640");
  const homeAt = await centreOf(dump, "BackButton");
  check(homeAt.y > 32, `the top buttons are clear of the notch (Back at ${homeAt.y.toFixed(0)} px)`);
  await evaluate(() => { document.getElementById("safe-area").style.padding = ""; });
  dump = await resize(phone);

  check(consoleErrors.length === 0, "the console shows no error" +
        (consoleErrors.length ? ":\n  " + consoleErrors.join("\n  ") : ""));
  console.log(`the touch test took ${((Date.now() - began) / 1000).toFixed(1)} s ` +
              `(${((storyAt - began) / 1000).toFixed(1)} s to the menu), ${dump.frame} frames`);
  status = run.failed ? 1 : 0;

  async function shot(name) {
    const file = path.join(shots, `touch-${name}.png`);
    const bright = await screenshotBright(page, file);
    check(bright > 0.2, `${name}: the screenshot is not black (${(bright * 100).toFixed(0)} % bright)`);
    return file;
  }
  // The colors of a PNG's four corner pixels, [r, g, b] each.
  async function cornerColors(file) {
    const data = fs.readFileSync(file).toString("base64");
    return page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const g = new OffscreenCanvas(img.width, img.height).getContext("2d");
      g.drawImage(img, 0, 0);
      return [[0, 0], [img.width - 1, 0], [0, img.height - 1], [img.width - 1, img.height - 1]]
          .map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
    }, data);
  }
  // The screen as it is, at the phone's size and at a small phone's (360x640, 9:16).
  async function screenshots(name) {
    await shot(name + "-412x915");
    await resize({ width: 360, height: 640 });
    await shot(name + "-360x640");
    await resize(phone);
  }
  // The viewport at `size`, once the game has drawn a frame at it.
  async function resize(size) {
    await page.setViewportSize(size);
    // The page's resize comes with its next animation frames.
    const pixels = await evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(() => resolve([window.devicePixelRatio, innerWidth, innerHeight])))));
    for (let tries = 0; tries < 50; ++tries) {
      const d = await play("frames 2");
      if (Math.abs(d.sections.app.output[0] - Math.floor(size.width * pixels[0])) <= 1 &&
          Math.abs(d.sections.app.output[1] - Math.floor(size.height * pixels[0])) <= 1) return d;
    }
    throw new Error(`the game never drew at ${size.width}x${size.height}`);
  }
  // The page hidden or shown, as the browser says it when the tab goes behind another or the
  // phone locks (headless chromium keeps every tab visible).
  async function setHidden(hidden) {
    await evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => hidden ? "hidden" : "visible" });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  }
} catch (error) {
  check(false, "the run: " + error.message);
  if (consoleErrors.length) console.log("console errors:\n  " + consoleErrors.join("\n  "));
} finally {
  await browser.close();
  server.kill();
}
console.log(summary());
process.exit(status);
