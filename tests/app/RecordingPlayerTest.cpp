// A recording played into a world gives each frame its recorded inputs before the frame runs: a
// pressed button is the one recorded, even among buttons of the same path.
#include "app/RecordingPlayer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "game/GameRecorder.hpp"

using namespace zest;

namespace {

/// A canvas with two buttons of the same name (as a list of shop items has); presses are counted.
struct TwoButtons {
    World world;
    std::vector<ObjectId> clicked;
    GameObject* buttons[2] = {};
    TwoButtons() {
        GameObject& canvas = world.create("Canvas");
        canvas.AddComponent<Canvas>();
        for (int i = 0; i < 2; ++i) {
            GameObject& o = world.create("Item(Clone)", &canvas);
            o.AddComponent<RectTransform>().place({0, 0}, {100.0f + 300 * i, 100}, {200, 100});
            o.AddComponent<Image>();
            o.AddComponent<Button>().onClick.add([this](Button& b) { clicked.push_back(b.gameObject().id()); });
            buttons[i] = &o;
        }
    }
};

}  // namespace

TEST(RecordingPlayer, GivesEachFrameItsInputsAndPressesTheRecordedButton) {
    TwoButtons live;
    GameRecorder recorder;
    recorder.attach(live.world);
    recorder.sceneBuilding(live.world, "Game");
    live.world.frame(1.0f / 60);
    live.world.ui().press(*live.buttons[1]);  // the second of two with the same path
    live.world.input.queueTouch(0, TouchPhase::Began, {400, 300});
    live.world.frame(1.0f / 50);
    live.world.queueFocus(false);
    live.world.frame(1.0f / 60);
    recorder.gameStarted(live.world, 0);
    recorder.scoreReported(live.world, 0);
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::fromJson(recorder.lastRecording(), r, error)) << error;
    ASSERT_EQ(r.frameTimes, (std::vector<float>{1.0f / 60, 1.0f / 50, 1.0f / 60}));

    TwoButtons again;
    std::vector<int> touchesSeen, focusQueued;
    RecordingPlayer player(again.world, r, [&](float dt) {
        touchesSeen.push_back(0);
        again.world.input.forEachQueuedTouch([&](const Input::QueuedTouch&) { ++touchesSeen.back(); });
        focusQueued.push_back(int(again.world.queuedFocus().size()));
        again.world.frame(dt);
    });
    while (player.step()) {
    }
    EXPECT_EQ(player.frame(), 3);
    EXPECT_EQ(touchesSeen, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(focusQueued, (std::vector<int>{0, 0, 1}));
    ASSERT_EQ(again.clicked.size(), 1u);
    EXPECT_EQ(again.clicked[0], again.buttons[1]->id()) << "the recorded button, not the first of its path";
}
