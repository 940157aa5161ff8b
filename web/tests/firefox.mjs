// The game in a second browser engine: Firefox ESR (Debian's), driven by puppeteer-core over WebDriver
// BiDi, in a window (headless Firefox has no WebGL2 here; scripts/test-web gives it a virtual
// display). It loads, draws and takes a swipe through the start fruit.
//   node web/tests/firefox.mjs [SITE_DIR]
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] ?? join(here, "../../build/web/site"));
const firefox = process.env.FIREFOX ?? ["/usr/bin/firefox-esr", "/usr/bin/firefox"].find(existsSync);
const serverPath = process.env.ZEST_SERVER ?? join(here, "../../build/release/zest-server");

const port = 9500 + Math.floor(Math.random() * 400);
const data = mkdtempSync(join(tmpdir(), "zest-ff-server-"));
const server = spawn(serverPath, ["--site", site, "--port", String(port), "--data", data], { stdio: ["ignore", "pipe", "inherit"] });
await new Promise((ok, fail) => { server.stdout.once("data", ok); server.once("exit", (c) => fail(new Error(`zest-server exited (${c})`))); });

const fail = (m) => { throw new Error(m); };
const browser = await puppeteer.launch({
  browser: "firefox", executablePath: firefox, headless: false, protocol: "webDriverBiDi",
  defaultViewport: { width: 1280, height: 720 },
  extraPrefsFirefox: { "webgl.force-enabled": true, "media.autoplay.default": 0, "network.dns.disableIPv6": true },
});
let ok = false;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`http://127.0.0.1:${port}/?seed=3&test`);  // the test build: its hooks
  await page.waitForFunction(() => window.zestFirstFrameAt !== undefined || window.zestNoWebGL2, { timeout: 60000 });
  if (await page.evaluate(() => window.zestNoWebGL2 === true)) fail("Firefox offers no WebGL2 here");
  // Drawn: the canvas holds the start screen, not one flat colour.
  const colours = await page.evaluate(() => {
    const gl = document.getElementById("canvas"), c = document.createElement("canvas");
    c.width = 320; c.height = 180;
    const g = c.getContext("2d"); g.drawImage(gl, 0, 0, c.width, c.height);
    const d = g.getImageData(0, 0, c.width, c.height).data, set = new Set();
    for (let i = 0; i < d.length; i += 4) set.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | (d[i + 2] >> 4));
    return set.size;
  });
  if (colours < 40) fail(`the canvas shows ${colours} colours`);
  // A swipe through the start fruit with the mouse, the way a player on a laptop plays.
  const start = await page.waitForFunction(() => window.zest && window.zest.state().objects.find((o) => o.role === "start"), { timeout: 15000 });
  const fruit = await start.jsonValue();
  const [x, y] = await page.evaluate(([wx, wy]) => {
    const c = document.getElementById("canvas"), r = c.getBoundingClientRect(), aspect = c.width / c.height;
    return [r.left + (wx / (5 * aspect) + 1) / 2 * r.width, r.top + (1 - (wy / 5 + 1) / 2) * r.height];
  }, [fruit.x, fruit.y]);
  await page.mouse.move(x - 180, y - 20);
  await page.mouse.down();
  for (let i = 1; i <= 12; i++) { await page.mouse.move(x - 180 + 30 * i, y - 20 + 3 * i); await new Promise((r) => setTimeout(r, 16)); }
  await page.mouse.up();
  await page.waitForFunction((name) => {
    const o = window.zest.state().objects.find((o) => o.name === name);
    return !o || o.role !== "start" || o.sliced;
  }, { timeout: 5000 }, fruit.name).catch(() => fail("the swipe did not cut the start fruit"));
  if (errors.length) fail(`page errors: ${errors.join(" | ")}`);
  const version = await browser.version();
  console.log(`ok   firefox (${version}): the game loads, draws (${colours} colours) and a swipe cuts the start fruit`);
  ok = true;
} catch (e) {
  console.log(`FAIL firefox: ${e && e.message ? e.message : e}`);
} finally {
  await browser.close().catch(() => {});
  server.kill();
  rmSync(data, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
