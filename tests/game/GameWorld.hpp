#pragma once
// A game world for tests: the game scene on headless backends (memory store, offline HTTP, a clock
// fixed at 2024-01-01 00:00:00 UTC), with every trace event and log line recorded in order.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "platform/Platform.hpp"
#include "platform/headless/FixedClock.hpp"
#include "platform/headless/MemoryStore.hpp"
#include "platform/headless/OfflineHttp.hpp"
#include "platform/headless/NullVibration.hpp"
#include "app/Scenes.hpp"
#include "scene/GameScene.hpp"
#include "sim/TracingStore.hpp"
#include "sim/TracingVibration.hpp"

namespace zest::testing {

constexpr int64_t k2024Micros = 1704067200LL * 1000000;

/// A store that refuses writes or flushes on request, as a full one does.
class RefusingStore : public MemoryStore {
public:
    bool refuseSet = false;
    bool refuseFlush = false;
    int sets = 0;
    bool set(std::string_view key, std::string_view value) override {
        ++sets;
        refused_ = refuseSet;
        return !refuseSet && MemoryStore::set(key, value);
    }
    bool flush() override {
        refused_ = refused_ || refuseFlush;
        bool ok = !refused_ && MemoryStore::flush();
        refused_ = !ok;
        return ok;
    }
    std::string failure() const override { return refused_ ? "storage is full" : ""; }

private:
    bool refused_ = false;
};

class GameWorld {
public:
    explicit GameWorld(bool build = true) : clock(k2024Micros) {
        tracingStore.setTrace(&world.trace);
        tracingVibration.setTrace(&world.trace);
        platform.store = &tracingStore;
        platform.vibration = &tracingVibration;
        platform.http = &http;
        platform.clock = &clock;
        world.platform = &platform;
        world.trace.setEnabled(true);
        world.log.setTap([this](std::string_view text, bool) {
            world.trace.emit("log", {{"text", text}});
        });
        registerGameScene(world);
        registerToolScenes(world);
        if (build) start();
    }
    void start() { world.loadSceneNow("Game"); }

    /// Runs frames of 1/60 s, delivering HTTP results first as the App does.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            http.poll();
            world.frame(1.0f / 60.0f);
        }
    }
    void seconds(float s) { step(int(s * 60.0f + 0.5f)); }

    /// Everything recorded since the last call, as "type:text" lines (log text, analytics name,
    /// sound clip, ...).
    std::vector<std::string> take(std::initializer_list<const char*> types = {}) {
        std::vector<std::string> out;
        for (auto& e : world.trace.drain()) {
            if (types.size() && std::find_if(types.begin(), types.end(), [&](const char* t) { return e.type == t; }) == types.end())
                continue;
            std::string value;
            for (auto& f : e.fields) {
                // A sound reads as its clip; its volume, pitch, channel and loop are checked on the events.
                if (e.type == "sound" && f.key != "clip") continue;
                if (!value.empty()) value += ",";
                if (f.kind == TraceField::Kind::Text) value += f.s;
                else if (f.kind == TraceField::Kind::Int) value += std::to_string(f.i);
                else if (f.kind == TraceField::Kind::Bool) value += f.b ? "true" : "false";
                else value += std::to_string(f.d);
            }
            out.push_back(e.type + ":" + value);
        }
        return out;
    }

    RefusingStore store;
    TracingStore tracingStore{store};
    NullVibration vibrator;
    TracingVibration tracingVibration{vibrator};
    OfflineHttp http;
    FixedClock clock;
    Platform platform;
    World world;
};

using Lines = std::vector<std::string>;

/// How many recorded lines are exactly `line`.
inline int countLines(const Lines& lines, const std::string& line) { return int(std::count(lines.begin(), lines.end(), line)); }

/// A game world past start-up with a game of `mode` under way (lead-in over), its record of events
/// emptied.
class PlayingWorld : public GameWorld {
public:
    explicit PlayingWorld(int mode) {
        seconds(1);
        gm = GameManager::instance;
        gm->GameModeFruitSliced(mode);
        seconds(1.6f);
        take();
    }
    GameManager* gm = nullptr;
};

}  // namespace zest::testing
