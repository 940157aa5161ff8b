-- wrk: the load test's request mixes (scripts/loadtest). ZEST_MIX chooses one:
--   read     leaderboard reads, configuration fetches, cloud record reads (6 : 3 : 1 of each 10)
--   cloud    each thread is one player reading and writing its own record in turn (If-Match)
--   signin   game-service sign-ins (each costs the slow hash of the device secret)
--   boards   leaderboard reads, all time and daily, classic and arcade
--   posts    score posts with a recording, each replayed by the server's zest-verify pool (made by
--            no build of the game, so refused "made by another version" once replayed)
-- ZEST_BENCH_PLAYERS names a file of "name deviceId secret authToken gameSession" lines; ZEST_PACE_MS, when
-- set, holds each connection to one request per that many milliseconds.
local mix = os.getenv("ZEST_MIX") or "read"
local pace = tonumber(os.getenv("ZEST_PACE_MS") or "")
local players = {}
for line in io.lines(os.getenv("ZEST_BENCH_PLAYERS")) do
  local name, device, secret, auth, session = line:match("^(%S+) (%S+) (%S+) (%S+) (%S+)$")
  players[#players + 1] = {name = name, device = device, secret = secret, auth = auth, session = session}
end
local count = 0
function setup(thread)
  count = count + 1
  thread:set("index", count)
end

local json = {["Content-Type"] = "application/json"}
local n = 0
local me, version, wrote
function init(args)
  me = players[((index - 1) % #players) + 1]
  math.randomseed(index * 7919)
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
    local p = players[math.random(#players)]
    local score = 100 + n % 900
    return wrk.format("POST", "/v1/leaderboards/classic/scores",
      {["Authorization"] = "Bearer " .. p.session, ["Content-Type"] = "application/json"},
      '{"score":' .. score .. ',"recording":{"build":"load-test","mode":"classic","scores":[[0,0],[900,' .. score .. ']]}}')
  else
    return board()
  end
end

function response(status, headers, body)
  if mix == "cloud" and status < 300 then
    local v = body:match('"version":(%d+)')
    if v then version = v end
  end
end

if pace then
  function delay() return pace end
end
