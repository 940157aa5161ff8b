#pragma once

namespace zest {

class World;

/// Registers the tools' scenes beside the game's: the engine demonstration "Demo" and "Showcase"
/// (every picture and effect). The front ends that offer them (the desktop game, the simulator's
/// command line) hand it to the App; the web page leaves it out, and so its code.
void registerToolScenes(World& world);

}  // namespace zest
