-- wrk: each thread (one connection each) is one player writing its cloud entry over and over,
-- each write based on the version the last answer gave.
local players = {}
for line in io.lines(os.getenv("ZEST_BENCH_PLAYERS")) do players[#players + 1] = line end
local count = 0
function setup(thread)
  count = count + 1
  thread:set("index", count)
end
function init(args)
  name, token = players[index]:match("^(%S+) (%S+)$")
  version = 1
  body = '{"userName":"","userId":"","randomUserId":"","noOfFruitsCut":0,"bestClassicScore":12,' ..
    '"bestArcadeScore":0,"coins":400,"selectedBladeIndex":0,"selectedBladeName":"",' ..
    '"dataTimeStamp":-8584975396854775808,"selectedBackgroundIndex":0,"selectedBackgroundName":"",' ..
    '"unlockedBgIndexes":[0],"unlockedBladeIndexes":[0]}'
end
function request()
  return wrk.format("PUT", "/v1/cloud/users/" .. name,
    {["Authorization"] = "Bearer " .. token, ["If-Match"] = '"' .. version .. '"', ["Content-Type"] = "application/json"}, body)
end
function response(status, headers, text)
  local v = text:match('"version":(%d+)')
  if v then version = tonumber(v) end
end
