#pragma once
// "Showcase": every kind of picture and effect of the game at once — background, fruits and halves
// in flight, stains and splashes in juice colours, a bomb with a burning fuse, a coin bag, a blade
// trail with its glow, juice and sparkle particles, and a HUD with panels, buttons, icons, texts with
// outlines and the logo. Used to look at the art, by the screenshot test and by the frame benchmark.
namespace zest {

class World;

void registerShowcaseScene(World& world);
/// Builds the showcase into the current scene (for benchmarks that make a world by hand).
void buildShowcase(World& world);

}  // namespace zest
