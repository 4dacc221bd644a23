// Finishes the web build's page after emscripten has linked it, in the page's folder:
//   build.json             the build's version and the size and SHA-256 of index.wasm and
//                          index.data, which the page checks every download against
//   sw.js                  the service worker (engine/host/web/service-worker.js) for this version
//   manifest.webmanifest   name, icons, fullscreen landscape: the page installs as an app
//   icon-192.png, icon-512.png, favicon.ico   the maker's logo on black, square
//
//   node finish-page.mjs PAGE_DIR LOGO.svg SERVICE_WORKER.js RSVG_CONVERT
import { createHash } from "node:crypto";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, logo, workerTemplate, rsvgConvert] = process.argv.slice(2);
if (!rsvgConvert) {
  console.error("usage: finish-page.mjs PAGE_DIR LOGO.svg SERVICE_WORKER.js RSVG_CONVERT");
  process.exit(2);
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

const files = {};
const version = createHash("sha256");
for (const name of ["index.html", "index.js", "index.wasm", "index.data"]) {
  const bytes = readFileSync(join(pageDir, name));
  const digest = sha256(bytes);
  version.update(name + digest);
  if (name === "index.wasm" || name === "index.data") files[name] = { size: bytes.length, sha256: digest };
}
const buildVersion = version.digest("hex").slice(0, 16);
writeFileSync(join(pageDir, "build.json"), JSON.stringify({ version: buildVersion, files }, null, 2) + "\n");

const worker = readFileSync(workerTemplate, "utf8");
if (!worker.includes("@VERSION@")) throw new Error(`${workerTemplate} has no @VERSION@ to fill in`);
writeFileSync(join(pageDir, "sw.js"), worker.replaceAll("@VERSION@", buildVersion));

writeFileSync(join(pageDir, "manifest.webmanifest"), JSON.stringify({
  name: "pebbleHoppers",
  short_name: "Hoppers",
  description: "A swipe-runner: move the block under the runner to meet the next one.",
  start_url: "./index.html",
  scope: "./",
  display: "fullscreen",
  orientation: "landscape",
  background_color: "#000000",
  theme_color: "#000000",
  icons: [
    { src: "icon-192.png", sizes: "192x192", type: "image/png", purpose: "any" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png", purpose: "any" },
  ],
}, null, 2) + "\n");

// The logo (wider than high) centred on a black square with a margin: its root element
// given a square view box around its own.
const svg = readFileSync(logo, "utf8");
const box = /<svg\b[^>]*\bviewBox="([-\d.]+) ([-\d.]+) ([\d.]+) ([\d.]+)"[^>]*>/.exec(svg);
if (!box) throw new Error(`${logo}: no root <svg> with a viewBox`);
const [x, y, w, h] = box.slice(1).map(Number);
const side = Math.max(w, h) * 1.12;
const left = x - (side - w) / 2;
const top = y - (side - h) / 2;
const square = svg.replace(box[0],
  `<svg xmlns="http://www.w3.org/2000/svg" width="${side}" height="${side}" viewBox="${left} ${top} ${side} ${side}">` +
  `<rect x="${left}" y="${top}" width="${side}" height="${side}" fill="#000000"/>`);
const rasterise = (size) => execFileSync(rsvgConvert, ["--width", String(size), "--height", String(size), "--format", "png"],
                                         { input: square, maxBuffer: 64 << 20 });
writeFileSync(join(pageDir, "icon-192.png"), rasterise(192));
writeFileSync(join(pageDir, "icon-512.png"), rasterise(512));

// An .ico holding one 48-pixel PNG (browsers read PNG entries).
const png = rasterise(48);
const ico = Buffer.alloc(6 + 16);
ico.writeUInt16LE(0, 0);        // reserved
ico.writeUInt16LE(1, 2);        // an icon
ico.writeUInt16LE(1, 4);        // one image
ico.writeUInt8(48, 6);          // width
ico.writeUInt8(48, 7);          // height
ico.writeUInt8(0, 8);           // no palette
ico.writeUInt8(0, 9);           // reserved
ico.writeUInt16LE(1, 10);       // colour planes
ico.writeUInt16LE(32, 12);      // bits per pixel
ico.writeUInt32LE(png.length, 14);
ico.writeUInt32LE(ico.length, 18);
writeFileSync(join(pageDir, "favicon.ico"), Buffer.concat([ico, png]));
