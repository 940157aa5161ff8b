/*
 * Keeps an on/off value and shows or hides the graphic object to match, on attach as well as on
 * each change.
 */
#include "engine/ui/Toggle.hpp"

#include "engine/core/FieldVisitor.hpp"

namespace zest {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Value and graphic are updated before the actions run, so they see the new state.
    isOn_ = on;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::fields(FieldVisitor& in) {
    Selectable::fields(in);
    in.link(graphic);
    in.part(onValueChanged);
}

void Toggle::onAttach() {
    Selectable::onAttach();
    showGraphic();
}

void Toggle::showGraphic() {
    if (graphic && !graphic->isTemplate()) graphic->SetActive(isOn_);
}

}  // namespace zest
