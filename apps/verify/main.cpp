// zest-verify: verifies scores by replaying their recordings. One job per line on standard input,
//   {"id":"…","board":"classic"|"arcade"|"daily","score":n,"recording":{…}}
// one answer per job on standard output, in order,
//   {"id":"…","verdict":"accepted"|"refused","reason":"…","mode":"…","score":n,"cpuMs":x}
// and on to the next job; a line that is not a job is refused with the reason. --version prints the
// build whose recordings it replays.
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/JsonNesting.hpp"
#include "verify/Verify.hpp"

using nlohmann::json;

namespace {

constexpr size_t kMaxLine = 512 * 1024;

json answer(const json& id, const zest::verify::Verdict& v) {
    json a = json::object();
    a["id"] = id;
    a["verdict"] = v.accepted ? "accepted" : "refused";
    a["reason"] = v.reason;
    a["mode"] = v.mode;
    a["score"] = v.score;
    a["cpuMs"] = double(int64_t(v.cpuMs * 1000)) / 1000;
    return a;
}

json job(const std::string& line) {
    zest::verify::Verdict v;
    if (line.size() > kMaxLine || !zest::jsonNestingWithin(line)) {
        v.reason = "not a job";
        return answer("", v);
    }
    json j = json::parse(line, nullptr, false);
    json id = j.is_object() && j.contains("id") && j["id"].is_string() ? j["id"] : json("");
    if (!j.is_object() || !j.contains("board") || !j["board"].is_string() || !j.contains("score") ||
        !j["score"].is_number_integer() || !j.contains("recording")) {
        v.reason = "not a job";
        return answer(id, v);
    }
    if (!j["recording"].is_object()) {
        v.reason = "not a recording";
        return answer(id, v);
    }
    // A game reaches the server played on the offline services or on a game server's. A recording
    // that names a scenario of simulated answers (every rewarded ad paying out, say) is a tool's:
    // replaying it would let the player choose how the services answered.
    const json& services = j["recording"].contains("services") ? j["recording"]["services"] : json();
    if (services.is_string() && services != "" && services != "{}") {
        v.reason = "played on simulated services";
        return answer(id, v);
    }
    std::string text = j["recording"].dump();
    return answer(id, zest::verify::verify(text, j["board"].get<std::string>(), j["score"].get<int64_t>()));
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version") {
            std::printf("%s\n", zest::verify::build());
            return 0;
        }
        std::fprintf(stderr, "usage: zest-verify [--version]  (jobs on standard input, one JSON object a line)\n");
        return 2;
    }
    std::ios::sync_with_stdio(false);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty()) continue;
        std::cout << job(line).dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
    }
    return 0;
}
