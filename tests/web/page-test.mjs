// The web page in headless Chromium: it loads, draws, takes pointer input like a phone's
// touches, and draws the same frame as the desktop host's headless run.
//   node --experimental-websocket --test page-test.mjs   (PEBBLE_WEB_DIR, PEBBLE_DESKTOP,
//   PEBBLE_WEB_OUT name the page's folder, the desktop program and where pictures go)
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve as resolvePath } from "node:path";
import { Browser, serveDirectory } from "./devtools.mjs";
import { decodePng } from "./png.mjs";

const pageDir = process.env.PEBBLE_WEB_DIR;
const desktop = process.env.PEBBLE_DESKTOP;
const outDir = process.env.PEBBLE_WEB_OUT || join(pageDir, "web-test");
const [kWidth, kHeight] = [1280, 720];
mkdirSync(outDir, { recursive: true });

let server;
let browser;
let base;

before(async () => {
  server = await serveDirectory(pageDir);
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await Browser.launch();
});

// Each test's page is closed after it, so that pages do not compete for the machine.
const openPages = [];
afterEach(async () => {
  while (openPages.length) await openPages.pop().close().catch(() => {});
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
});

// Every node of a tree dump with its path of ancestors.
function* nodes(node, ancestors = []) {
  if (!node) return;
  yield [node, ancestors];
  for (const child of node.children || []) yield* nodes(child, [...ancestors, node]);
}

const find = (tree, predicate) => {
  for (const [node] of nodes(tree)) if (predicate(node)) return node;
  return null;
};

async function openPage(query) {
  const page = await browser.newPage(kWidth, kHeight);
  openPages.push(page);
  const started = Date.now();
  await page.navigate(`${base}?${query}`);
  await page.waitFor("window.pebble && window.pebble.frames() >= 1", "the first frame");
  return { page, firstFrameMs: Date.now() - started };
}

const sceneTree = (page) => page.evaluate("JSON.stringify(window.pebble.sceneTree())").then(JSON.parse);

// The active block of a tree dump (null when none).
const activeBlock = (tree) => find(tree, (n) => n.type === "GameBlock" && n.active);

// Waits until block `sequenceNumber` lies one row up; resolves to its node.
const blockRisen = (page, sequenceNumber) => page.waitFor(`(() => { const s = [window.pebble.sceneTree()];
    while (s.length) { const n = s.pop();
      if (n.type === "GameBlock" && n.sequenceNumber === ${sequenceNumber}) return n.row === 1 ? n : null;
      s.push(...(n.children || [])); }
    return null; })()`, "the block to move up", 10000);

test("from the splash, PLAY DEMO starts a run that a swipe steers", async () => {
  const { page, firstFrameMs } = await openPage("");
  assert.equal((await sceneTree(page)).type, "AppScene");
  writeFileSync(join(outDir, "first-frame.json"), JSON.stringify({ firstFrameMs }) + "\n");
  console.log(`first frame after ${firstFrameMs} ms`);
  const [x, y] = await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page's PLAY DEMO", 30000);
  writeFileSync(join(outDir, "start-page.png"), await page.screenshot());
  await page.tap(x, y);
  const block = await page.waitFor(`(() => { const s = [window.pebble.sceneTree()];
      let game = null, block = null;
      while (s.length) { const n = s.pop();
        if (n.type === "Game") game = n;
        if (n.type === "GameBlock" && n.active) block = n;
        s.push(...(n.children || [])); }
      // The layer takes touches once its zoom-in has ended (no action running on it).
      return game && game.gameState === 1 && !game.actions && block && block.row === 0 ? block : null; })()`,
    "the run PLAY DEMO starts", 30000);
  await page.drag(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2 - 150);
  const moved = await blockRisen(page, block.sequenceNumber);
  assert.ok(moved.pos[1] > block.pos[1], `the block rose (${block.pos[1]} -> ${moved.pos[1]})`);
  writeFileSync(join(outDir, "demo-run.png"), await page.screenshot());
});

