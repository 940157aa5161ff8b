/*
 * Derives the circle's world centre and radius from its transform, offset and lossy scale.
 */
#include "engine/physics/CircleCollider2D.hpp"

#include <cmath>

namespace zest {

WorldCircle CircleCollider2D::worldCircle() const {
    const Transform& t = transform();
    Vec2 s = t.lossyScale();
    return {t.transformPoint(offset), radius * std::max(std::fabs(s.x), std::fabs(s.y))};
}

}  // namespace zest
