// Lighthouse on the served game (desktop settings, Debian's chromium): the accessibility score must
// be at least 95 and best practices 100; every audit that does not pass is listed.
//   node web/tests/lighthouse.mjs [SITE_DIR]
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.argv[2] ?? join(here, "../../build/web/site"));
const chromePath = process.env.CHROMIUM ?? ["/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"].find(existsSync);
const serverPath = process.env.ZEST_SERVER ?? join(here, "../../build/release/zest-server");
const want = { accessibility: 95, "best-practices": 100 };

const port = 8900 + Math.floor(Math.random() * 500);
const data = mkdtempSync(join(tmpdir(), "zest-lh-server-"));
const server = spawn(serverPath, ["--site", site, "--port", String(port), "--data", data], { stdio: ["ignore", "pipe", "inherit"] });
await new Promise((ok, fail) => { server.stdout.once("data", ok); server.once("exit", (c) => fail(new Error(`zest-server exited (${c})`))); });

const flags = ["--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic"];
if (process.getuid?.() === 0) flags.push("--no-sandbox");
const chrome = await chromeLauncher.launch({ chromePath, chromeFlags: flags, logLevel: "silent" });
let failed = false;
try {
  const run = await lighthouse(`http://127.0.0.1:${port}/?seed=3`, { port: chrome.port, output: "json", logLevel: "error",
    onlyCategories: Object.keys(want) }, desktopConfig);
  const { categories, audits } = run.lhr;
  for (const [id, min] of Object.entries(want)) {
    const cat = categories[id];
    const score = Math.round((cat.score ?? 0) * 100);
    console.log(`lighthouse ${cat.title}: ${score} (at least ${min})`);
    for (const ref of cat.auditRefs) {
      const a = audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 1)
      {
        console.log(`  failed: ${a.id}: ${a.title}${a.displayValue ? " (" + a.displayValue + ")" : ""}`);
        for (const item of (a.details?.items ?? []).slice(0, 5))
          console.log(`    ${JSON.stringify(item).slice(0, 300)}`);
      }
    }
    if (score < min) failed = true;
  }
} finally {
  await chrome.kill();
  server.kill();
  rmSync(data, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
