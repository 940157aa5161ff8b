// A verifier process for the pool's tests, speaking zest-verify's protocol, that can also fail on
// request: a recording's "fault" is "crash" (the process aborts), "crash-once:FILE" (it aborts the
// first time only), "slow:MS" (it answers MS milliseconds late), "hang" (it never answers) or "garbage" (it answers a line that is not JSON). Otherwise it checks the claimed score against
// the last entry of the recording's "scores" timeline, without replaying anything: the tests of
// the boards and of the pool's faults need a verdict they choose, not a game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

using nlohmann::json;

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--version") {
        std::cout << "faulty-test-verifier\n";
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        json job = json::parse(line, nullptr, false);
        json answer = {{"id", job.value("id", "")}, {"cpuMs", 0.1}};
        const json& rec = job.contains("recording") ? job["recording"] : json();
        std::string fault = rec.is_object() ? rec.value("fault", "") : "";
        if (fault == "crash") std::abort();
        // "crash-once:FILE": aborts while FILE does not exist, making it first.
        if (fault.rfind("crash-once:", 0) == 0) {
            std::string file = fault.substr(11);
            if (std::FILE* f = std::fopen(file.c_str(), "r")) {
                std::fclose(f);
            } else if (std::FILE* made = std::fopen(file.c_str(), "w")) {
                std::fclose(made);
                std::abort();
            }
        }
        if (fault == "hang") std::this_thread::sleep_for(std::chrono::hours(1));
        // "slow:MS": answers as usual after MS milliseconds.
        if (fault.rfind("slow:", 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(fault.substr(5))));
        if (fault == "garbage") {
            std::cout << "this is not a verdict" << std::endl;
            continue;
        }
        int64_t score = 0;
        if (rec.is_object() && rec.contains("scores") && rec["scores"].is_array() && !rec["scores"].empty())
            score = rec["scores"].back().at(1).get<int64_t>();
        bool same = score == job.value("score", int64_t{-1});
        answer["verdict"] = same ? "accepted" : "refused";
        answer["reason"] = same ? "" : "the replay ended with another score";
        answer["mode"] = rec.is_object() ? rec.value("mode", "") : "";
        answer["score"] = score;
        std::cout << answer.dump() << std::endl;
    }
    return 0;
}
