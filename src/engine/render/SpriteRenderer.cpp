/*
 * Adds the renderer to the world's renderables while attached and turns its settings into textured
 * quads. localQuads takes its extent from drawSize, lays cuts along both axes around the pivot and
 * emits one quad per non-empty cell between them. isVisible is a separate test that localQuads
 * does not consult.
 */
#include "engine/render/SpriteRenderer.hpp"

#include "engine/core/World.hpp"

namespace zest {

void SpriteRenderer::onAttach() { world().renderables().add(*this); }
void SpriteRenderer::onDetach() { world().renderables().remove(this); }

bool SpriteRenderer::isVisible() const {
    return sprite && sprite->packed() && color.a > 0 && isActiveAndEnabled();
}

Vec2 SpriteRenderer::drawSize() const {
    if (drawMode == DrawMode::Sliced) return size;
    return sprite ? sprite->size() : Vec2{};
}

int SpriteRenderer::localQuads(SpriteQuad out[9]) const {
    if (!sprite || sprite->rect.empty()) return 0;
    const Sprite& s = *sprite;
    const Vec2 full = drawSize();
    // The pivot lands on local zero: a pivot of 0.5 with a width of 2 spans -1 to 1.
    const Vec2 origin{-s.pivot.x * full.x, -s.pivot.y * full.y};

    // Cuts along each axis, in local units and in UV; simple mode has no inner cuts.
    float xs[4], ys[4], us[4], vs[4];
    int nx = 2, ny = 2;
    xs[0] = origin.x, xs[1] = origin.x + full.x;
    ys[0] = origin.y, ys[1] = origin.y + full.y;
    us[0] = s.uv.x, us[1] = s.uv.x + s.uv.w;
    vs[0] = s.uv.y, vs[1] = s.uv.y + s.uv.h;
    if (drawMode == DrawMode::Sliced && s.border.any()) {
        const float ppu = s.pixelsPerUnit;
        // lo and hi arrive by value, so out may be the array they were read from. With borders 0.3
        // and 0.1 on a span of 0.2, k is 0.5 and both inner cuts meet 0.15 from lo.
        auto cuts = [](float lo, float hi, float bLo, float bHi, float span, float* out) {
            // Borders keep their size unless the drawn span is smaller than both together.
            float k = (bLo + bHi) > span && (bLo + bHi) > 0 ? span / (bLo + bHi) : 1.0f;
            out[0] = lo, out[1] = lo + bLo * k, out[2] = hi - bHi * k, out[3] = hi;
        };
        cuts(xs[0], xs[1], s.border.left / ppu, s.border.right / ppu, full.x, xs);
        cuts(ys[0], ys[1], s.border.bottom / ppu, s.border.top / ppu, full.y, ys);
        float u0 = us[0], u1 = us[1], v0 = vs[0], v1 = vs[1];
        // UV per sprite pixel. The UV cuts ignore k, so a squeezed border still shows its full
        // strip of texture.
        float du = s.uv.w / s.rect.w, dv = s.uv.h / s.rect.h;
        us[0] = u0, us[1] = u0 + s.border.left * du, us[2] = u1 - s.border.right * du, us[3] = u1;
        vs[0] = v0, vs[1] = v0 + s.border.bottom * dv, vs[2] = v1 - s.border.top * dv, vs[3] = v1;
        nx = ny = 4;
    }
    int n = 0;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;  // a border of zero width
            SpriteQuad& q = out[n++];
            // Flipping waits until after the width test, because negated cuts run in descending
            // order.
            q.p0 = {flipX ? -xs[i] : xs[i], flipY ? -ys[j] : ys[j]};
            q.p1 = {flipX ? -xs[i + 1] : xs[i + 1], flipY ? -ys[j + 1] : ys[j + 1]};
            q.uv0 = {us[i], vs[j]};
            q.uv1 = {us[i + 1], vs[j + 1]};
        }
    return n;
}

}  // namespace zest
