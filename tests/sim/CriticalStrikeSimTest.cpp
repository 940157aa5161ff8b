// Critical strikes seen from outside: a long autoplayed arcade session through the simulator, where
// every "CRITICAL STRIKE" must come from a fruit cut with a bomb within reach of it at that moment.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using nlohmann::json;

namespace {

struct Place {
    double x, y;
};

float worldRadius(World& w, const char* path) {
    GameObject* o = w.findPath(path);
    if (!o) return 0;
    auto* c = o->GetComponent<CircleCollider2D>();
    return c ? c->worldCircle().radius : 0;
}

/// Parses only the snapshot's `objects` (and `frame`): the rest of a state reply is not needed here.
bool keepObjectsOnly(int depth, json::parse_event_t event, json& parsed) {
    if (depth == 1 && event == json::parse_event_t::key) return parsed == "objects" || parsed == "frame";
    return true;
}

}  // namespace

TEST(CriticalStrikeSim, EveryCriticalStrikeOfALongArcadeSessionHasABombWithinReach) {
    SimOptions o;
    o.seed = 5;  // a session whose pooled fruits used to keep the mark of bombs long gone
    o.clock = "2024-01-01T00:00:00Z";
    std::string error;
    auto sim = Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;

    double reach = 0;
    std::map<std::string, bool> wasSliced;
    std::vector<Place> bombsBefore;
    int criticals = 0, games = 0;
    std::vector<std::string> unexplained;
    for (int frame = 0; frame < 12000; ++frame) {
        json r = json::parse(sim->handle(R"({"cmd":"autoplay","frames":1,"mode":"arcade"})"));
        ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
        games += r["autoplay"]["games"].get<int>();
        if (frame == 0) {  // the bomb pool is made in the thrower's first frame
            const float area = worldRadius(sim->world(), "BombSpawner/Bomb 0/Critical Strike Area");
            const float fruit = worldRadius(sim->world(), "FruitSpawner/Fruit 0");
            ASSERT_GT(area, 0);
            ASSERT_GT(fruit, 0);
            // Positions are read after each frame; the cut happened at a physics step inside it, and
            // a fruit or a bomb moves less than 0.25 units in one frame.
            reach = area + fruit + 0.25;
        }
        int strikes = 0;
        for (const json& e : r["events"])
            if (e["type"] == "log" && e["text"] == "CRITICAL STRIKE") ++strikes;

        json s = json::parse(sim->handle(R"({"cmd":"state"})"), keepObjectsOnly);
        std::vector<Place> bombsNow, cutNow;
        std::map<std::string, bool> sliced;
        for (const json& obj : s["objects"]) {
            const Place at{obj["x"].get<double>(), obj["y"].get<double>()};
            if (obj["tag"] == "bomb") bombsNow.push_back(at);
            if (obj["tag"] != "fruit") continue;
            const std::string name = obj["name"];
            sliced[name] = obj["sliced"].get<bool>();
            if (sliced[name] && !wasSliced[name]) cutNow.push_back(at);
        }
        if (strikes > 0) {
            criticals += strikes;
            // Each strike needs a fruit cut in this frame with a bomb in reach, before or after it.
            int near = 0;
            for (const Place& f : cutNow) {
                bool inReach = false;
                for (const auto* bombs : {&bombsBefore, &bombsNow})
                    for (const Place& b : *bombs) inReach = inReach || std::hypot(f.x - b.x, f.y - b.y) <= reach;
                near += inReach ? 1 : 0;
            }
            if (near < strikes)
                unexplained.push_back("frame " + std::to_string(s["frame"].get<int>()) + ": " + std::to_string(strikes) +
                                      " critical, " + std::to_string(near) + " cut fruit near a bomb, " +
                                      std::to_string(bombsBefore.size() + bombsNow.size()) + " bombs listed");
        }
        wasSliced = std::move(sliced);
        bombsBefore = std::move(bombsNow);
    }
    EXPECT_GE(games, 2) << "arcade games were played to their end";
    EXPECT_GE(criticals, 5) << "enough critical strikes to check";
    EXPECT_TRUE(unexplained.empty()) << ::testing::PrintToString(unexplained);
}
