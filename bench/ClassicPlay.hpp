#pragma once
// The classic field for frame benchmarks: the game scene in the simulator, reached the way a player
// gets there (the start fruit, then the classic mode fruit), the thrower kept busy and the blade
// swiping back and forth across the field. With `bombs`, bomb waves come all the time too.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace bench {

struct ClassicPlay {
    std::unique_ptr<zest::Simulator> sim;
    zest::World* world = nullptr;
    zest::GameManager* gm = nullptr;
    int64_t frame = 0;
    bool bombs = false;
    size_t frames = 0, quietFrames = 0, quietAllocations = 0, allocations = 0;  // of measuredNext

    explicit ClassicPlay(bool withBombs) : bombs(withBombs) {
        zest::SimOptions options;
        options.clock = "2024-01-01T00:00:00Z";
        std::string error;
        sim = zest::Simulator::create(options, error);
        if (!sim) std::abort();
        world = &sim->world();
        world->trace.setEnabled(false);  // the simulator's event record is for tools, not for play
        sim->step(60);
        gm = zest::GameManager::instance;
        sim->handle(R"({"cmd":"slice","name":"Fruit 0"})");
        sim->step(150);
        for (zest::GameObject* obj : gm->FS->pool()) {
            auto* f = obj->GetComponent<zest::Fruit>();
            if (obj->activeSelf() && f->GameModeFruit && f->gameModeIndex() == 0)
                sim->handle(R"({"cmd":"slice","name":")" + obj->name() + R"("})");
        }
        if (!gm->GMM->ClassicModeEnabled) std::abort();
        world->input.queueTouch(0, zest::TouchPhase::Began, pixel(0));
        for (int i = 0; i < 120; ++i) next();  // the lead-in
        // No mode rules from here: fruits falling uncut (and, with bombs, cut bombs) end no game.
        gm->GMM->ClassicModeEnabled = false;
        // With bombs the score asks for nothing (no coin bags either); the bench throws the bombs.
        if (bombs) gm->TTL_FRUITS_CUT = -1000000;
        for (int i = 0; i < (bombs ? 600 : 480); ++i) next();  // the pools fill
    }
    /// Across the field and back every 1.5 s, a little up and down.
    zest::Vec2 pixel(int64_t f) const {
        float t = float(f % 90) / 90.0f;
        float x = -7.5f + 15.0f * (t < 0.5f ? 2 * t : 2 - 2 * t);
        float y = 1.5f * std::sin(float(f) * 0.21f);
        return world->camera.WorldToScreenPoint({x, y});
    }
    void next() {
        gm->MAX_FRUIT_SPAWN_DELAY = 0.1f;  // a short wait between throws keeps play going
        ++frame;
        if (bombs && frame % 30 == 0) gm->BS->spawnBomb(3);
        world->input.queueTouch(0, zest::TouchPhase::Moved, pixel(frame));
        sim->step(1);
    }
    /// One frame, counting its heap allocations: of every frame, and of frames that create or destroy
    /// no object.
    void measuredNext() {
        size_t before = world->objectCount();
        startCountingAllocations();
        next();
        size_t made = stopCountingAllocations();
        allocations += made;
        if (world->objectCount() == before) {
            ++quietFrames;
            quietAllocations += made;
        }
        ++frames;
    }
    double allocationsPerQuietFrame() const { return double(quietAllocations) / double(quietFrames ? quietFrames : 1); }
    double allocationsPerFrame() const { return double(allocations) / double(frames ? frames : 1); }
    int bombsOut() const {
        int n = 0;
        for (zest::GameObject* b : gm->BS->pool()) n += b->activeSelf() ? 1 : 0;
        return n;
    }
};

}  // namespace bench
