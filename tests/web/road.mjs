// The game in headless Chromium, played by touch events only. Loads the test page (the game
// built with its test hooks), plays a play script (tests/e2e/carrots.script: the same taps and
// drags, aimed at the positions the hooks give for the objects the script names), reloads and
// checks that the coins were kept, and saves screenshots and the page's figures. The road runs as
// the desktop's does: seed 1, carrots the only game the hub offers (every listed game is in the
// page all the same, and the test checks that it is).
//
//   node tests/web/road.mjs [--page DIR] [--script FILE] [--out DIR] [--chromium PATH]
//
// Exit status 0 when the road passed; every step is printed.
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { startServer } from "../../tools/web/serve.mjs";
import { parseScript } from "./script.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const options = {
  page: path.join(root, "build/web-test"),
  script: path.join(root, "tests/e2e/carrots.script"),
  out: path.join(root, "build/web-test-shots"),
  chromium: process.env.CHROMIUM || "/usr/bin/chromium",
  width: 1280,
  height: 720,
};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error("usage: node tests/web/road.mjs [--page DIR] [--script FILE] [--out DIR] [--chromium PATH]");
    process.exit(2);
  }
  options[key] = path.resolve(process.argv[i + 1]);
}

const started = Date.now();
const say = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1).padStart(6)} s] ${text}`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The desktop road's command line (tests/e2e/CMakeLists.txt), passed through the page.
const gameArguments = ["--seed", "1", "--set", 'shell.miniGames=["carrots"]'];

class Failure extends Error {}

// Console lines of the page: the game's log ("[info] ...") and the page's own.
class PageLog {
  constructor() {
    this.lines = [];
  }
  add(text) {
    this.lines.push(text);
  }
  since(mark, text) {
    for (let i = mark; i < this.lines.length; ++i) if (this.lines[i].includes(text)) return true;
    return false;
  }
}

// Plays one script on the page by touch; positions come from the page's test hooks.
class Player {
  constructor(page, touch, log, shots) {
    this.page = page;
    this.touch = touch;
    this.log = log;
    this.shots = shots;
    this.mark = 0;
    this.pointer = null;
    this.down = false;
    this.quit = false;
  }

  hook(name, arg) {
    return this.page.evaluate(
      (n, a) => JSON.parse(Module.ccall(n, "string", ["string"], [a])),
      name, arg);
  }

  // Two animation frames: the game has had a frame to see what was sent.
  frames(n = 2) {
    return this.page.evaluate((count) => new Promise((resolve) => {
      const next = (left) => (left <= 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
      next(count);
    }), n);
  }

  async place(target, where) {
    if (target.point) return { x: target.point[0], y: target.point[1] };
    let found;
    if (target.path.includes("*")) {
      found = (await this.hook("farm_test_rects", target.path))[0];
    } else {
      const state = await this.hook("farm_test_state", target.path);
      if (state === "missing") throw new Failure(`${where}: no object '${target.path}'`);
      if (state !== "active") throw new Failure(`${where}: object '${target.path}' is not active`);
      found = (await this.hook("farm_test_rects", target.path))[0];
    }
    if (!found) throw new Failure(`${where}: cannot place the pointer on '${target.path}'`);
    return { x: found.centerX, y: found.centerY };
  }

  async send(type, at) {
    const touchPoints = type === "touchEnd" ? [] : [{ x: at.x, y: at.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await this.touch.send("Input.dispatchTouchEvent", { type, touchPoints });
  }

  async press(at) {
    if (this.down) await this.send("touchMove", at);
    else await this.send("touchStart", at);
    this.pointer = at;
    this.down = true;
  }

  async release() {
    if (!this.down) return;
    // What the release causes comes after the action, as with the game's own runner; the game
    // may log it before the browser has answered the touch.
    this.releaseMark = this.log.lines.length;
    await this.send("touchEnd", this.pointer);
    this.down = false;
  }

  async tap(at) {
    await this.press(at);
    await this.frames();
    await this.release();
    await this.frames();
  }

  // The pointer pressed from `from` to `to` over `seconds`, a touch move each display frame.
  async glide(from, to, seconds) {
    const t0 = Date.now();
    for (;;) {
      const t = seconds <= 0 ? 1 : Math.min(1, (Date.now() - t0) / (seconds * 1000));
      await this.press({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t });
      if (t >= 1) break;
      await this.frames(1);
    }
  }

  async until(text, seconds, where) {
    const deadline = Date.now() + seconds * 1000;
    while (!this.log.since(this.mark, text)) {
      if (Date.now() > deadline) throw new Failure(`${where}: "${text}" was not logged in time`);
      await sleep(20);
    }
  }

  async run(actions) {
    for (const a of actions) {
      if (this.quit) return;
      const where = `line ${a.line}`;
      switch (a.kind) {
        case "wait":
          await sleep(a.seconds * 1000);
          break;
        case "until":
          await this.until(a.text, a.seconds ?? 30, where);
          break;
        case "tap":
          await this.tap(await this.place(a.a, where));
          break;
        case "press":
          await this.press(await this.place(a.a, where));
          await this.frames();
          break;
        case "move": {
          const to = await this.place(a.a, where);
          await this.glide(this.pointer || to, to, a.seconds ?? 0);
          break;
        }
        case "release":
          await this.release();
          await this.frames();
          break;
        case "drag": {
          const from = await this.place(a.a, where);
          const to = await this.place(a.b, where);
          await this.press(from);
          await this.frames();
          await this.glide(from, to, a.seconds ?? 0);
          await this.release();
          await this.frames();
          break;
        }
        case "tap-all": {
          const found = await this.hook("farm_test_rects", a.text);
          for (const f of found) {
            // Each one as it is now: gone meanwhile, it is skipped.
            if ((await this.hook("farm_test_state", f.path)) !== "active") continue;
            const now = (await this.hook("farm_test_rects", f.path))[0];
            if (now) await this.tap({ x: now.centerX, y: now.centerY });
          }
          break;
        }
        case "expect": {
          const state = await this.hook("farm_test_state", a.text);
          if (state !== a.value) throw new Failure(`${where}: '${a.text}' is ${state}, expected ${a.value}`);
          break;
        }
        case "expect-pref": {
          const value = await this.hook("farm_test_pref", a.text);
          const [lo, hi] = a.value.includes("..") ? a.value.split("..").map(Number) : [Number(a.value), Number(a.value)];
          if (value === null || !(value >= lo && value <= hi)) {
            throw new Failure(`${where}: preference ${a.text} is ${value}, expected ${a.value}`);
          }
          say(`${where}: preference ${a.text} is ${value}`);
          break;
        }
        case "expect-log":
          if (!this.log.since(0, a.text)) throw new Failure(`${where}: expected a log line with "${a.text}"`);
          break;
        case "shot": {
          const file = path.join(this.shots, path.basename(a.text));
          await this.page.screenshot({ path: file });
          say(`${where}: ${path.relative(root, file)}`);
          break;
        }
        case "repeat":
          for (let i = 0; i < a.count && !this.quit; ++i) await this.run(a.body);
          break;
        case "loop-until": {
          const mark = this.mark;
          const deadline = Date.now() + (a.seconds ?? 30) * 1000;
          for (;;) {
            await this.run(a.body);
            if (this.log.since(mark, a.text) || this.quit) break;
            if (Date.now() > deadline) throw new Failure(`${where}: "${a.text}" was not logged in time`);
            await this.frames(1);
          }
          break;
        }
        case "quit":
          this.quit = true;
          break;
        default:
          throw new Failure(`${where}: unknown action ${a.kind}`);
      }
      // As in the game's own runner: "until" reads what was logged after the previous action.
      if (a.kind !== "repeat" && a.kind !== "loop-until") {
        this.mark = this.releaseMark ?? this.log.lines.length;
      }
      this.releaseMark = undefined;
    }
  }
}

async function loadPage(page, url, log) {
  const t0 = Date.now();
  const errors = log.lines.length;
  await page.goto(url, { waitUntil: "load" });
  for (;;) {
    const state = await page.evaluate(() => ({ first: window.farmFirstFrameMs, exit: window.farmExitCode }));
    if (state.first !== undefined) return { firstFrameMs: state.first, loadMs: Date.now() - t0 };
    if (state.exit !== undefined) throw new Failure(`the game ended at load (exit status ${state.exit})`);
    const error = log.lines.slice(errors).find((l) => l.startsWith("pageerror: "));
    if (error) throw new Failure(`the page failed to load: ${error}`);
    if (Date.now() - t0 > 120000) throw new Failure("the game drew no frame within 120 s");
    await sleep(100);
  }
}

// Display frames a second over `seconds`, as the page's animation frames count them (the game
// draws one a frame, on the page's thread).
function frameRate(page, seconds) {
  return page.evaluate((s) => new Promise((resolve) => {
    let frames = 0;
    const t0 = performance.now();
    const tick = () => {
      frames++;
      if (performance.now() - t0 < s * 1000) requestAnimationFrame(tick);
      else resolve(frames / ((performance.now() - t0) / 1000));
    };
    requestAnimationFrame(tick);
  }), seconds);
}

async function main() {
  for (const file of ["index.html", "farm.js", "farm.wasm", "farm.data"]) {
    if (!existsSync(path.join(options.page, file))) {
      console.error(`road: ${path.join(options.page, file)} is missing: build it with bash tools/web.sh --test-page`);
      process.exit(2);
    }
  }
  const actions = parseScript(await readFile(options.script, "utf8"), options.script);
  await mkdir(options.out, { recursive: true });
  const { server, url } = await startServer(options.page, 0);
  say(`serving ${path.relative(root, options.page)} at ${url}`);

  const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-gpu-sandbox", "--no-first-run", "--no-default-browser-check",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows", `--window-size=${options.width},${options.height}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: options.chromium, headless: true, args,
    protocolTimeout: 180000 });
  const figures = {};
  const allLines = [];
  let failed = null;
  try {
    say(`browser: ${await browser.version()}`);
    // A fresh profile: the browser's storage starts empty.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: options.width, height: options.height, deviceScaleFactor: 1,
      hasTouch: true, isMobile: true, isLandscape: true });
    const log = new PageLog();
    page.on("console", (m) => {
      log.add(m.text());
      allLines.push(m.text());
      if (/^\[(warning|error)\]|^farm:/.test(m.text())) say(`page: ${m.text()}`);
    });
    page.on("pageerror", (e) => {
      log.add("pageerror: " + e.message);
      say(`page error: ${e.message}`);
    });
    await page.evaluateOnNewDocument((a) => { window.farmExtraArguments = a; }, gameArguments);
    const touch = await page.createCDPSession();
    await touch.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });

    const loaded = await loadPage(page, url, log);
    figures.firstFrameMs = Math.round(loaded.firstFrameMs);
    say(`first frame ${figures.firstFrameMs} ms after the page started`);
    figures.transferredBytes = await page.evaluate(() =>
      performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
        .reduce((sum, e) => sum + (e.transferSize || 0), 0));
    say(`downloaded ${(figures.transferredBytes / 1048576).toFixed(2)} MiB (compressed)`);
    // Every game of the list is in the page's asset tree.
    const shipped = await page.evaluate(() => {
      const text = new TextDecoder().decode(Module.FS.readFile("/assets/scenes/minigames.json"));
      const list = JSON.parse(text.split("\n").filter((l) => !/^\s*\/\//.test(l)).join("\n"));
      return list.games.map((g) => [g.game,
        Module.FS.analyzePath(`/assets/scenes/${g.game}/${g.game}.json`).exists]);
    });
    const missing = shipped.filter(([, found]) => !found).map(([game]) => game);
    if (shipped.length === 0 || missing.length > 0) {
      throw new Failure(`games listed but not in the page: ${missing.join(", ") || "(no list)"}`);
    }
    figures.games = shipped.map(([game]) => game);
    say(`the page has every listed game: ${figures.games.join(", ")}`);

    // Browsers let sound start only after a touch: the game's audio wakes with the first one.
    const audioState = () => page.evaluate(() => {
      const c = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return c ? c.state : "none";
    });
    // Headless Chromium lets every page play at once, whatever its autoplay policy: the test
    // holds the sound as a browser on a phone does before the first touch.
    await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.suspend());
    figures.audioBeforeTouch = await audioState();
    const player = new Player(page, touch, log, options.out);
    await player.run(actions);
    figures.audioAfterTouch = await audioState();
    say(`sound before the first touch: ${figures.audioBeforeTouch}, after: ${figures.audioAfterTouch}`);
    if (figures.audioBeforeTouch !== "suspended") throw new Failure(`before any touch the sound is ${figures.audioBeforeTouch}, not suspended`);
    if (figures.audioAfterTouch !== "running") throw new Failure(`after the road the sound is ${figures.audioAfterTouch}`);
    figures.frameRateHub = Math.round(await frameRate(page, 3) * 10) / 10;
    say(`${figures.frameRateHub} frames a second in the hub`);
    const coins = await player.hook("farm_test_pref", "Coins");
    say(`the road is done: ${coins} coins`);

    // The engine's HTTP client in the browser (fetch), against the page's own server.
    const http = async (target, maxBytes = -1) => {
      const id = await page.evaluate((u, m) => Module.ccall("farm_test_http_get", "number",
        ["string", "number"], [u, m]), target, maxBytes);
      for (let i = 0; i < 200; ++i) {
        const r = await page.evaluate((n) => JSON.parse(Module.ccall("farm_test_http_result",
          "string", ["number"], [n])), id);
        if (r !== null) return r;
        await sleep(50);
      }
      throw new Failure(`the request for ${target} did not end`);
    };
    const httpCases = [
      // url, max bytes, status, network error, HTTP error, error text
      [url + "index.html", -1, 200, false, false, ""],
      [url + "no-such-file", -1, 404, false, true, "HTTP 404 Not Found"],
      [url + "farm.js", 1000, 0, true, false, "response too large"],
      ["ftp://127.0.0.1/", -1, 0, true, false, "scheme \"ftp\" is not allowed (only http and https)"],
      ["http://example.com/", -1, 0, true, false, "plain http is only allowed to loopback hosts; use https"],
      ["http://", -1, 0, true, false, "invalid URL"],
    ];
    for (const [target, maxBytes, status, networkError, httpError, error] of httpCases) {
      const r = await http(target, maxBytes);
      const got = [r.status, r.networkError, r.httpError, r.error];
      if (JSON.stringify(got) !== JSON.stringify([status, networkError, httpError, error])) {
        throw new Failure(`GET ${target}: got ${JSON.stringify(got)}, expected ${JSON.stringify([status, networkError, httpError, error])}`);
      }
      if (status === 200 && r.size <= 0) throw new Failure(`GET ${target}: an empty body`);
    }
    say(`HTTP through the browser: ${httpCases.length} requests answered as on the desktop`);

    // The browser's storage keeps them across a reload.
    await page.evaluate(() => Module.farmStorageIdle());
    log.lines.length = 0;
    // On a slow line, so that the loading bar can be seen.
    const network = await page.createCDPSession();
    await network.send("Network.enable");
    await network.send("Network.setCacheDisabled", { cacheDisabled: true });
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 40, downloadThroughput: 3 * 1048576, uploadThroughput: 1048576 });
    const reloading = loadPage(page, url, log);
    await sleep(1800);
    await page.screenshot({ path: path.join(options.out, "loading.png") });
    const reloaded = await reloading;
    await network.send("Network.emulateNetworkConditions",
      { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    say(`reloaded on a 3 MiB/s line: first frame ${Math.round(reloaded.firstFrameMs)} ms`);
    await sleep(1500);
    const kept = await player.hook("farm_test_pref", "Coins");
    await page.screenshot({ path: path.join(options.out, "reloaded_title.png") });
    if (kept !== coins) throw new Failure(`after the reload the coins are ${kept}, before ${coins}`);
    say(`after the reload the coins are still ${kept}`);
    figures.coins = kept;

    // Portrait: the picture asking to turn the device covers the game.
    await page.setViewport({ width: 420, height: 860, deviceScaleFactor: 1, hasTouch: true,
      isMobile: true, isLandscape: false });
    await sleep(600);
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    await page.screenshot({ path: path.join(options.out, "portrait.png") });
    if (turn === "none") throw new Failure("in portrait the turn-the-device picture is not shown");
    // A wide landscape window: the canvas follows it.
    await page.setViewport({ width: 1600, height: 720, deviceScaleFactor: 1, hasTouch: true,
      isMobile: true, isLandscape: true });
    await sleep(800);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    await page.screenshot({ path: path.join(options.out, "wide.png") });
    if (canvas[0] !== 1600 || canvas[1] !== 720) throw new Failure(`after a resize to 1600x720 the canvas is ${canvas.join("x")}`);
    say(`resized: the canvas is ${canvas.join("x")}`);
  } catch (e) {
    failed = e;
  } finally {
    await browser.close();
    server.close();
  }
  await writeFile(path.join(options.out, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  await writeFile(path.join(options.out, "console.txt"), allLines.join("\n") + "\n");
  if (failed) {
    console.error(`road: FAILED: ${failed instanceof Failure ? failed.message : failed.stack}`);
    console.log("0 passed, 1 failed");
    process.exit(1);
  }
  say(`figures in ${path.relative(root, path.join(options.out, "figures.json"))}`);
  console.log("1 passed, 0 failed");
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
