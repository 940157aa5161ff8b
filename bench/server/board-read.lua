-- wrk: players asking for the classic board with their own entry and neighbours, each request as
-- another of the players whose tokens zest-board-bench wrote (ZEST_BENCH_TOKENS).
local tokens = {}
for line in io.lines(os.getenv("ZEST_BENCH_TOKENS")) do tokens[#tokens + 1] = line end
local count = 0
function setup(thread)
  count = count + 1
  thread:set("offset", count * 97)
end
function init(args)
  n = offset
end
function request()
  n = n + 1
  local token = tokens[(n % #tokens) + 1]
  return wrk.format("GET", "/v1/leaderboards/classic?limit=100", {["Authorization"] = "Bearer " .. token})
end
