// Browser tests of the web build: headless Chromium driven by playwright-core, against the build
// served on localhost. Run by `make test` (through ctest) after `scripts/build-web`.
//   node web/tests/run.mjs [SITE_DIR]
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync, mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { gzipSync } from "node:zlib";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] ?? join(here, "../../build/web/site"));
const browserPath = process.env.CHROMIUM ?? ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"].find(existsSync);
if (!browserPath) { console.error("no chromium found (set CHROMIUM)"); process.exit(1); }
if (!existsSync(join(site, "zest.wasm"))) { console.error(`no web build in ${site}: run scripts/build-web`); process.exit(1); }

// ---- a tiny test runner
const results = [];
async function test(name, fn) {
  if (process.env.ZEST_TESTS && !name.includes(process.env.ZEST_TESTS)) return;  // a chosen few: ZEST_TESTS=phone
  const t0 = Date.now();
  try { await fn(); results.push([name, true]); console.log(`ok   ${name} (${Date.now() - t0} ms)`); }
  catch (e) { results.push([name, false]); console.log(`FAIL ${name}: ${e && e.stack ? e.stack : e}`); }
}
function check(cond, message) { if (!cond) throw new Error(message); }

// ---- the server
const port = 8400 + Math.floor(Math.random() * 500);
// The game's own server, as `make serve` runs it, with a throwaway data directory.
const serverPath = process.env.ZEST_SERVER ?? join(here, "../../build/release/zest-server");
if (!existsSync(serverPath)) { console.error(`no ${serverPath}: build it with make build`); process.exit(1); }
const serverData = mkdtempSync(join(tmpdir(), "zest-server-"));
const server = spawn(serverPath, ["--site", site, "--port", String(port), "--data", serverData], { stdio: ["ignore", "pipe", "inherit"] });
await new Promise((ok, fail) => { server.stdout.once("data", ok); server.once("exit", (code) => fail(new Error(`zest-server exited (${code})`))); });
// A fixed game (the same start fruit every run), in the test build that has the tests' hooks.
const url = `http://127.0.0.1:${port}/?seed=3&test`;

const browserArgs = ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic", "--autoplay-policy=no-user-gesture-required"];
const profile = mkdtempSync(join(tmpdir(), "zest-browser-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: browserPath, headless: true, viewport: { width: 1280, height: 720 }, hasTouch: true,
  args: browserArgs,
});

// On a closed network the browser reports failed connections; the game server's API answers that the
// game reads and handles (a plain web host's 404 for the server's health, a 404 for a cloud entry not
// yet written) show in the console as failed loads of their address under /v1/.
const connectivityNoise = /ERR_NAME_NOT_RESOLVED|ERR_INTERNET_DISCONNECTED|ERR_CONNECTION_REFUSED|ERR_TUNNEL_CONNECTION_FAILED|generate_204|\/v1\/[a-z]/;
let page, errors = [], logs = [];
async function open() {
  page = context.pages()[0] ?? await context.newPage();
  errors = []; logs = [];
  page.on("console", (m) => { const t = m.text(); if (m.type() === "error" && !connectivityNoise.test(t + (m.location()?.url ?? ""))) errors.push(t); else logs.push(t); });
  page.on("pageerror", (e) => errors.push(String(e)));
}
async function load() {
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.zestFirstFrameAt !== undefined && window.zest, null, { timeout: 30000 });
  const [firstFrame, main, app] = await page.evaluate(() => [window.zestFirstFrameAt, window.zestMainAt, window.zestAppAt]);
  return { firstFrame, main, app, wall: Date.now() - t0 };
}
const state = () => page.evaluate(() => window.zest.state());
async function waitFor(pred, what, ms = 10000) {
  const until = Date.now() + ms;
  for (;;) { const s = await state(); if (pred(s)) return s; if (Date.now() > until) throw new Error(`timed out waiting for ${what}`); await page.waitForTimeout(50); }
}

// World point to the page's CSS pixels (the camera shows a half-height of 5 units).
async function toPage(x, y) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById("canvas"), r = c.getBoundingClientRect();
    const half = 5, aspect = c.width / c.height;
    return [r.left + (x / (half * aspect) + 1) / 2 * r.width, r.top + (1 - (y / half + 1) / 2) * r.height];
  }, [x, y]);
}
let cdp;
async function swipeThrough(obj) {
  cdp ??= await context.newCDPSession(page);
  const [cx, cy] = await toPage(obj.x, obj.y);
  const points = [];
  for (let i = 0; i <= 8; i++) points.push([cx - 160 + 40 * i, cy - 20 + 5 * i]);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: points[0][0], y: points[0][1], id: 1 }] });
  for (const [x, y] of points.slice(1)) {
    await page.waitForTimeout(16);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y, id: 1 }] });
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
async function sliceRole(role, pick = (list) => list[0]) {
  const s = await waitFor((s) => s.objects.some((o) => o.role === role), `a ${role} fruit`);
  const target = pick(s.objects.filter((o) => o.role === role));
  await swipeThrough(target);
  return target;
}
/// Colour statistics of the canvas (read back through a 2D canvas).
const canvasStats = () => page.evaluate(() => {
  const gl = document.getElementById("canvas"), c = document.createElement("canvas");
  c.width = 320; c.height = 180;
  const g = c.getContext("2d"); g.drawImage(gl, 0, 0, c.width, c.height);
  const d = g.getImageData(0, 0, c.width, c.height).data, colours = new Set();
  let lit = 0;
  for (let i = 0; i < d.length; i += 4) { colours.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3)); if (d[i] + d[i + 1] + d[i + 2] > 60) lit++; }
  return { colours: colours.size, lit: lit / (d.length / 4) };
});