test("a query the game cannot take says so on the page", async () => {
  const page = await browser.newPage(kWidth, kHeight);
  openPages.push(page);
  await page.navigate(`${base}?start=nowhere`);
  const shown = await page.waitFor("window.pebble && window.pebble.failed", "the page to give up", 30000)
    .catch((error) => String(error));
  assert.match(shown, /could not start \(code 2\)/);
  assert.equal(await page.evaluate("window.pebble.frames()"), 0);
  assert.ok(page.console.some((line) => line.includes("--start")), page.console.join("\n"));
});

// A swipe up by each kind of input the page takes.
const swipesUp = {
  mouse: (page) => page.drag(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2 - 150),
  touch: (page) => page.swipe(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2 - 150),
  keyboard: async (page) => {
    const key = { code: "ArrowUp", key: "ArrowUp", windowsVirtualKeyCode: 38 };
    await page.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  },
};

for (const [kind, swipeUp] of Object.entries(swipesUp)) {
  test(`a swipe up by ${kind} moves the running block up a row`, async () => {
    const { page } = await openPage("start=game&headless&size=1280x720");
    await page.waitFor("window.pebble.frames() >= 30", "the run to get going");
    const before = await sceneTree(page);
    const game = find(before, (n) => n.type === "Game");
    assert.ok(game, "the run's Game node is in the scene");
    assert.equal(game.gameState, 1, "the run is going");
    const block = activeBlock(before);
    assert.ok(block, "a block is under the runner");
    assert.equal(block.row, 0);
    await swipeUp(page);
    const moved = await blockRisen(page, block.sequenceNumber);
    assert.ok(moved.pos[1] > block.pos[1], `the block rose (${block.pos[1]} -> ${moved.pos[1]})`);
  });
}

test("Escape leaves a run for the start page, as STOP DEMO does", async () => {
  const { page } = await openPage("start=game&headless&size=1280x720");
  await page.waitFor("window.pebble.frames() >= 30", "the run to get going");
  const key = { code: "Escape", key: "Escape", windowsVirtualKeyCode: 27 };
  await page.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...key });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page after Escape", 30000);
});

