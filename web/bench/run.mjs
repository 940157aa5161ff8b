// The web rows of the performance table, measured side by side in one run: headless Chromium
// (SwiftShader) on loopback against the web build and against a trivial WebGL2 page that only clears
// (the baseline), each visit in a fresh browser profile. Run by `make bench-web`.
//   node web/bench/run.mjs [SITE_DIR] [--runs N]
// Figures: cold and repeat-visit first frame against the baseline's; bytes fetched before the first
// frame against the page's own html + js + wasm; the page core brotli-compressed; the frame
// callback during arcade play (p95) against the baseline's; the wasm memory; and, when the native
// and the node builds of the simulator are there, wasm / native time for a 3000 s replay and an
// empty one (start-up).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, connect } from "node:net";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants as zc } from "node:zlib";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const args = process.argv.slice(2);
const site = resolve(args.find((a) => !a.startsWith("--") && !/^\d+$/.test(a)) ?? join(root, "build/web/site"));
const runsAt = args.indexOf("--runs");
const runs = runsAt >= 0 ? Number(args[runsAt + 1]) : 3;
const browserPath = process.env.CHROMIUM ?? ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"].find(existsSync);
if (!browserPath) { console.error("no chromium found (set CHROMIUM)"); process.exit(1); }
if (!existsSync(join(site, "zest.wasm"))) { console.error(`no web build in ${site}: run scripts/build-web`); process.exit(1); }

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN; };
const p95 = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length * 0.95)] : NaN; };
const fmt = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : "?");
const verdict = (met) => (met ? "met" : "NOT met");

// ---- the servers: the game's server for each folder, the game's behind a proxy that counts the bytes sent
const scratch = mkdtempSync(join(tmpdir(), "zest-bench-web-"));
const baselineDir = join(scratch, "baseline");
spawnSync("mkdir", ["-p", baselineDir]);
writeFileSync(join(baselineDir, "index.html"), `<!doctype html><html><head><meta charset="utf-8"><title>baseline</title>
<style>html,body{margin:0;height:100%;background:#000}canvas{display:block;width:100vw;height:100vh}</style></head>
<body><canvas id="c"></canvas><script>
const c = document.getElementById("c"); c.width = innerWidth; c.height = innerHeight;
const gl = c.getContext("webgl2", { alpha: false, antialias: false, preserveDrawingBuffer: true });
let first = true;
function frame() {
  gl.clearColor(0.1, 0.06, 0.03, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  if (first) { first = false; window.zestFirstFrameAt = performance.now(); }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>`);

