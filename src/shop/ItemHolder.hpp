#pragma once
// The shops' item lists, filled by the scene: the blades' pictures and trail-effect templates, and
// the background pictures. A blade's index is its position in `listOfBlades`, a background's in
// `listOfBgImages`.
#include <vector>

#include "engine/core/Behaviour.hpp"

namespace zest {

class Sprite;

class ItemHolder : public Behaviour {
    ZEST_COMPONENT(ItemHolder)
public:
    std::vector<const Sprite*> listOfBladeImages;  ///< picture of each blade (at least one per blade)
    std::vector<GameObject*> listOfBlades;         ///< trail-effect template of each blade
    std::vector<const Sprite*> listOfBgImages;     ///< picture of each background

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;
};

}  // namespace zest
