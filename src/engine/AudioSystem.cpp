#include "engine/AudioSystem.hpp"

namespace zest {

void AudioSystem::update(float) {}

}  // namespace zest