await open();
let timings;

await test("the page loads and draws its first frame with no console errors", async () => {
  timings = await load();
  await page.waitForTimeout(1000);
  check(errors.length === 0, `console errors: ${errors.join(" | ")}`);
});

await test("the loading bar follows the code's download and fills before the first frame", async () => {
  // A browser of its own, with no offline copy yet, on a network as fast as a good phone's: on
  // loopback the code arrives in a piece or two, and the bar would have nothing to follow.
  const browser = await chromium.launch({ executablePath: browserPath, headless: true, args: browserArgs });
  let values;
  try {
    const p = await browser.newPage();
    // Every value the bar takes, from the page's very start: an observer's call can come after
    // several changes, each of which its records name by the value it replaced.
    await p.addInitScript(() => {
      window.zestBar = [];
      new MutationObserver((records) => {
        const changes = records.filter((r) => r.target.id === "bar");
        changes.forEach((r, i) => window.zestBar.push(Number(i + 1 < changes.length ? changes[i + 1].oldValue : r.target.getAttribute("aria-valuenow"))));
      }).observe(document, { attributes: true, subtree: true, attributeFilter: ["aria-valuenow"], attributeOldValue: true });
    });
    const network = await p.context().newCDPSession(p);
    await network.send("Network.enable");
    await network.send("Network.emulateNetworkConditions", { offline: false, latency: 20, downloadThroughput: 1_000_000, uploadThroughput: 500_000 });
    await p.goto(url);
    await p.waitForFunction(() => window.zestFirstFrameAt !== undefined, null, { timeout: 60000 });
    values = await p.evaluate(() => window.zestBar);
  } finally {
    await browser.close();
  }
  const between = [...new Set(values.filter((v) => v > 0 && v < 95))];
  check(between.length >= 3, `the bar went ${values.join(" ")}: no steps while the code downloads`);
  for (let i = 1; i < values.length; i++) check(values[i] >= values[i - 1], `the bar went back: ${values.join(" ")}`);
  check(values.at(-1) === 100, `the bar ends at ${values.at(-1)}`);
});

await test("the manifest names the app and shows a screenshot; pictures and code come compressed", async () => {
  const manifest = JSON.parse(readFileSync(join(site, "manifest.webmanifest"), "utf8"));
  check(manifest.id, "no id in the manifest");
  check(manifest.screenshots?.length && manifest.screenshots.every((s) => existsSync(join(site, s.src))), "no screenshot in the build");
  const description = await page.evaluate(() => document.querySelector('meta[name="description"]')?.content ?? "");
  check(description.length > 40, `meta description "${description}"`);
  let icons = 0;
  for (const i of manifest.icons) icons += readFileSync(join(site, i.src)).length;
  check(icons < 200 * 1024, `the icons weigh ${(icons / 1024).toFixed(0)} KB`);
  for (const f of ["zest.wasm", "zest.js", "index.html"])
    for (const ext of [".gz", ".br"]) check(existsSync(join(site, f + ext)), `no ${f}${ext}`);
  const r = await fetch(`http://127.0.0.1:${port}/zest.wasm`, { headers: { "accept-encoding": "br" } });
  check(r.headers.get("content-encoding") === "br", `zest.wasm came as ${r.headers.get("content-encoding")}`);
  console.log(`     icons ${(icons / 1024).toFixed(0)} KB; zest.wasm ${(readFileSync(join(site, "zest.wasm")).length / 1024).toFixed(0)} KB, ` +
    `gzip ${(readFileSync(join(site, "zest.wasm.gz")).length / 1024).toFixed(0)} KB, brotli ${(readFileSync(join(site, "zest.wasm.br")).length / 1024).toFixed(0)} KB`);
});

await test("without WebGL2 the page says what the game needs, in its own colours", async () => {
  const other = await context.newPage();
  await other.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === "webgl2" ? null : get.call(this, kind, ...rest); };
  });
  const asked = [];
  other.on("request", (r) => asked.push(r.url()));
  await other.goto(url);
  await other.waitForTimeout(800);
  const seen = await other.evaluate(() => {
    const box = document.getElementById("nogl");
    return { shown: getComputedStyle(box).display !== "none", text: box.innerText, loader: getComputedStyle(document.getElementById("loader")).display };
  });
  check(seen.shown && /needs WebGL 2/.test(seen.text), `no WebGL2 page: ${JSON.stringify(seen)}`);
  check(seen.loader === "none", "the loading bar still shows");
  check(!asked.some((u) => /zest(-test)?\.(js|wasm)/.test(u)), "the game's code was fetched anyway");
  mkdirSync(resolve(here, "../../build/screens/web"), { recursive: true });
  await other.screenshot({ path: resolve(here, "../../build/screens/web/no-webgl2.png") });
  await other.close();
});

