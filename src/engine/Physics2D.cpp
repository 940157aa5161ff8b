#include "engine/Physics2D.hpp"

namespace zest {

void Physics2D::step(float) {}

}  // namespace zest
