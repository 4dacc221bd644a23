// A static file server for the web build's page: the files under one folder, nothing
// outside it, with the types browsers want for .wasm and .data. Listens on 127.0.0.1.
import { createServer } from "node:http";
import { createReadStream, realpathSync, statSync } from "node:fs";
import { extname, join, normalize, sep } from "node:path";

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json",
};

// Resolves to the listening server; `port` 0 takes a free one (server.address().port).
export function serveDirectory(root, port = 0) {
  const base = realpathSync(root);
  const server = createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    let file = normalize(join(base, path.endsWith("/") ? path + "index.html" : path));
    try {
      file = realpathSync(file);
      if (!file.startsWith(base + sep) || !statSync(file).isFile()) throw new Error("outside or not a file");
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    response.writeHead(200, {
      "Content-Type": kTypes[extname(file)] || "application/octet-stream",
      "Cache-Control": "no-cache",
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}
