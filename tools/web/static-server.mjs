// A static file server for the web build's page: the files under one folder, nothing
// outside it, with the types browsers want for .wasm, .data and the app manifest.
// Listens on 127.0.0.1. Text, the program and the resources go out gzip-compressed to
// browsers that take it (compressed once per file version and kept in memory); every
// file carries an ETag, so an unchanged file is answered 304 without its body.
import { createServer } from "node:http";
import { createReadStream, readFileSync, realpathSync, statSync } from "node:fs";
import { extname, join, normalize, sep } from "node:path";
import { gzipSync } from "node:zlib";

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".ico": "image/x-icon", ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml", ".css": "text/css",
};
const kCompressed = new Set([".html", ".js", ".mjs", ".wasm", ".data", ".json", ".webmanifest", ".svg", ".css"]);

// Resolves to the listening server; `port` 0 takes a free one (server.address().port).
export function serveDirectory(root, port = 0) {
  const base = realpathSync(root);
  const gzipped = new Map();  // path → { tag, body }
  const server = createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    let file = normalize(join(base, path.endsWith("/") ? path + "index.html" : path));
    let stat;
    try {
      file = realpathSync(file);
      stat = statSync(file);
      if (!file.startsWith(base + sep) || !stat.isFile()) throw new Error("outside or not a file");
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const type = extname(file);
    const gzip = kCompressed.has(type) && /\bgzip\b/.test(request.headers["accept-encoding"] || "");
    const tag = `"${stat.size.toString(36)}-${Math.round(stat.mtimeMs).toString(36)}${gzip ? "-gz" : ""}"`;
    const headers = {
      "Content-Type": kTypes[type] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "ETag": tag,
      "Vary": "Accept-Encoding",
    };
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    if (gzip) {
      let entry = gzipped.get(file);
      if (!entry || entry.tag !== tag) {
        entry = { tag, body: gzipSync(readFileSync(file), { level: 9 }) };
        gzipped.set(file, entry);
      }
      response.writeHead(200, { ...headers, "Content-Encoding": "gzip", "Content-Length": entry.body.length });
      response.end(request.method === "HEAD" ? undefined : entry.body);
      return;
    }
    response.writeHead(200, { ...headers, "Content-Length": stat.size });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}