test("a hidden page pauses the game and a shown one resumes it", async () => {
  const { page } = await openPage("start=game&headless&size=1280x720");
  await page.waitFor("window.pebble.drawnFrames() >= 10", "ten drawn frames");
  const setHidden = (hidden) => page.evaluate(`(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => ${hidden} });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "${hidden ? "hidden" : "visible"}" });
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
  await setHidden(true);
  const drawnWhenHidden = await page.evaluate("window.pebble.drawnFrames()");
  const framesWhenHidden = await page.evaluate("window.pebble.frames()");
  await page.waitFor(`window.pebble.frames() >= ${framesWhenHidden + 20}`, "twenty frames in the background");
  assert.equal(await page.evaluate("window.pebble.drawnFrames()"), drawnWhenHidden, "nothing drawn in the background");
  await setHidden(false);
  await page.waitFor(`window.pebble.drawnFrames() >= ${drawnWhenHidden + 10}`, "drawing again in the foreground");
});

test("the canvas follows the window and the game keeps running", async () => {
  const { page } = await openPage("start=game&headless");
  const canvasSize = "[document.getElementById('canvas').width, document.getElementById('canvas').height]";
  assert.deepEqual(await page.evaluate(canvasSize), [kWidth, kHeight]);
  await page.send("Emulation.setDeviceMetricsOverride", { width: 900, height: 600, deviceScaleFactor: 2, mobile: false });
  await page.waitFor(`(${canvasSize}).join("x") === "1800x1200"`, "the canvas to take the new size in device pixels");
  const drawn = await page.evaluate("window.pebble.drawnFrames()");
  await page.waitFor(`window.pebble.drawnFrames() >= ${drawn + 10}`, "frames drawn at the new size");
  assert.equal(find(await sceneTree(page), (n) => n.type === "Game").gameState, 1);
  // A new density alone (the page zoomed, or moved to a sharper screen) keeps it sharp.
  await page.send("Emulation.setDeviceMetricsOverride", { width: 900, height: 600, deviceScaleFactor: 3, mobile: false });
  await page.waitFor(`(${canvasSize}).join("x") === "2700x1800"`, "the canvas to take the new density");
});

// The resource root differs between the page and the desktop; nothing else may.
const normaliseTree = (tree, root) => JSON.parse(JSON.stringify(tree).split(root).join("<resources>"));

test("an autoplayed run draws the desktop's frame", { skip: !desktop && "PEBBLE_DESKTOP is not set" }, async () => {
  const frames = 240;
  const { page } = await openPage(`start=game&autoplay&headless&size=${kWidth}x${kHeight}&frames=${frames}&seed=7`);
  await page.waitFor("window.pebble.finished()", `frame ${frames}`, 120000);
  // The page's own buttons over the canvas are not the game's frame.
  await page.evaluate(`document.getElementById("controls").style.display = "none"`);
  const webTree = await sceneTree(page);
  const webPng = await page.screenshot();
  writeFileSync(join(outDir, "web.png"), webPng);

  assert.ok(existsSync(desktop), `${desktop} is not built: build the release preset first`);
  const desktopPng = join(outDir, "desktop.png");
  const desktopTree = join(outDir, "desktop.json");
  execFileSync(desktop, ["--headless", "--size", `${kWidth}x${kHeight}`, "--start", "game", "--autoplay",
                         "--seed", "7", "--frames", String(frames), "--screenshot", `${desktopPng}@${frames}`,
                         "--dump-tree", `${desktopTree}@${frames}`],
               { env: { ...process.env, LP_NUM_THREADS: "2" }, stdio: ["ignore", "ignore", "inherit"] });
  // The desktop reads the resources beside its bin/ folder; the dump names them by full path.
  const desktopResources = resolvePath(dirname(desktop), "..", "Resources");
  assert.deepEqual(normaliseTree(webTree, "/Resources"),
                   normaliseTree(JSON.parse(readFileSync(desktopTree, "utf8")), desktopResources));

  const web = decodePng(webPng);
  const native = decodePng(readFileSync(desktopPng));
  assert.equal(web.width, native.width);
  assert.equal(web.height, native.height);
  let total = 0;
  let far = 0;
  for (let i = 0; i < web.pixels.length; i += 4) {
    let worst = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(web.pixels[i + c] - native.pixels[i + c]);
      total += d;
      worst = Math.max(worst, d);
    }
    if (worst > 48) ++far;
  }
  const pixelCount = web.width * web.height;
  const meanDifference = total / (pixelCount * 3);
  const farShare = far / pixelCount;
  console.log(`mean difference ${meanDifference.toFixed(3)}, ${(100 * farShare).toFixed(3)} % of pixels far apart`);
  // The rasterisers differ at edges and in filtering, never in what is drawn where.
  assert.ok(meanDifference < 4, `mean difference per channel ${meanDifference}`);
  assert.ok(farShare < 0.002, `${(100 * farShare).toFixed(2)} % of the pixels differ by more than 48`);
});

// --- On a phone: links, downloads, resizes, keys, lost contexts, installing, offline ---

const key = async (page, code, keyName, keyCode) => {
  const event = { code, key: keyName, windowsVirtualKeyCode: keyCode };
  await page.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...event });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
};

const consoleErrors = (page) => page.consoleEntries.filter((e) => e.type === "error").map((e) => e.text);

test("a shared link's tracking parameters are left out with one warning and the game plays", async () => {
  const { page } = await openPage("fbclid=IwAR0x&utm_source=social&utm_medium=post&start=start&headless");
  await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page", 30000);
  const warnings = page.consoleEntries.filter((e) => e.type === "warning" && /fbclid/.test(e.text));
  assert.equal(warnings.length, 1, page.console.join("\n"));
  assert.match(warnings[0].text, /utm_source, utm_medium/);
  assert.deepEqual(consoleErrors(page), []);
});

// Each way a download goes wrong, answered by the browser's request interception.
const body = (bytes) => ({ body: Buffer.from(bytes).toString("base64") });
const downloadFailures = {
  "a missing .data": ["*index.data*", (page, p) => page.send("Fetch.fulfillRequest",
    { requestId: p.requestId, responseCode: 404, ...body("not found\n") })],
  "a connection reset on .data": ["*index.data*", (page, p) => page.send("Fetch.failRequest",
    { requestId: p.requestId, errorReason: "ConnectionReset" })],
  "a connection reset on .wasm": ["*index.wasm*", (page, p) => page.send("Fetch.failRequest",
    { requestId: p.requestId, errorReason: "ConnectionReset" })],
  "a truncated .data": ["*index.data*", (page, p) => page.send("Fetch.fulfillRequest",
    { requestId: p.requestId, responseCode: 200, ...body(readFileSync(join(pageDir, "index.data")).subarray(0, 300000)) })],
  "a damaged .wasm": ["*index.wasm*", (page, p) => {
    const wasm = Buffer.from(readFileSync(join(pageDir, "index.wasm")));
    wasm.fill(0x5a, 1000, 2000);
    return page.send("Fetch.fulfillRequest", { requestId: p.requestId, responseCode: 200, ...body(wasm) });
  }],
};

for (const [what, [pattern, answer]] of Object.entries(downloadFailures)) {
  test(`${what} ends in a plain message and a Try again button`, async () => {
    const page = await browser.newPage(kWidth, kHeight);
    openPages.push(page);
    await page.intercept(pattern, (params) => answer(page, params));
    await page.navigate(`${base}?start=start`);
    const alert = await page.waitFor(`(() => {
        const alert = document.querySelector("[role=alert]");
        const retry = document.getElementById("retry");
        return alert && !alert.hidden && alert.offsetHeight > 0 && retry && !retry.hidden && retry.offsetHeight > 0
          ? { text: alert.innerText, bar: document.getElementById("bar").offsetHeight } : null; })()`,
      "the alert", 30000).catch((error) => ({ error: String(error) }));
    if (alert.error && /the page failed/.test(alert.error)) {
      // waitFor gives up as soon as the page reports its failure: read the alert now.
      Object.assign(alert, await page.evaluate(`({ text: document.querySelector("[role=alert]").innerText,
        bar: document.getElementById("bar").offsetHeight, retry: !document.getElementById("retry").hidden })`));
      assert.ok(alert.retry, "a Try again button");
    }
    assert.ok(alert.text, JSON.stringify(alert));
    assert.match(alert.text, /Try again/);
    assert.doesNotMatch(alert.text, /ASSERTIONS|abort|undefined|wasm|\.data|HTTP/i);
    assert.equal(alert.bar, 0, "no bar left standing");
    assert.equal(await page.evaluate("window.pebble.frames()"), 0);
  });
}

test("without WebGL 2 the page says so and downloads nothing large", async () => {
  const page = await browser.newPage(kWidth, kHeight);
  openPages.push(page);
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `{
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    }` });
  await page.navigate(`${base}?start=start`);
  const shown = await page.waitFor("window.pebble && window.pebble.failed", "the page to give up", 30000)
    .catch((error) => String(error));
  assert.match(shown, /no WebGL 2/);
  assert.ok(await page.evaluate(`document.querySelector("[role=alert]").offsetHeight > 0`));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(page.requests.filter((url) => /index\.(wasm|data|js)/.test(url)), []);
});

// The box [left, top, right, bottom] of the button showing `text` lies inside the canvas,
// which lies inside the window.
async function buttonInsideFrame(page, text, [width, height]) {
  const found = await page.waitFor(`(() => {
      const box = window.pebble.buttonBox(${JSON.stringify(text)});
      const frame = document.getElementById("canvas").getBoundingClientRect();
      return box ? { box, frame: [frame.left, frame.top, frame.right, frame.bottom] } : null; })()`,
    `the button ${text}`, 20000);
  const { box, frame } = found;
  const slack = 0.5;
  assert.ok(frame[0] >= -slack && frame[1] >= -slack && frame[2] <= width + slack && frame[3] <= height + slack,
            `canvas ${frame} inside the window ${width}x${height}`);
  assert.ok(box[0] >= frame[0] - slack && box[1] >= frame[1] - slack && box[2] <= frame[2] + slack &&
            box[3] <= frame[3] + slack, `${text} ${box.map(Math.round)} inside the frame ${frame.map(Math.round)}`);
}

const kPhoneSizes = [[844, 390], [1000, 457], [800, 544], [390, 844]];

async function resizeTo(page, [width, height]) {
  await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
  const drawn = await page.evaluate("window.pebble.drawnFrames()");
  await page.waitFor(`window.innerWidth === ${width} && window.pebble.drawnFrames() >= ${drawn + 5}`,
                     `frames at ${width}x${height}`);
}

test("after each resize the screen's button lies inside the frame, on the start page and in a run", async () => {
  const { page } = await openPage("start=start&headless");
  await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page", 30000);
  await page.waitFor("window.pebble.frames() >= 40", "the page to come in");
  for (const size of kPhoneSizes) {
    await resizeTo(page, size);
    await buttonInsideFrame(page, "PLAY DEMO", size);
    await buttonInsideFrame(page, "World 1:Forest", size);
    writeFileSync(join(outDir, `start-page-${size.join("x")}.png`), await page.screenshot());
    const portrait = size[1] > size[0];
    const prompt = await page.evaluate(`(() => { const p = document.getElementById("rotate-prompt");
        return getComputedStyle(p).display !== "none" && p.offsetHeight > 0; })()`);
    assert.equal(prompt, portrait, `#rotate-prompt shown ${prompt} at ${size.join("x")}`);
    if (portrait) {
      const canvas = await page.evaluate("[canvas.clientWidth, canvas.clientHeight]");
      assert.ok(canvas[0] > canvas[1], `a landscape frame in portrait (${canvas})`);
    }
  }
  await resizeTo(page, [844, 390]);
  await key(page, "Enter", "Enter", 13);
  await page.waitFor("window.pebble.textPoint('STOP DEMO')", "the run Enter starts", 30000);
  const started = await page.evaluate("window.pebble.frames()");
  await page.waitFor(`window.pebble.frames() >= ${started + 40}`, "the run to come in");
  for (const size of [...kPhoneSizes].reverse()) {
    await resizeTo(page, size);
    await buttonInsideFrame(page, "STOP DEMO", size);
    writeFileSync(join(outDir, `run-${size.join("x")}.png`), await page.screenshot());
  }
});

