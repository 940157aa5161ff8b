#pragma once
// A push button. A press is a pointer going down and then up over the same button (a drag that
// scrolls a view instead is no press). Each press runs `onClick`; an action may take the button
// itself, so a handler knows which button of many was pressed without asking for the selection:
//     button.onClick.add([this] { ClosePopUp(); });
//     entry.onClick.add([this](Button& b) { select(b.gameObject().siblingIndex()); });
//     button.onClick.addCall(uiManager, "ClosePopUp");   // kept by copies of a template
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/UIEvent.hpp"

namespace zest {

class Button final : public Selectable {
    ZEST_COMPONENT(Button)
public:
    UIEvent<Button&> onClick;

    Button() = default;
    Button(const Button&) = default;
    void fields(FieldVisitor& in) override {
        Selectable::fields(in);
        in.part(onClick);
    }

protected:
    void performClick() override { onClick.invoke(*this); }
};

}  // namespace zest