await test("the loader's title and the rotate screen are set in the game's own lettering", async () => {
  // A phone held upright, the game's code held back: the loader stays, the rotate screen over it.
  const other = await context.newPage();
  await other.setViewportSize({ width: 390, height: 844 });
  await other.route(/zest\.wasm/, () => {});  // never answered while the page is looked at
  await other.goto(url);
  await other.waitForTimeout(500);
  const seen = await other.evaluate(() => {
    const words = (sel) => {
      const svg = document.querySelector(`${sel} svg.lettering`);
      const box = svg?.getBoundingClientRect();
      return svg && { label: svg.getAttribute("aria-label"), path: svg.querySelector("path")?.getAttribute("d")?.length ?? 0,
        width: box.width, height: box.height, text: document.querySelector(sel).textContent.trim() };
    };
    return { loader: words("#loader h1"), nogl: words("#nogl h1"), rotate: words("#rotate"),
      rotateShown: getComputedStyle(document.getElementById("rotate")).display !== "none" };
  });
  for (const [where, label] of [["loader", "ZEST"], ["nogl", "ZEST"], ["rotate", "Rotate your device to play"]]) {
    const w = seen[where];
    check(w && w.label === label && w.path > 200, `${where}: ${JSON.stringify(w)}`);
    check(w.text === "", `${where} still sets its words in a system font: "${w.text}"`);
  }
  check(seen.rotateShown && seen.rotate.width > 150 && seen.rotate.height > 12, `the rotate screen: ${JSON.stringify(seen)}`);
  mkdirSync(resolve(here, "../../build/screens/web"), { recursive: true });
  await other.screenshot({ path: resolve(here, "../../build/screens/web/rotate.png") });
  await other.setViewportSize({ width: 844, height: 390 });
  await other.waitForTimeout(200);
  check(seen.loader.width > 60, `the loader's title: ${JSON.stringify(seen.loader)}`);
  await other.screenshot({ path: resolve(here, "../../build/screens/web/loader.png") });
  await other.close();
});

/// Mean colour and luminance range of a square of the canvas around a page point.
const patch = (x, y, half) => page.evaluate(([x, y, half]) => {
  const gl = document.getElementById("canvas"), r = gl.getBoundingClientRect();
  const c = document.createElement("canvas"); c.width = gl.width; c.height = gl.height;
  const g = c.getContext("2d"); g.drawImage(gl, 0, 0);
  const sx = gl.width / r.width, px = Math.round((x - r.left) * sx), py = Math.round((y - r.top) * sx), h = Math.round(half * sx);
  const d = g.getImageData(px - h, py - h, 2 * h + 1, 2 * h + 1).data, sum = [0, 0, 0];
  let lo = 255, hi = 0;
  for (let i = 0; i < d.length; i += 4) {
    sum[0] += d[i]; sum[1] += d[i + 1]; sum[2] += d[i + 2];
    const l = 0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]; lo = Math.min(lo, l); hi = Math.max(hi, l);
  }
  const n = d.length / 4;
  return { mean: sum.map((v) => v / n), range: hi - lo };
}, [x, y, half]);

await test("the canvas shows the start screen", async () => {
  const st = await canvasStats();
  check(st.colours > 40, `only ${st.colours} colours on the canvas`);
  const s = await state();
  const start = s.objects.find((o) => o.role === "start");
  check(start, "no start fruit in the state");
  // The fruit stands out from what lies beside it, whatever its kind: its own colours, or its shading
  // from the dark outline to the highlight.
  const [fx, fy] = await toPage(start.x, start.y);
  const unit = (await toPage(1, 0))[0] - (await toPage(0, 0))[0];
  const fruit = await patch(fx, fy, 0.45 * unit), beside = await patch(fx + 2 * unit, fy, 0.45 * unit);
  const distance = Math.hypot(...fruit.mean.map((v, i) => v - beside.mean[i]));
  check(distance > 45 || fruit.range > 1.4 * beside.range,
        `the start fruit does not show where it stands: rgb(${fruit.mean.map(Math.round)}), range ${fruit.range.toFixed(0)} ` +
        `beside rgb(${beside.mean.map(Math.round)}), range ${beside.range.toFixed(0)}`);
  if (process.env.ZEST_DEBUG) console.log(`start fruit: distance ${distance.toFixed(0)}, range ${fruit.range.toFixed(0)} vs ${beside.range.toFixed(0)}`);
  check(st.lit > 0.05, `the canvas is nearly black around the fruit (${(st.lit * 100).toFixed(1)}% lit)`);
});

await test("touch swipes slice the start fruit, the classic mode fruit and fruits in play", async () => {
  await sliceRole("start");
  await waitFor((s) => s.objects.filter((o) => o.role === "mode").length === 3, "three mode fruits");
  await page.waitForTimeout(1600);  // they rise, stop and become cuttable after 1.1 s
  await sliceRole("mode", (list) => list.reduce((a, b) => (a.y > b.y ? a : b)));  // classic hangs highest
  const s = await waitFor((s) => s.controllers.GameModemanager && s.controllers.GameModemanager.ClassicModeEnabled, "classic mode").catch(async (e) => {
    if (process.env.ZEST_DEBUG) { await page.screenshot({ path: "/tmp/web-fail.png" }); console.log(JSON.stringify((await state()).objects)); }
    throw e;
  });
  check(s.controllers.GameModemanager.ClassicModeEnabled, "classic mode is not on");
  // Swipe where a thrown fruit will be a moment later, away from bombs, as a player would.
  const g = -9.81 * 0.7, ahead = 0.12;
  for (let tries = 0; tries < 40; tries++) {
    const cur = await waitFor((s) => s.controllers.GameManager.GAMEOVER ||
      s.objects.some((o) => o.role === "ordinary" && !o.sliced && o.y > -3.5), "a thrown fruit", 15000);
    check(!cur.controllers.GameManager.GAMEOVER, "the classic game ended before a fruit was cut");
    const bombs = cur.objects.filter((o) => o.tag === "bomb");
    const fruits = cur.objects.filter((o) => o.role === "ordinary" && !o.sliced && o.y > -3.5)
      .map((o) => ({ ...o, x: o.x + o.vx * ahead, y: o.y + o.vy * ahead + 0.5 * g * ahead * ahead }))
      .filter((o) => bombs.every((b) => Math.hypot(b.x - o.x, b.y - o.y) > 2.5));
    if (!fruits.length) { await page.waitForTimeout(100); continue; }
    await swipeThrough(fruits.reduce((a, b) => (Math.abs(a.vy) < Math.abs(b.vy) ? a : b)));
    await page.waitForTimeout(150);
    const after = await state();
    if (after.controllers.GameManager.TTL_FRUITS_CUT > 0) return;
  }
  throw new Error("no fruit was cut in play");
});