test("F goes fullscreen and back, and Enter presses PLAY DEMO", async () => {
  const { page } = await openPage("start=start&headless&size=1280x720");
  await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page", 30000);
  await key(page, "KeyF", "f", 70);
  await page.waitFor("document.fullscreenElement !== null", "fullscreen", 10000);
  await key(page, "KeyF", "f", 70);
  await page.waitFor("document.fullscreenElement === null", "the window again", 10000);
  await page.waitFor("window.pebble.frames() >= 40", "the page to come in");
  await key(page, "Enter", "Enter", 13);
  await page.waitFor(`(() => { const s = [window.pebble.sceneTree()];
      while (s.length) { const n = s.pop(); if (n.type === "Game" && n.gameState === 1) return true;
        s.push(...(n.children || [])); }
      return false; })()`, "the run Enter starts", 30000);
});

// Shares of the picture that are the start page's blue and the play button's yellow.
function startPageColours(png) {
  const { pixels } = decodePng(png);
  let blue = 0;
  let yellow = 0;
  for (let i = 0; i < pixels.length; i += 4) {
    const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
    if (r < 80 && b > 180) ++blue;
    if (r > 200 && g > 200 && b < 80) ++yellow;
  }
  return { blue: blue / (pixels.length / 4), yellow: yellow / (pixels.length / 4) };
}

