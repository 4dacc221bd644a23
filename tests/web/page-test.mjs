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
});

// The resource root differs between the page and the desktop; nothing else may.
const normaliseTree = (tree, root) => JSON.parse(JSON.stringify(tree).split(root).join("<resources>"));

test("an autoplayed run draws the desktop's frame", { skip: !desktop && "PEBBLE_DESKTOP is not set" }, async () => {
  const frames = 240;
  const { page } = await openPage(`start=game&autoplay&headless&size=${kWidth}x${kHeight}&frames=${frames}&seed=7`);
  await page.waitFor("window.pebble.finished()", `frame ${frames}`, 120000);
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
