#include "engine/ui/Toggle.hpp"

namespace zest {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::remap(const CloneMap& map) {
    Selectable::remap(map);
    remapPointer(graphic, map);
    onValueChanged.remap(map);
}

void Toggle::onAttach() {
    Selectable::onAttach();
    showGraphic();
}

void Toggle::showGraphic() {
    if (graphic && !graphic->isTemplate()) graphic->SetActive(isOn_);
}

}  // namespace zest