await test("the classic game played by touch is replayed by the game server and ranked", async () => {
  // No more strokes: three fruits missed end the game, the continue offer runs out, and the score
  // goes with the game's recording to the server, whose own verifier replays it.
  const outcome = "Canvas/GameOverUI/GameOverPanel/ScoreOutcome";
  // The verdict, at once or after "queued" when the replay outlasted the server's short wait.
  const s = await waitFor((s) => s.ui[outcome] && s.ui[outcome].text && !/^Score queued/.test(s.ui[outcome].text),
    "the score post's outcome", 90000);
  check(/^Score accepted/.test(s.ui[outcome].text), `the classic game's post: ${s.ui[outcome].text}`);
});

await test("sound goes to the audio worklet in a few arrays that come back to be used again", async () => {
  await page.waitForTimeout(1000);
  const a = await page.evaluate(() => { const a = window.Module.zestAudio; return a && { state: a.ctx.state, worklet: a.worklet, port: !!a.port, played: a.played, queued: a.queued, made: a.made, blocks: a.blocks, rate: a.ctx.sampleRate }; });
  check(a && a.state === "running", `the audio context is ${a && a.state}`);
  check(a.worklet && a.port, "no audio worklet");
  check(a.played > 48000, `only ${a.played} frames played`);
  check(a.queued - a.played < 48000 * 0.25, `${a.queued - a.played} frames wait for the device`);
  check(a.made > 0 && a.made <= 8, `${a.made} arrays made for ${a.played} frames`);
  // Blocks of a couple of frames' sound each, not one message a frame (a frame is 1/60 s).
  check(a.queued / a.blocks >= a.rate * 0.025, `${a.blocks} blocks for ${a.queued} frames`);
});

await test("a frame tells GL only what changed: one clear, one vertex upload, its draws", async () => {
  // Every WebGL call counted from the page's start; the game's context is the page's only one.
  await page.addInitScript(() => {
    const calls = (window.zestGlCalls = {});
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
      const f = Object.getOwnPropertyDescriptor(proto, name).value;
      if (typeof f !== "function") continue;
      proto[name] = function (...args) {
        const key = name === "bufferSubData" ? (args[0] === this.ARRAY_BUFFER ? "vertices" : "indices") : name;
        calls[key] = (calls[key] ?? 0) + 1;
        return f.apply(this, args);
      };
    }
  });
  await load();
  // After the first frame the background is drawn again at the screen's size, band by band into a
  // second texture, and the pictures left for later join the atlas: the frames after the last of
  // those uploads are the steady ones.
  await page.waitForFunction(() => (window.zestGlCalls.texImage2D ?? 0) >= 2, null, { timeout: 20000 });
  await page.waitForFunction(() => {
    const sent = window.zestGlCalls.texSubImage2D ?? 0, now = performance.now();
    const last = (window.zestLastUpload ??= { sent, at: now });
    if (sent !== last.sent) Object.assign(last, { sent, at: now });
    return now - last.at > 500;
  }, null, { timeout: 20000, polling: 50 });
  const counts = await page.evaluate(async () => {
    for (const k of Object.keys(window.zestGlCalls)) delete window.zestGlCalls[k];
    await new Promise((ok) => setTimeout(ok, 1500));
    return { ...window.zestGlCalls };
  });
  const frames = counts.clear ?? 0;
  check(frames >= 20, `only ${frames} frames drawn in 1.5 s`);
  const repeated = ["viewport", "useProgram", "bindVertexArray", "bindBuffer", "enable", "disable", "blendFunc", "activeTexture",
    "uniform2f", "bufferData", "clearColor", "bindTexture", "scissor"].filter((k) => counts[k]);
  check(!repeated.length, `set again while nothing changed: ${repeated.map((k) => `${k} ${counts[k]}x`).join(", ")} in ${frames} frames`);
  check(counts.vertices === frames, `${counts.vertices} vertex uploads in ${frames} frames`);
  check((counts.indices ?? 0) < frames / 2, `${counts.indices} index uploads in ${frames} frames`);
  check(counts.drawElements >= frames, `${counts.drawElements} draws in ${frames} frames`);
});

await test("hiding the page pauses the game", async () => {
  // A zen game of its own: no bombs and no misses can end it before the page is hidden.
  await load();
  await sliceRole("start");
  await waitFor((s) => s.objects.filter((o) => o.role === "mode").length === 3, "three mode fruits");
  await page.waitForTimeout(1600);
  await sliceRole("mode", (list) => list.reduce((a, b) => (a.y < b.y ? a : b)));  // zen hangs lowest
  await waitFor((s) => s.controllers.FruitSpawner && s.controllers.FruitSpawner.canSpawn, "the zen game to start", 15000);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  const s = await waitFor((s) => s.controllers.GameManager.GAME_PAUSED, "the pause", 3000);
  check(s.timeScale === 0, `time scale ${s.timeScale} while paused`);
  await page.evaluate(() => { delete document.hidden; delete document.visibilityState; });
});

await test("a reload keeps the record in localStorage", async () => {
  const stored = await page.evaluate(() => localStorage.getItem("zest:saveData"));
  check(stored && JSON.parse(stored).coins >= 0, "no record in localStorage");
  logs = [];
  await load();
  await page.waitForTimeout(500);
  check(logs.some((l) => l.includes("loaded local data successfully")), "the record was not loaded");
  check(!logs.some((l) => l.includes("Could not find any saved data")), "the reload started a brand-new record");
});

