/*
 * Shrinks a rectangle to a given aspect, centred: 200 by 100 at aspect 1 becomes 100 by 100,
 * shifted right by 50.
 */
#include "engine/ui/Image.hpp"

namespace zest {

Rect Image::fitAspect(Rect r, float aspect) {
    if (aspect <= 0 || r.w <= 0 || r.h <= 0) return r;
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

}  // namespace zest
