// Serves the web build with the right content types (and gzip where the browser takes it).
//   node web/serve.mjs DIR [--port 8080] [--lan]
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { networkInterfaces } from "node:os";
import { gzipSync } from "node:zlib";

const args = process.argv.slice(2);
const root = resolve(args.find((a) => !a.startsWith("--") && !/^\d+$/.test(a)) ?? "build/web/site");
const portAt = args.indexOf("--port");
const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
const lan = args.includes("--lan");
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".png": "image/png", ".svg": "image/svg+xml", ".css": "text/css; charset=utf-8", ".data": "application/octet-stream",
};

const server = createServer(async (req, res) => {
  try {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) { res.writeHead(403).end(); return; }
    if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, "index.html");
    let body = await readFile(file);
    const headers = { "Content-Type": types[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-cache" };
    if (/\bgzip\b/.test(req.headers["accept-encoding"] ?? "") && body.length > 1024 && !file.endsWith(".png")) {
      body = gzipSync(body);
      headers["Content-Encoding"] = "gzip";
    }
    res.writeHead(200, headers).end(body);
  } catch {
    res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
  }
});

server.listen(port, lan ? "0.0.0.0" : "127.0.0.1", () => {
  const port_ = server.address().port;
  console.log(`Zest is served at http://localhost:${port_}/`);
  if (lan)
    for (const list of Object.values(networkInterfaces()))
      for (const a of list ?? []) if (a.family === "IPv4" && !a.internal) console.log(`  on your network: http://${a.address}:${port_}/`);
});
