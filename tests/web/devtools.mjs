// A headless Chromium driven over the DevTools protocol, with the static file server
// that tools/serve-web uses for the page on 127.0.0.1. Everything it starts is stopped by close(). The socket is node's
// own WebSocket where node has one, else Debian's node-ws (found through NODE_PATH).
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export { serveDirectory } from "../../tools/web/static-server.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Browser {
  static async launch(chromium = process.env.PEBBLE_CHROMIUM || "chromium") {
    const profile = mkdtempSync(join(tmpdir(), "pebble-chromium-"));
    const args = [
      "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
      "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
      "--no-default-browser-check", "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
      "--disable-backgrounding-occluded-windows", `--user-data-dir=${profile}`, "--remote-debugging-port=0",
      "about:blank",
    ];
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    const child = spawn(chromium, args, { stdio: ["ignore", "ignore", "pipe"] });
    const endpoint = await new Promise((resolve, reject) => {
      let text = "";
      const timer = setTimeout(() => reject(new Error("chromium did not open its DevTools port in 30 s")), 30000);
      child.once("error", (error) => {
        clearTimeout(timer);
        reject(error.code === "ENOENT" ? new Error(`${chromium} is not installed: run tools/install-web-deps`) : error);
      });
      child.once("exit", (code) => { clearTimeout(timer); reject(new Error(`chromium exited (${code}): ${text}`)); });
      child.stderr.on("data", (chunk) => {
        text += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (match) { clearTimeout(timer); resolve(match[1]); }
      });
    });
    const browser = new Browser(child, profile);
    await browser.connect(endpoint);
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.console = [];
  }

  connect(endpoint) {
    const Socket = globalThis.WebSocket ?? createRequire(import.meta.url)("ws");
    this.socket = new Socket(endpoint);
    this.socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this.pending.has(message.id)) {
        const { resolve, reject } = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message} ${message.error.data || ""}`));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    };
    return new Promise((resolve, reject) => {
      this.socket.onopen = resolve;
      this.socket.onerror = () => reject(new Error("cannot reach chromium's DevTools"));
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  // A new tab of `width` × `height` CSS pixels at one device pixel each.
  async newPage(width, height) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    this.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === "Runtime.consoleAPICalled") {
        const text = message.params.args.map((a) => a.value ?? a.description).join(" ");
        page.console.push(text);
        page.consoleEntries.push({ type: message.params.type, text });
      } else if (message.method === "Runtime.exceptionThrown") {
        const text = "exception: " + message.params.exceptionDetails.text + " " +
                     (message.params.exceptionDetails.exception?.description || "");
        page.console.push(text);
        page.consoleEntries.push({ type: "error", text });
      } else if (message.method === "Log.entryAdded" && message.params.entry.level === "error") {
        // The browser's own messages: a failed resource, a refused manifest.
        page.consoleEntries.push({ type: "error", text: message.params.entry.text + " " + (message.params.entry.url || "") });
      } else if (message.method === "Network.responseReceived" && message.params.response.status >= 400) {
        page.failedRequests.push(`${message.params.response.status} ${message.params.response.url}`);
      } else if (message.method === "Network.loadingFailed" && !message.params.canceled) {
        page.failedRequests.push(`${message.params.errorText} (request ${message.params.requestId})`);
      } else if (message.method === "Network.requestWillBeSent") {
        page.requests.push(message.params.request.url);
      } else if (message.method === "Fetch.requestPaused") {
        page.onRequestPaused?.(message.params);
      }
    });
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Log.enable");
    await page.send("Network.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
    return page;
  }

  async close() {
    try { this.socket?.close(); } catch { /* already closed */ }
    if (this.child.exitCode === null) {
      const exited = new Promise((resolve) => this.child.once("exit", resolve));
      this.child.kill("SIGTERM");
      await Promise.race([exited, sleep(5000)]);
      if (this.child.exitCode === null) this.child.kill("SIGKILL");
    }
    // Chromium's helper processes may still be writing the profile as the browser exits.
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.error(`cannot remove the browser profile ${this.profile}: ${error.message}`);
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.consoleEntries = [];  // { type: "log" | "warning" | "error" | "debug" | "info", text }
    this.failedRequests = [];  // HTTP errors and failed loads, as "STATUS URL"
    this.requests = [];        // URLs asked for
    this.onRequestPaused = null;
  }

  // Answers the page's requests whose URL matches `pattern` (a glob) with `answer(params)`,
  // which sends one of Fetch.fulfillRequest, failRequest or continueRequest. The page's
  // service worker is bypassed, so that every request reaches the network (and here).
  async intercept(pattern, answer) {
    this.onRequestPaused = (params) => answer(params).catch(() => {});
    await this.send("Network.setBypassServiceWorker", { bypass: true });
    await this.send("Fetch.enable", { patterns: [{ urlPattern: pattern }] });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) {
      throw new Error(`${expression}: ${result.exceptionDetails.exception?.description || result.exceptionDetails.text}`);
    }
    return result.result.value;
  }

  // Polls `expression` until it is truthy; fails after `timeoutMs` with `what`.
  async waitFor(expression, what, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression).catch(() => undefined);
      if (value) return value;
      const failed = await this.evaluate("window.pebble && window.pebble.failed").catch(() => null);
      if (failed) throw new Error(`the page failed while waiting for ${what}: ${failed}`);
      if (Date.now() > end) {
        throw new Error(`timed out waiting for ${what}; page console:\n  ${this.console.join("\n  ")}`);
      }
      await sleep(50);
    }
  }

  navigate(url) { return this.send("Page.navigate", { url }); }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  // A pointer drag from (x0, y0) to (x1, y1) in CSS pixels over `steps` moves. The
  // messages go out together (the browser keeps their order), so that the drag lasts a
  // few frames however slow the machine: a swipe is quick.
  drag(x0, y0, x1, y1, steps = 3) {
    const sends = [this.send("Input.dispatchMouseEvent",
                             { type: "mousePressed", x: x0, y: y0, button: "left", buttons: 1, clickCount: 1 })];
    for (let i = 1; i <= steps; ++i) {
      const x = x0 + ((x1 - x0) * i) / steps;
      const y = y0 + ((y1 - y0) * i) / steps;
      sends.push(this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y, button: "left", buttons: 1 }));
    }
    sends.push(this.send("Input.dispatchMouseEvent",
                         { type: "mouseReleased", x: x1, y: y1, button: "left", buttons: 0, clickCount: 1 }));
    return Promise.all(sends);
  }

  // The same with one finger.
  async swipe(x0, y0, x1, y1, steps = 3) {
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    const point = (i) => [{ x: x0 + ((x1 - x0) * i) / steps, y: y0 + ((y1 - y0) * i) / steps, id: 1 }];
    const sends = [this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(0) })];
    for (let i = 1; i <= steps; ++i) {
      sends.push(this.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(i) }));
    }
    sends.push(this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] }));
    await Promise.all(sends);
  }

  close() { return this.browser.send("Target.closeTarget", { targetId: this.targetId }); }

  async tap(x, y) { await this.drag(x, y, x, y, 1); }
}
