#pragma once
// An on/off switch. A press flips it. Setting the value with `setIsOn` runs `onValueChanged` when the
// value changes (also when the game sets it from code, say from the saved settings at start-up);
// `SetIsOnWithoutNotify` changes it silently. The `graphic` object (a check mark) is switched on and
// off with the value.
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace zest {

class Toggle final : public Selectable {
    ZEST_COMPONENT(Toggle)
public:
    GameObject* graphic = nullptr;
    UIEvent<bool> onValueChanged;

    Toggle() = default;
    Toggle(const Toggle&) = default;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void fields(FieldVisitor& in) override;

protected:
    void performClick() override { setIsOn(!isOn_); }
    void onAttach() override;

private:
    void showGraphic();
    bool isOn_ = true;
};

}  // namespace zest