const children = [];
// The game's own server, as `make serve` runs it, each with a throwaway data directory.
const serverPath = process.env.ZEST_SERVER ?? join(root, "build/release/zest-server");
if (!existsSync(serverPath)) { console.error(`no ${serverPath}: build it with make build`); process.exit(1); }
async function serve(dir) {
  const port = 9000 + Math.floor(Math.random() * 900);
  const data = mkdtempSync(join(scratch, "server-"));
  const child = spawn(serverPath, ["--site", dir, "--port", String(port), "--data", data], { stdio: ["ignore", "pipe", "inherit"] });
  children.push(child);
  await new Promise((ok, fail) => { child.stdout.once("data", ok); child.once("exit", (code) => fail(new Error(`zest-server exited (${code})`))); });
  return port;
}
const counted = { bytes: 0 };
async function proxy(port) {
  const server = createServer((client) => {
    const upstream = connect(port, "127.0.0.1");
    client.pipe(upstream);
    upstream.on("data", (d) => { counted.bytes += d.length; });
    upstream.pipe(client);
    const end = () => { client.destroy(); upstream.destroy(); };
    client.on("error", end); upstream.on("error", end);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { server, port: server.address().port };
}
const gamePort = await serve(site), basePort = await serve(baselineDir);
const gameProxy = await proxy(gamePort);
const gameUrl = `http://127.0.0.1:${gameProxy.port}/?seed=3`, baseUrl = `http://127.0.0.1:${basePort}/`;
// Play is driven through the test hooks (window.zest): the test build, the same game with them.
const playUrl = existsSync(join(site, "zest-test.wasm")) ? `${gameUrl}&test` : gameUrl;

/// Bytes of a file as the server sends it to a browser (its encoding), headers included.
function servedBytes(path) {
  return new Promise((ok, fail) => {
    const before = counted.bytes;
    get({ host: "127.0.0.1", port: gameProxy.port, path, headers: { "Accept-Encoding": "gzip, deflate, br" } }, (res) => {
      res.on("data", () => {});
      res.on("end", () => setTimeout(() => ok(counted.bytes - before), 50));
    }).on("error", fail);
  });
}

// ---- the browser
const flags = ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"];
// Visits are timed as a visitor meets them: sound locked until the first touch. Play is timed with
// sound on from the start, so every frame mixes and hands its block to the page's audio path.
// Before any page script: time every animation-frame callback and keep the wasm instance's memory.
const probe = () => {
  const raf = window.requestAnimationFrame.bind(window);
  window.zestBenchCallbacks = [];
  window.requestAnimationFrame = (cb) => raf((t) => { const s = performance.now(); try { cb(t); } finally { window.zestBenchCallbacks.push(performance.now() - s); } });
  const keep = (r) => { const inst = r && r.instance ? r.instance : r; if (inst && inst.exports && inst.exports.memory) window.zestBenchMemory = inst.exports.memory; return r; };
  const is = WebAssembly.instantiateStreaming, i = WebAssembly.instantiate;
  if (is) WebAssembly.instantiateStreaming = (...a) => is.apply(WebAssembly, a).then(keep);
  WebAssembly.instantiate = (...a) => i.apply(WebAssembly, a).then(keep);
};
async function freshContext(soundOn = false) {
  const profile = mkdtempSync(join(scratch, "profile-"));
  const context = await chromium.launchPersistentContext(profile, { executablePath: browserPath, headless: true,
    viewport: { width: 1280, height: 720 }, hasTouch: true,
    args: soundOn ? [...flags, "--autoplay-policy=no-user-gesture-required"] : flags });
  // The browser's GPU side starts on its first WebGL context: start it before anything is timed.
  const warm = context.pages()[0] ?? await context.newPage();
  await warm.evaluate(() => { const g = document.createElement("canvas").getContext("webgl2"); g.clear(g.COLOR_BUFFER_BIT); g.finish(); });
  await context.addInitScript(probe);
  return context;
}
async function visit(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zestFirstFrameAt !== undefined, null, { timeout: 60000, polling: 5 });
  return page.evaluate(() => window.zestFirstFrameAt);
}

const figures = { cold: [], repeat: [], baseCold: [], bytes: [], memory: [] };
for (let r = 0; r < runs; r++) {
  {
    const ctx = await freshContext();
    figures.baseCold.push(await visit(ctx.pages()[0] ?? await ctx.newPage(), baseUrl));
    await ctx.close();
  }
  const ctx = await freshContext();
  let page = ctx.pages()[0] ?? await ctx.newPage();
  counted.bytes = 0;
  figures.cold.push(await visit(page, gameUrl));
  figures.bytes.push(counted.bytes);
  await page.waitForTimeout(3000);  // the offline cache settles
  figures.memory.push(await page.evaluate(() => (window.zestBenchMemory ? window.zestBenchMemory.buffer.byteLength : NaN)));
  await page.close();
  page = await ctx.newPage();
  figures.repeat.push(await visit(page, gameUrl));
  await ctx.close();
}

// ---- the frame callback in arcade play, and the baseline's
async function callbacks(page, ms) {
  await page.evaluate(() => { window.zestBenchCallbacks.length = 0; });
  await page.waitForTimeout(ms);
  return page.evaluate(() => window.zestBenchCallbacks.slice());
}
let arcade = [], baseFrames = [], reachedArcade = false;
{
  const ctx = await freshContext(true);
  const page = ctx.pages()[0] ?? await ctx.newPage();
  await visit(page, baseUrl);
  baseFrames = await callbacks(page, 3000);
  await visit(page, playUrl);
  await page.waitForFunction(() => window.zest, null, { timeout: 30000 });
  const state = () => page.evaluate(() => window.zest.state());
  const cdp = await ctx.newCDPSession(page);
  const toPage = (x, y) => page.evaluate(([x, y]) => {
    const c = document.getElementById("canvas"), r = c.getBoundingClientRect(), half = 5, aspect = c.width / c.height;
    return [r.left + (x / (half * aspect) + 1) / 2 * r.width, r.top + (1 - (y / half + 1) / 2) * r.height];
  }, [x, y]);
  async function swipe(x, y) {
    const [cx, cy] = await toPage(x, y);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: cx - 160, y: cy - 20, id: 1 }] });
    for (let i = 1; i <= 8; i++) {
      await page.waitForTimeout(16);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: cx - 160 + 40 * i, y: cy - 20 + 5 * i, id: 1 }] });
    }
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }
  async function until(pred, ms) {
    const end = Date.now() + ms;
    for (;;) { const s = await state(); if (pred(s)) return s; if (Date.now() > end) return null; await page.waitForTimeout(50); }
  }
  let s = await until((s) => s.objects.some((o) => o.role === "start"), 10000);
  if (s) await swipe(...(({ x, y }) => [x, y])(s.objects.find((o) => o.role === "start")));
  s = await until((s) => s.objects.filter((o) => o.role === "mode").length === 3, 10000);
  if (s) {
    await page.waitForTimeout(1600);
    s = await state();
    const modes = s.objects.filter((o) => o.role === "mode").sort((a, b) => a.y - b.y);
    if (modes.length === 3) await swipe(modes[1].x, modes[1].y);  // arcade hangs between zen and classic
    reachedArcade = !!(await until((s) => s.controllers.GameModemanager && s.controllers.GameModemanager.ArcadeModeEnabled, 5000));
  }
  // Play: cut what flies for a few seconds while the callbacks are timed.
  await page.evaluate(() => { window.zestBenchCallbacks.length = 0; });
  const end = Date.now() + 6000;
  while (Date.now() < end) {
    const cur = await state();
    const fruit = cur.objects.find((o) => o.role === "ordinary" && !o.sliced && o.y > -3.5);
    if (fruit) await swipe(fruit.x, fruit.y); else await page.waitForTimeout(60);
  }
  arcade = await page.evaluate(() => window.zestBenchCallbacks.slice());
  await ctx.close();
}

