-- wrk: the load test's request mixes (scripts/loadtest). ZEST_MIX chooses one:
--   read     leaderboard reads, configuration fetches, cloud record reads (6 : 3 : 1 of each 10)
--   cloud    each thread is one player reading and writing its own record in turn (If-Match)
--   signin   game-service sign-ins (the device secret's digest checked, a session and a code made)
--   boards   leaderboard reads, all time and daily, classic and arcade
--   posts    score posts of genuine games (ZEST_BENCH_RECORDINGS: "board score recording" lines,
--            games the simulator's autoplayer played), each replayed by the server's zest-verify pool;
--            ZEST_POST_WAIT=N sends "Prefer: wait=N", so each answer waits for its verdict
-- ZEST_BENCH_PLAYERS names a file of "name deviceId secret authToken gameSession" lines; ZEST_THREADS
-- is wrk's -t. Each thread posts for players of its own, in turn, so no player has more posts
-- waiting than the server's per-player limit lets through.
-- ZEST_RATE, when set, sends that many requests a second in all, on a fixed schedule: each thread
-- its share at even intervals (wrk's connections wait for their turn), so the latencies are those
-- of a steady rate, not of bursts. A turn that finds no free connection is sent late and counted.
-- At the end one line, "statuses: 2xx=… 429=… 503=… 5xx=… 4xx=… refused=… queued=… late=…", counts
-- the answers: 429 is the limit a player or the mix ran into, refused a genuine game's post the
-- replay did not confirm (each is an error), queued a post answered before its replay ended, late
-- the turns sent more than 2 ms after their time.
local ffi = require("ffi")
ffi.cdef [[
  typedef struct { long tv_sec; long tv_nsec; } zest_timespec;
  int clock_gettime(int clock, zest_timespec* out);
]]
local now_ts = ffi.new("zest_timespec")
local function now_ms()
  ffi.C.clock_gettime(1, now_ts)  -- CLOCK_MONOTONIC
  return tonumber(now_ts.tv_sec) * 1000 + tonumber(now_ts.tv_nsec) / 1e6
end

local mix = os.getenv("ZEST_MIX") or "read"
local rate = tonumber(os.getenv("ZEST_RATE") or "")
local threads = tonumber(os.getenv("ZEST_THREADS") or "1")
local players = {}
for line in io.lines(os.getenv("ZEST_BENCH_PLAYERS")) do
  local name, device, secret, auth, session = line:match("^(%S+) (%S+) (%S+) (%S+) (%S+)$")
  players[#players + 1] = {name = name, device = device, secret = secret, auth = auth, session = session}
end
local games = {}
local postWait = os.getenv("ZEST_POST_WAIT") or ""
if mix == "posts" then
  for line in io.lines(os.getenv("ZEST_BENCH_RECORDINGS")) do
    local board, score, recording = line:match("^(%S+) (%d+) (.+)$")
    games[#games + 1] = {path = "/v1/leaderboards/" .. board .. "/scores", body = '{"score":' .. score .. ',"recording":' .. recording .. '}'}
  end
end

local all = {}
local count = 0
function setup(thread)
  count = count + 1
  thread:set("index", count)
  all[#all + 1] = thread
end

local json = {["Content-Type"] = "application/json"}
local n = 0
local me, version, wrote
local mine = {}
-- counts is global: done() reads each thread's with thread:get.
counts = {ok = 0, limited = 0, full = 0, failed = 0, bad = 0, refused = 0, queued = 0, late = 0}
local interval, turn
function init(args)
  me = players[((index - 1) % #players) + 1]
  for i = index, #players, threads do mine[#mine + 1] = players[i] end
  if #mine == 0 then mine = {me} end
  math.randomseed(index * 7919)
  if rate then interval = 1000 * threads / rate end
end

local function board()
  local boards = {"classic?period=all&limit=20", "arcade?period=all&limit=20", "classic?period=daily&limit=20", "arcade?period=daily&limit=20"}
  return wrk.format("GET", "/v1/leaderboards/" .. boards[(n % #boards) + 1])
end

function request()
  n = n + 1
  if mix == "read" then
    local k = n % 10
    if k < 6 then return board() end
    if k < 9 then return wrk.format("GET", "/v1/config", {["X-Zest-Client"] = "load-client-" .. index}) end
    local p = players[math.random(#players)]
    return wrk.format("GET", "/v1/cloud/users/" .. p.name, {["Authorization"] = "Bearer " .. p.auth})
  elseif mix == "cloud" then
    if version == nil or n % 2 == 0 then
      wrote = false
      return wrk.format("GET", "/v1/cloud/users/" .. me.name, {["Authorization"] = "Bearer " .. me.auth})
    end
    wrote = true
    return wrk.format("PUT", "/v1/cloud/users/" .. me.name,
      {["Authorization"] = "Bearer " .. me.auth, ["Content-Type"] = "application/json", ["If-Match"] = '"' .. version .. '"'},
      '{"coins":' .. n .. ',"dataTimeStamp":-8584975396854775808}')
  elseif mix == "signin" then
    local p = players[math.random(#players)]
    return wrk.format("POST", "/v1/sessions", json, '{"deviceId":"' .. p.device .. '","secret":"' .. p.secret .. '"}')
  elseif mix == "posts" then
    local p = mine[(n % #mine) + 1]
    local g = games[math.random(#games)]
    local headers = {["Authorization"] = "Bearer " .. p.session, ["Content-Type"] = "application/json"}
    if postWait ~= "" then headers["Prefer"] = "wait=" .. postWait end
    return wrk.format("POST", g.path, headers, g.body)
  else
    return board()
  end
end

function response(status, headers, body)
  if status < 300 then
    counts.ok = counts.ok + 1
    if mix == "cloud" then
      local v = body:match('"version":(%d+)')
      if v then version = v end
    elseif mix == "posts" and body:find('"status":"refused"', 1, true) then
      counts.refused = counts.refused + 1
    elseif mix == "posts" and body:find('"status":"queued"', 1, true) then
      counts.queued = counts.queued + 1
    end
  elseif status == 429 then counts.limited = counts.limited + 1
  elseif status == 503 then counts.full = counts.full + 1
  elseif status >= 500 then counts.failed = counts.failed + 1
  else counts.bad = counts.bad + 1 end
end

if rate then
  function delay()
    local t = now_ms()
    -- The threads' schedules start spread over one interval.
    if not turn then turn = t + interval * (index - 1) / threads end
    local at = turn
    turn = turn + interval
    if at < t - 2 then counts.late = counts.late + 1 end
    return at > t and math.floor(at - t) or 0
  end
end

function done(summary, latency, requests)
  local sum = {}
  for _, t in ipairs(all) do
    for k, v in pairs(t:get("counts")) do sum[k] = (sum[k] or 0) + v end
  end
  io.write(string.format("statuses: 2xx=%d 429=%d 503=%d 5xx=%d 4xx=%d refused=%d queued=%d late=%d\n", sum.ok or 0,
    sum.limited or 0, sum.full or 0, sum.failed or 0, sum.bad or 0, sum.refused or 0, sum.queued or 0, sum.late or 0))
end
