#pragma once
// The wiring check: a scene's behaviours describe their references to other objects among their
// fields (`ref`); one left unset when the scene is built is named once. The code that reaches
// through a checked reference takes it as set and does not test it.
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