// ---- sizes
const core = ["index.html", "zest.js", "zest.wasm"].map((f) => readFileSync(join(site, f)));
const brotli = core.reduce((n, b) => n + brotliCompressSync(b, { params: { [zc.BROTLI_PARAM_QUALITY]: 11 } }).length, 0);
let ownBytes = 0;
for (const f of ["/index.html", "/zest.js", "/zest.wasm"]) ownBytes += await servedBytes(f);

// ---- wasm / native: the simulator on a 3000 s autoplayed game and on an empty recording
const nativeSim = join(root, "build/release/zest-sim"), nodeSim = join(root, "build/web/apps/web/zest-sim-node.js");
let ratios = null;
if (existsSync(nativeSim) && existsSync(nodeSim)) {
  const header = JSON.stringify({ zestRecording: 1, seed: 3, clock: "2024-01-01T00:00:00Z", width: 1920, height: 1080, scene: "",
    skill: 0.8, settings: null, services: null, store: {} });
  const long = join(scratch, "long.jsonl"), empty = join(scratch, "empty.jsonl");
  writeFileSync(long, header + "\n" + JSON.stringify({ cmd: "autoplay", seconds: 3000, mode: "any", skill: 0.6 }) + "\n");
  writeFileSync(empty, header + "\n");
  const time = (cmd, argv) => { const t0 = process.hrtime.bigint(); const r = spawnSync(cmd, argv, { stdio: ["ignore", "pipe", "pipe"], maxBuffer: 1 << 28 }); if (r.status !== 0) throw new Error(`${cmd} failed: ${r.stderr}`); return Number(process.hrtime.bigint() - t0) / 1e6; };
  const t = { nl: [], wl: [], ne: [], we: [] };
  for (let r = 0; r < runs; r++) {  // alternating, so a drift of the machine's speed hits both
    t.ne.push(time(nativeSim, ["--replay", empty]));
    t.we.push(time(process.execPath, ["--no-experimental-fetch", nodeSim, "--replay", empty]));
    t.nl.push(time(nativeSim, ["--replay", long]));
    t.wl.push(time(process.execPath, ["--no-experimental-fetch", nodeSim, "--replay", long]));
  }
  const ne = median(t.ne), we = median(t.we), nl = median(t.nl), wl = median(t.wl);
  ratios = { ne, we, nl, wl, steady: (wl - we) / (nl - ne), startup: we / ne };
}