await test("a later visit takes the art an earlier one kept, and draws it again when that copy is damaged", async () => {
  // A visit that drew the art keeps it (IndexedDB "zest-art") a second after its first frame.
  const keptEntries = () => page.evaluate(() => new Promise((ok) => {
    const r = indexedDB.open("zest-art");
    r.onerror = () => ok(-1);
    r.onsuccess = () => {
      const db = r.result;
      if (!db.objectStoreNames.contains("art")) { db.close(); ok(0); return; }
      const q = db.transaction("art").objectStore("art").getAllKeys();
      q.onsuccess = () => { db.close(); ok(q.result.length === 1 && q.result[0] === document.documentElement.dataset.build ? 1 : 0); };
    };
  }));
  await load();
  const deadline = Date.now() + 10000;
  while ((await keptEntries()) !== 1 && Date.now() < deadline) await page.waitForTimeout(200);
  check((await keptEntries()) === 1, "no art kept under this build's name");
  await load();
  check((await page.evaluate(() => Module.zestArt.from)) === "kept", "the art was drawn again although it was kept");
  const st = await canvasStats();
  check(st.colours > 40 && st.lit > 0.05, `the start screen from the kept art looks empty: ${JSON.stringify(st)}`);
  // One texel of the kept copy changed: the game finds it out, says so and draws the art.
  await page.evaluate(() => new Promise((ok, fail) => {
    const r = indexedDB.open("zest-art");
    r.onsuccess = () => {
      const db = r.result, t = db.transaction("art", "readwrite"), store = t.objectStore("art"), key = document.documentElement.dataset.build;
      store.get(key).onsuccess = (e) => { const b = new Uint8Array(e.target.result); b[b.length >> 1] ^= 0x10; store.put(b.buffer, key); };
      t.oncomplete = () => { db.close(); ok(); };
      t.onerror = () => fail(t.error);
    };
  }));
  logs = [];
  errors = [];
  await load();
  check((await page.evaluate(() => Module.zestArt.from)) === "drawn", "damaged kept art was used");
  check(logs.some((l) => l.includes("could not be read") && l.includes("damaged")), `no word of the damaged copy: ${logs.join(" | ")}`);
  check(errors.length === 0, `console errors: ${errors.join(" | ")}`);
});

await test("served by the game server the page plays online: its cloud entry and events are on the server", async () => {
  // The first visit made the device's account (its credentials stay in localStorage) and wrote the entry.
  const [deviceId, secret] = await page.evaluate(() => [localStorage.getItem("zest:online.deviceId"), localStorage.getItem("zest:online.deviceSecret")]);
  check(deviceId && secret, "no device account in localStorage");
  const s = await state();
  check(s.store["online.deviceSecret"] === "[redacted]", "the state hook shows the device secret");
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));  // focus loss sends the waiting events
  const api = `http://127.0.0.1:${port}/v1`;
  const post = async (path, body) => (await fetch(api + path, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) })).json();
  const session = await post("/sessions", { deviceId, secret });
  const auth = await post("/auth", { serverAuthCode: session.serverAuthCode });
  const entry = await fetch(`${api}/cloud/users/${encodeURIComponent(session.displayName)}`, { headers: { Authorization: `Bearer ${auth.authSession}` } });
  check(entry.status === 200, `no cloud entry for ${session.displayName} (${entry.status})`);
  const body = await entry.json();
  check(body.version === 1 && typeof body.value.coins === "number", `the entry: ${JSON.stringify(body)}`);
  let report = "";
  for (let i = 0; i < 100 && !/NoSaveLocal\s+[1-9]/.test(report); ++i) {
    report = execFileSync(serverPath, ["report", "--data", serverData]).toString();
    await page.waitForTimeout(100);
  }
  check(/NoSaveLocal\s+[1-9]/.test(report) && /LocalDataLoad\s+[1-9]/.test(report), `the server's events:\n${report}`);
});

await test("a save that the browser's storage refuses is shown in the game, and the record stays in play", async () => {
  const kLine = "Canvas/SaveProblem/SaveProblemText";
  // Storage filled to the last byte by another key, and no record yet: the first save is refused.
  await page.evaluate(() => {
    localStorage.removeItem("zest:saveData");
    let i = 0;
    for (let size = 1 << 20; size >= 1; size >>= 2) {
      const chunk = "x".repeat(size);
      for (;;) { try { localStorage.setItem("fill-" + i++, chunk); } catch (e) { break; } }
    }
  });
  try {
    await load();
    const s = await waitFor((s) => s.ui[kLine], "the save problem line");
    check(s.ui[kLine].text === "Progress could not be saved: storage is full", `the line says "${s.ui[kLine].text}"`);
    check(s.user && s.user.coins === 400 && s.ui["Canvas/GameStartUI"], "the new record is not in play");
    check(await page.evaluate(() => localStorage.getItem("zest:saveData")) === null, "a record was stored after all");
  } finally {
    await page.evaluate(() => { for (const k of Object.keys(localStorage)) if (k.startsWith("fill-")) localStorage.removeItem(k); });
  }
  await load();
  await page.waitForTimeout(500);
  const s = await state();
  check(!s.ui[kLine], "the save problem line shows with room in storage");
  check(await page.evaluate(() => localStorage.getItem("zest:saveData")) !== null, "the record was not stored");
});

await test("the game starts offline after the first visit", async () => {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, { timeout: 10000 }).catch(() => {});
  await context.setOffline(true);
  try {
    await load();
    const s = await state();
    check(s.controllers.GameManager, "no game controller offline");
  } finally { await context.setOffline(false); }
});

