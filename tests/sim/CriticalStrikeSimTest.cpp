// Critical strikes seen from outside: a long autoplayed arcade session through the simulator, where
// every "CRITICAL STRIKE" must come from a fruit cut with a bomb within reach of it at that moment.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using nlohmann::json;

namespace {

constexpr int kFrames = 12000;
constexpr const char* kOneFrame = R"({"cmd":"autoplay","frames":1,"mode":"arcade"})";

struct Place {
    double x, y;
};

std::unique_ptr<Simulator> session() {
    SimOptions o;
    o.seed = 5;  // a session whose pooled fruits used to keep the mark of bombs long gone
    o.clock = "2024-01-01T00:00:00Z";
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

int strikesIn(const json& reply) {
    int n = 0;
    for (const json& e : reply["events"])
        if (e["type"] == "log" && e["text"] == "CRITICAL STRIKE") ++n;
    return n;
}

float worldRadius(World& w, const char* path) {
    GameObject* o = w.findPath(path);
    auto* c = o ? o->GetComponent<CircleCollider2D>() : nullptr;
    return c ? c->worldCircle().radius : 0;
}

/// The snapshot's bombs, and its fruits by name with whether they are cut.
struct Look {
    std::vector<Place> bombs;
    std::map<std::string, std::pair<Place, bool>> fruits;
};

Look look(Simulator& sim) {
    Look l;
    const json s = json::parse(sim.handle(R"({"cmd":"state"})"));
    for (const json& o : s["objects"]) {
        const Place at{o["x"].get<double>(), o["y"].get<double>()};
        if (o["tag"] == "bomb") l.bombs.push_back(at);
        if (o["tag"] == "fruit") l.fruits[o["name"]] = {at, o["sliced"].get<bool>()};
    }
    return l;
}

}  // namespace

TEST(CriticalStrikeSim, EveryCriticalStrikeOfALongArcadeSessionHasABombWithinReach) {
    // The same seed and commands play the same game, so a first session finds the frames of the
    // critical strikes from the replies' events alone, and a second looks at the play field just
    // before and just after each of those frames.
    std::map<int, int> strikesAt;  // frame -> critical strikes in it
    int games = 0;
    {
        auto sim = session();
        for (int frame = 1; frame <= kFrames; ++frame) {
            json r = json::parse(sim->handle(kOneFrame));
            ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
            games += r["autoplay"]["games"].get<int>();
            if (int n = strikesIn(r)) strikesAt[frame] = n;
        }
    }
    int criticals = 0;
    for (auto& [frame, n] : strikesAt) criticals += n;
    EXPECT_GE(games, 2) << "arcade games were played to their end";
    EXPECT_GE(criticals, 5) << "enough critical strikes to check";

    auto sim = session();
    double reach = 0;
    std::vector<std::string> unexplained;
    Look before;
    for (int frame = 1; frame <= kFrames; ++frame) {
        const bool struck = strikesAt.count(frame) > 0;
        if (struck) before = look(*sim);
        json r = json::parse(sim->handle(kOneFrame));
        if (frame == 1) {  // the bomb pool is made in the thrower's first frame
            const float area = worldRadius(sim->world(), "BombSpawner/Bomb 0/Critical Strike Area");
            const float fruit = worldRadius(sim->world(), "FruitSpawner/Fruit 0");
            ASSERT_GT(area, 0);
            ASSERT_GT(fruit, 0);
            // Positions are read between frames; the cut happened at a physics step inside one, and
            // a fruit or a bomb moves less than 0.25 units in a frame.
            reach = area + fruit + 0.25;
        }
        ASSERT_EQ(strikesIn(r), struck ? strikesAt[frame] : 0) << "frame " << frame << ": the second session plays differently";
        if (!struck) continue;
        const Look after = look(*sim);
        // Each strike needs a fruit cut in this frame with a bomb in reach, before or after it.
        int near = 0;
        for (auto& [name, fruit] : after.fruits) {
            auto was = before.fruits.find(name);
            if (!fruit.second || (was != before.fruits.end() && was->second.second)) continue;  // not cut now
            bool inReach = false;
            for (const Look* l : {static_cast<const Look*>(&before), &after})
                for (const Place& b : l->bombs)
                    inReach = inReach || std::hypot(fruit.first.x - b.x, fruit.first.y - b.y) <= reach;
            near += inReach ? 1 : 0;
        }
        if (near < strikesAt[frame])
            unexplained.push_back("frame " + std::to_string(frame) + ": " + std::to_string(strikesAt[frame]) +
                                  " critical, " + std::to_string(near) + " cut fruit near a bomb, " +
                                  std::to_string(before.bombs.size() + after.bombs.size()) + " bombs listed");
    }
    EXPECT_TRUE(unexplained.empty()) << ::testing::PrintToString(unexplained);
}
