-- wrk: each thread (one connection each) is one player reading its own cloud entry.
local players = {}
for line in io.lines(os.getenv("ZEST_BENCH_PLAYERS")) do players[#players + 1] = line end
local count = 0
function setup(thread)
  count = count + 1
  thread:set("index", count)
end
function init(args)
  name, token = players[index]:match("^(%S+) (%S+)$")
  req = wrk.format("GET", "/v1/cloud/users/" .. name, {["Authorization"] = "Bearer " .. token})
end
function request()
  return req
end