await test("a second tab says Zest is open in another tab; Play here stops the first, and a write from elsewhere stops a tab", async () => {
  const lockState = (p) => p.evaluate(() => window.zestRecordLock && window.zestRecordLock.state);
  const notice = (p) => p.evaluate(() => { const b = document.getElementById("zest-lock"); return b && b.style.display !== "none" ? b.innerText : ""; });
  const frame = (p) => p.evaluate(() => window.zest.state().realTime);  // moves only while frames run
  check(await lockState(page) === "held", `the first tab is ${await lockState(page)}`);
  const second = await context.newPage();
  try {
    await second.goto(url);
    await second.waitForFunction(() => window.zestRecordLock && window.zestRecordLock.state === "waiting", null, { timeout: 30000 });
    check((await notice(second)).includes("Zest is open in another tab"), `the second tab says "${await notice(second)}"`);
    const waiting = await frame(second);
    await second.waitForTimeout(300);
    check(await frame(second) === waiting, "the second tab plays while the first holds the record");
    check(await lockState(page) === "held" && await notice(page) === "", "the first tab was disturbed");

    // Play here: the second takes over, the first stops and says so.
    await second.click("#zest-lock-play");
    await page.waitForFunction(() => window.zestRecordLock.state === "lost", null, { timeout: 10000 });
    check((await notice(page)).includes("Zest is now open in another tab"), `the first tab says "${await notice(page)}"`);
    await second.waitForFunction(() => window.zestRecordLock.state === "held", null, { timeout: 10000 });
    check(await notice(second) === "", "the second tab still shows the notice");
    await second.bringToFront();
    const stopped = await frame(page), playing = await frame(second);
    await second.waitForTimeout(500);
    check(await frame(page) === stopped, "the first tab plays on after the second took over");
    check(await frame(second) > playing, "the second tab does not play");

    // A change to the record from elsewhere (a copy without the lock) stops the tab that plays.
    await page.evaluate(() => localStorage.setItem("zest:saveData", localStorage.getItem("zest:saveData") + " "));
    await second.waitForFunction(() => window.zestRecordLock.state === "lost", null, { timeout: 10000 });
    check((await notice(second)).includes("Zest is open in another tab"), `the second tab says "${await notice(second)}"`);
  } finally { await second.close(); }
  await load();  // the first tab again, for the tests after this one
  check(await lockState(page) === "held", "the first tab could not take the record back");
});

let p95 = NaN, transfer = 0;
await test("steady play keeps its frame times (figures below)", async () => {
  const times = await page.evaluate(() => new Promise((done) => {
    const out = []; let last = performance.now();
    function tick(now) { out.push(now - last); last = now; if (out.length < 240) requestAnimationFrame(tick); else done(out); }
    requestAnimationFrame(tick);
  }));
  times.sort((a, b) => a - b);
  p95 = times[Math.floor(times.length * 0.95)];
  check(Number.isFinite(p95), "no frame times");
});

// ---- every size a player brings: 16:9, 4:3, 21:9 and a phone in landscape
const sizes = [["16x9", 1280, 720], ["4x3", 1024, 768], ["21x9", 1260, 540], ["phone", 844, 390]];
const shots = resolve(here, "../../build/screens/web");
/// The centre of an interface object in the page's CSS pixels, or null when it is not on screen.
async function centreOf(path) {
  return page.evaluate((path) => {
    const r = window.zest.rect(path);
    if (!r) return null;
    const c = document.getElementById("canvas"), b = c.getBoundingClientRect(), s = b.width / c.width;
    return [b.left + (r[0] + r[2] / 2) * s, b.top + (c.height - r[1] - r[3] / 2) * s];
  }, path);
}
/// The centre of an interface object once it has come to rest (screens slide in), or null.
async function settledCentre(path, ms = 6000) {
  let at = null, before = null;
  for (const until = Date.now() + ms; Date.now() < until; before = at) {
    await page.waitForTimeout(150);
    at = await centreOf(path);
    if (at && before && Math.hypot(at[0] - before[0], at[1] - before[1]) < 0.5) return at;
  }
  return at;
}
async function tap([x, y]) {
  cdp ??= await context.newCDPSession(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 2 }] });
  await page.waitForTimeout(50);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
/// Nothing of the page lies over the game at that point: a tap there reaches the canvas.
const canvasAt = ([x, y]) => page.evaluate(([x, y]) => document.elementFromPoint(x, y) === document.getElementById("canvas"), [x, y]);
async function shot(size, name) {
  mkdirSync(join(shots, size), { recursive: true });
  await page.screenshot({ path: join(shots, size, `${name}.png`) });
}
const kHud = "Canvas/SafeArea/GeneralGameModeUI", kMenu = "Canvas/GameStartUI/StartMenuOptions";

