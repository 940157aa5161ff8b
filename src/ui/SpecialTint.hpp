#pragma once
// The screen's tint while a special fruit's effect runs: an icy blue vignette through a freeze, a
// hot orange one through a frenzy, eased in and out on real time (a freeze slows game time, a pause
// stops it; the tint stays as it was while paused). It reads the game controller's effect particles,
// which play exactly while an effect lasts, and changes nothing of play.
#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class Image;

class SpecialTint : public Behaviour {
    ZEST_COMPONENT(SpecialTint)
public:
    static constexpr float kFadeSeconds = 0.35f;
    static constexpr Color kFreeze{0.45f, 0.8f, 1.0f, 0.55f};
    static constexpr Color kFrenzy{1.0f, 0.42f, 0.08f, 0.5f};

    Image* vignette = nullptr;  ///< stretched over the field, under the HUD; switched off at rest

    void Update() override;
    /// 0 at rest, 1 fully in.
    float strength() const { return strength_; }

private:
    float strength_ = 0;
    Color colour_ = kFreeze;
};

}  // namespace zest
