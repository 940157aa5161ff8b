#pragma once
// Keeps its object alive across scene reloads. Exactly one keeper survives: the copy that a reload
// builds again, while the first one still lives, destroys its own object.
#include "engine/core/Behaviour.hpp"

namespace zest {

class DontDestroy : public Behaviour {
    ZEST_COMPONENT(DontDestroy)
public:
    static DontDestroy* instance;

    ~DontDestroy() override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace zest