for (const [size, width, height] of sizes) {
  await test(`${size} (${width}x${height}): nothing of the page covers the game's controls, and a tap on the pause button pauses`, async () => {
    await page.setViewportSize({ width, height });
    cdp = undefined;
    await load();
    await waitFor((s) => s.ui[kMenu] && s.objects.some((o) => o.role === "start"), "the start screen");
    await page.waitForTimeout(700);  // the menu's entrance
    for (const b of ["FullscreenButton", "ShopButton", "LeaderboardButton", "MuteToggle"]) {
      const c = await centreOf(`${kMenu}/${b}`);
      check(c, `no ${b} on the start screen`);
      check(await canvasAt(c), `the page covers the start screen's ${b}`);
    }
    check(!(await centreOf(`${kMenu}/ExitButton`)), "a page shows an exit button");
    await shot(size, "01-start");
    await sliceRole("start");
    await waitFor((s) => s.objects.filter((o) => o.role === "mode").length === 3, "three mode fruits");
    await page.waitForTimeout(1600);
    await shot(size, "02-modes");
    await sliceRole("mode", (list) => list.reduce((a, b) => (a.y < b.y ? a : b)));  // zen: no bombs, no misses
    await waitFor((s) => s.controllers.FruitSpawner && s.controllers.FruitSpawner.canSpawn, "the zen game", 15000);
    // The HUD comes on 1 s after the throws begin and slides down for 1 s.
    let pause = null, previous = null;
    for (const until = Date.now() + 8000; Date.now() < until; previous = pause) {
      await page.waitForTimeout(200);
      pause = await centreOf(`${kHud}/PauseButton`);
      if (pause && previous && pause[1] > 0 && Math.abs(pause[1] - previous[1]) < 0.5) break;
    }
    check(pause && pause[1] > 0 && pause[1] < height, `no pause button on screen (${pause})`);
    await shot(size, "03-play");
    check(await canvasAt(pause), "the page covers the pause button");
    await tap(pause);
    const s = await waitFor((s) => s.controllers.GameManager.GAME_PAUSED, "the pause after a tap on the pause button", 3000);
    check(s.timeScale === 0, `time scale ${s.timeScale} while paused`);
    await page.waitForTimeout(400);
    await shot(size, "04-pause");
  });

  await test(`${size} (${width}x${height}): screenshots of the big moments and of every screen`, async () => {
    await load();
    await waitFor((s) => s.objects.some((o) => o.role === "start"), "the start fruit");
    await sliceRole("start");
    await waitFor((s) => s.objects.filter((o) => o.role === "mode").length === 3, "three mode fruits");
    await page.waitForTimeout(1600);
    await sliceRole("mode", (list) => list.slice().sort((a, b) => a.y - b.y)[1]);  // arcade hangs in the middle
    await waitFor((s) => s.controllers.GameModemanager && s.controllers.GameModemanager.ArcadeModeEnabled, "the arcade mode");
    await waitFor((s) => s.controllers.FruitSpawner.canSpawn, "the arcade game", 15000);
    await page.waitForTimeout(2200);
    // The blade: a stroke held in the middle of its way.
    cdp ??= await context.newCDPSession(page);
    const [cx, cy] = [width / 2, height / 2];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: cx - 0.3 * width, y: cy + 0.15 * height, id: 3 }] });
    for (let i = 1; i <= 8; i++) {
      await page.waitForTimeout(16);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: cx - 0.3 * width + 0.07 * width * i, y: cy + 0.15 * height - 0.04 * height * i, id: 3 }] });
    }
    await shot(size, "05-blade");
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const moment = async (name, wait, file) => {
      check(await page.evaluate((n) => window.zest.moment(n), name), `the moment ${name} did not play`);
      await page.waitForTimeout(wait);
      await shot(size, file);
    };
    await moment("bomb", 40, "06-bomb-flash");
    await page.waitForTimeout(200);
    await shot(size, "07-bomb-ring");
    await page.waitForTimeout(1200);
    await moment("penalty", 300, "08-penalty");
    await moment("combo", 250, "09-combo");
    await moment("coins", 200, "10-coins");
    await page.waitForTimeout(1500);
    await moment("freeze", 900, "11-freeze");
    await page.waitForTimeout(5000);
    await moment("frenzy", 900, "12-frenzy");
    await page.waitForTimeout(3500);
    // The end of a game that may go on: the continue offer, the house ad, the game-over screen.
    await moment("end", 2600, "13-continue");
    const cont = await settledCentre("Canvas/ContinueGameUI/ContinuePanel/ContinueButton");
    check(cont, "no continue offer");
    await tap(cont);
    await waitFor((s) => s.ad === "rewarded", "the house ad", 3000);
    await page.waitForTimeout(300);
    await shot(size, "14-house-ad");
    await tap(await settledCentre("AdManager/AdOverlay/Card/CloseButton"));  // skipped: no reward
    await waitFor((s) => s.ui["Canvas/GameOverUI"], "the game-over screen", 5000);
    await settledCentre("Canvas/GameOverUI/GameOverPanel/HomeButton");
    // Online, the screen tells what became of the score post once the server has answered.
    await waitFor((s) => s.ui["Canvas/GameOverUI/GameOverPanel/ScoreOutcome"], "the score post's outcome", 5000);
    await shot(size, "15-game-over");
    await tap(await settledCentre("Canvas/GameOverUI/GameOverPanel/HomeButton"));
    // Going home may show the interstitial loaded during the game: closed as a player would once its
    // countdown ends; the start screen is built once it is closed, then the shop opens.
    await page.waitForTimeout(500);
    if ((await state()).ad) {
      await page.waitForTimeout(3300);
      await tap(await settledCentre("AdManager/AdOverlay/Card/CloseButton"));
      await waitFor((s) => !s.ad, "the advertisement closed", 3000);
    }
    await waitFor((s) => s.ui[kMenu] && s.objects.some((o) => o.role === "start"), "the start screen again", 10000);
    await page.waitForTimeout(700);
    await tap(await settledCentre(`${kMenu}/ShopButton`));
    await waitFor((s) => s.controllers.UIManager && s.controllers.UIManager.shopOpen, "the shop", 3000);
    await page.waitForTimeout(900);
    await shot(size, "16-shop-blades");
    await tap(await settledCentre("Canvas/ShopUI/Tabs/BackgroundsTab"));
    await page.waitForTimeout(500);
    await shot(size, "17-shop-backgrounds");
    await tap(await settledCentre("Canvas/ShopUI/CloseButton"));
    await page.waitForTimeout(700);
    // The settings and the restore screen, whose own keys take a touch; both inside the canvas.
    // (The interstitial the way home asked for goes first.)
    if ((await state()).ad) {
      await tap(await settledCentre("AdManager/AdOverlay/Card/CloseButton"));
      await waitFor((s) => !s.ad, "the interstitial closed", 5000);
    }
    await tap(await settledCentre(`${kMenu}/SettingsButton`));
    await shot(size, "17a-settings");
    await tap(await settledCentre("Canvas/SettingsUI/SettingsPanel/Account/Restore"));
    const panel = "Canvas/RestoreUI/RestorePanel";
    await settledCentre(`${panel}/Keys/RestoreButton`);
    await shot(size, "17b-restore");
    const fits = await page.evaluate((paths) => {
      const c = document.getElementById("canvas");
      return paths.every((p) => { const r = window.zest.rect(p); return r && r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= c.width + 0.5 && r[1] + r[3] <= c.height + 0.5; });
    }, [panel, "Canvas/SettingsUI/SettingsPanel"]);
    check(fits, "the settings or the restore screen goes past the canvas");
    // A key at a time, with a pause between, as fingers type (back to back, a key was once missed).
    for (const key of ["A", "Shift", "N", "N"]) {
      await tap(await centreOf(`${panel}/Keys/${key}`));
      await page.waitForTimeout(200);
    }
    const typed = await waitFor((s) => s.ui[`${panel}/NameField/Value`] && s.ui[`${panel}/NameField/Value`].text === "Ann", "the name typed on the screen's keys", 3000);
    check(typed, "the restore screen's keys did not type");
    await page.keyboard.press("Escape");
    await waitFor((s) => !s.ui[panel] && s.ui["Canvas/SettingsUI/SettingsPanel"], "the back key closing the restore screen", 3000);
    await page.keyboard.press("Escape");
    await waitFor((s) => !s.ui["Canvas/SettingsUI/SettingsPanel"], "the back key closing the settings", 3000);
    // The page plays online: the leaderboard button opens the game's own screen of the server's boards.
    const kBoard = "Canvas/LeaderboardUI/LeaderboardPanel";
    const boardShown = (s) => s.ui[kBoard] && !(s.ui[`${kBoard}/Status`] && s.ui[`${kBoard}/Status`].text === "Loading");
    await tap(await settledCentre(`${kMenu}/LeaderboardButton`));
    let b = await waitFor(boardShown, "the leaderboard screen", 5000);
    check(!b.ui[`${kBoard}/RetryButton`], `the board could not be loaded: ${JSON.stringify(b.ui[`${kBoard}/StatusDetail`])}`);
    check(!b.ui["Canvas/PopUpLayer"], "the signed-out popup shows over the board");
    await shot(size, "18-leaderboard");
    await tap(await settledCentre(`${kBoard}/ArcadeTab`));
    b = await waitFor((s) => boardShown(s) && s.ui[`${kBoard}/ArcadeTab`].interactable === false, "the arcade board", 5000);
    check(b.ui[`${kBoard}/ClassicTab`].interactable === true, "the classic tab is still the chosen one");
    await page.keyboard.press("Escape");  // the back key closes the board
    await waitFor((s) => !s.ui["Canvas/LeaderboardUI"] && s.ui[kMenu], "the start screen after the board", 3000);
    // A recorded game watched (this visit's last one, as a kept game of the boards is): its world on
    // the screen under the banner, at its own aspect; a tap ends it and the start screen is back.
    check(await page.evaluate(() => window.zest.watchLast("Ann")), "the last game could not be watched");
    const watched = await waitFor((s) => s.ui["Canvas/WatchBanner/Title"], "the watched game under its banner", 5000);
    check(watched.ui["Canvas/WatchBanner/Title"].text === "Watching: Ann", `the banner says ${JSON.stringify(watched.ui["Canvas/WatchBanner/Title"])}`);
    await page.waitForTimeout(1500);
    await shot(size, "18a-watch");
    await tap(await centreOf("Canvas/WatchBanner"));
    await waitFor((s) => !s.ui["Canvas/WatchBanner"] && s.ui[kMenu], "the start screen after the watch", 5000);
    await page.waitForTimeout(300);
    await page.keyboard.press("Escape");
    await page.waitForTimeout(500);
    await shot(size, "19-exit-question");
    await tap(await settledCentre("Canvas/PopUpLayer/PopUp/PopUpButtons/YesButton"));
    await page.waitForTimeout(500);
    await shot(size, "20-goodbye");
    // Chromium's note on a synthetic tap that lands while it thinks the page scrolls is no fault.
    const faults = errors.filter((e) => !/Ignored attempt to cancel a touch/.test(e));
    check(faults.length === 0, `console errors: ${faults.join(" | ")}`);
  });
}
await page.setViewportSize({ width: 1280, height: 720 });

for (const f of ["zest.wasm", "zest.js", "index.html", "sw.js", "manifest.webmanifest"]) transfer += gzipSync(readFileSync(join(site, f))).length;

await context.close();
server.kill();
rmSync(profile, { recursive: true, force: true });
rmSync(serverData, { recursive: true, force: true });

console.log(`figures: first frame ${timings ? timings.firstFrame.toFixed(0) : "?"} ms after navigation ` +
  `(main ${timings ? timings.main.toFixed(0) : "?"} ms, game built ${timings ? timings.app.toFixed(0) : "?"} ms); ` +
  `gzip transfer ${(transfer / 1048576).toFixed(2)} MB; rAF frame time p95 ${p95.toFixed(1)} ms`);
const failed = results.filter(([, ok]) => !ok).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