test("after a lost and restored WebGL context the picture comes back", async () => {
  const { page } = await openPage("start=start&headless&size=1280x720");
  await page.waitFor("window.pebble.textPoint('PLAY DEMO')", "the start page", 30000);
  await page.waitFor("window.pebble.frames() >= 40", "the page to come in");
  await page.evaluate(`window.loseContext = document.getElementById("canvas").getContext("webgl2")
                         .getExtension("WEBGL_lose_context"); window.loseContext.loseContext()`);
  await page.waitFor(`document.getElementById("canvas").getContext("webgl2").isContextLost()`, "the context to go");
  const framesWhenLost = await page.evaluate("window.pebble.drawnFrames()");
  await page.evaluate("window.loseContext.restoreContext()");
  await page.waitFor(`window.pebble.drawnFrames() >= ${framesWhenLost + 10}`, "frames on the restored context");
  const png = await page.screenshot();
  writeFileSync(join(outDir, "after-context-loss.png"), png);
  const shown = startPageColours(png);
  assert.ok(shown.blue > 0.5 && shown.yellow > 0.005, `the start page is drawn again (${JSON.stringify(shown)})`);
  assert.deepEqual(consoleErrors(page), []);
});

test("the page installs: a manifest with a name, 192 and 512 icons, fullscreen and landscape", async () => {
  const { page } = await openPage("start=start&headless");
  const manifest = await page.evaluate(`fetch(document.querySelector("link[rel=manifest]").href).then((r) => r.json())`);
  assert.equal(manifest.name, "pebbleHoppers");
  assert.ok(manifest.short_name);
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "landscape");
  for (const side of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${side}x${side}`);
    assert.ok(icon, `an icon of ${side}`);
    const bytes = await page.evaluate(`fetch(${JSON.stringify(icon.src)}).then((r) => r.arrayBuffer())
        .then((b) => Array.from(new Uint8Array(b).subarray(0, 24)))`);
    const header = Buffer.from(bytes);
    assert.equal(header.readUInt32BE(16), side, "PNG width");
    assert.equal(header.readUInt32BE(20), side, "PNG height");
  }
  assert.ok(await page.evaluate(`fetch("favicon.ico").then((r) => r.ok)`), "a favicon");
});

test("once played, the page starts again offline", async () => {
  // Its own server, which goes away.
  const ownServer = await serveDirectory(pageDir);
  const url = `http://127.0.0.1:${ownServer.address().port}/index.html?start=start&headless`;
  const page = await browser.newPage(kWidth, kHeight);
  openPages.push(page);
  try {
    await page.navigate(url);
    await page.waitFor("window.pebble && window.pebble.textPoint('PLAY DEMO')", "the start page online", 30000);
    await page.waitFor(`navigator.serviceWorker.ready.then((r) => r.active && r.active.state === "activated" &&
        caches.has("pebble-hoppers-" + window.pebble.version))`, "the offline copy", 30000);
  } finally {
    ownServer.closeAllConnections();
    await new Promise((resolve) => ownServer.close(resolve));
  }
  await page.navigate(url);
  await page.waitFor("window.pebble && window.pebble.textPoint('PLAY DEMO')", "the start page offline", 30000);
});

test("fifteen seconds of a healthy run log no console error and request nothing missing", async () => {
  const { page } = await openPage("start=game&autoplay");
  await new Promise((resolve) => setTimeout(resolve, 15000));
  assert.ok(await page.evaluate("window.pebble.drawnFrames()") > 60, "the run was drawn");
  assert.deepEqual(consoleErrors(page), []);
  assert.deepEqual(page.failedRequests, []);
});

// The browser lets a page sound only after a gesture: the first tap resumes the game's
// audio context; a hidden page suspends it and a shown one resumes it.
test("the first tap starts the page's sound and a hidden page stops it", async () => {
  const { page } = await openPage("start=start");
  assert.notEqual(await page.evaluate("window.pebble.audioState()"), "none", "the page made an audio context");
  await page.tap(kWidth / 2, kHeight - 10);
  await page.waitFor("window.pebble.audioState() === 'running'", "the audio context running after a tap", 10000);
  const setHidden = (hidden) => page.evaluate(`(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => ${hidden} });
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
  await setHidden(true);
  await page.waitFor("window.pebble.audioState() === 'suspended'", "the audio context suspended while hidden", 10000);
  await setHidden(false);
  await page.waitFor("window.pebble.audioState() === 'running'", "the audio context running again", 10000);
});
