#pragma once
// The wiring check: a scene's behaviours describe their references to other objects among their
// fields (`Behaviour::inspect`); one left unset when the scene is built is named once, instead of
// being skipped in silence every frame by the code that reaches through it.
#include <string>
#include <vector>

namespace zest {

class World;

/// Every reference a behaviour of the scene describes and leaves unset, as "Type.field", in creation
/// order.
std::vector<std::string> missingReferences(const World& world);

/// Logs one error line per missing reference, naming `scene`; returns how many there were.
int reportMissingReferences(World& world, const char* scene);

}  // namespace zest