for (const c of children) c.kill();
gameProxy.server.close();
rmSync(scratch, { recursive: true, force: true });

// ---- the table's web rows
const cold = median(figures.cold), repeat = median(figures.repeat), base = median(figures.baseCold);
const bytes = median(figures.bytes), memory = median(figures.memory) / 1048576;
const cb = p95(arcade), cbBase = p95(baseFrames);
console.log(`\n== The performance table, web rows (${runs} visits each, medians; headless Chromium with SwiftShader, loopback)`);
console.log(`cold first frame: ${fmt(cold, 0)} ms vs ${fmt(base, 0)} ms for a page that only clears: ${fmt(cold / base)}x; target <= 3x: ${verdict(cold / base <= 3)}`);
console.log(`repeat visit first frame: ${fmt(repeat, 0)} ms vs the same ${fmt(base, 0)} ms: ${fmt(repeat / base)}x; target <= 2x: ${verdict(repeat / base <= 2)}`);
console.log(`bytes fetched before the first frame, first visit: ${fmt(bytes / 1e6, 2)} MB vs ${fmt(ownBytes / 1e6, 2)} MB for the page's own html+js+wasm as served: ${fmt(bytes / ownBytes, 2)}x; target <= 1.1x: ${verdict(bytes / ownBytes <= 1.1)}`);
console.log(`page core (html + js + wasm), brotli: ${fmt(brotli / 1000, 0)} KB; target <= 300 KB: ${verdict(brotli <= 300000)}`);
console.log(`web frame callback during arcade play${reachedArcade ? "" : " (arcade NOT reached: start screen)"}, p95: ${fmt(cb, 2)} ms vs ${fmt(cbBase, 2)} ms baseline (${arcade.length} and ${baseFrames.length} callbacks); target <= 0.4 ms: ${verdict(cb <= 0.4)}`);
console.log(`wasm memory: ${fmt(memory)} MiB; target <= 40 MiB: ${verdict(memory <= 40)}`);
if (ratios)
  console.log(`wasm / native: 3000 s replay (steady, start-up taken off) ${fmt(ratios.steady, 2)}x (${fmt(ratios.wl / 1000)} s vs ${fmt(ratios.nl / 1000)} s in all), ` +
    `empty replay (start-up) ${fmt(ratios.startup, 2)}x (${fmt(ratios.we, 0)} ms vs ${fmt(ratios.ne, 0)} ms); targets <= 1.3x and <= 1.5x: ` +
    `${verdict(ratios.steady <= 1.3)}, ${verdict(ratios.startup <= 1.5)}`);
else console.log("wasm / native: build zest-sim and zest-sim-node first (make bench-web does)");
