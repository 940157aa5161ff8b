// Blades: the trail colours of each blade and its picture for the shop (a glowing swoosh).
#include <cmath>

#include "assets/ArtParts.hpp"

namespace zest::art::detail {
namespace {

constexpr int kSide = 128;

Raster swoosh(Color head, Color tail, Color glow) {
    // An arc from the lower left (tail) to the upper right (head), thickest near the head, with its
    // glow fading out inside the picture: no edge of the picture cuts it.
    constexpr float kHeadAngle = 0.62f, kTailAngle = 2.52f;
    Raster r(kSide, kSide);
    const Vec2 centre{64, 18};
    const float radius = 52;
    auto along = [&](Vec2 p) {
        Vec2 q = p - centre;
        float a = std::atan2(q.y, q.x);
        return clamp01((kTailAngle - a) / (kTailAngle - kHeadAngle));  // 0 at the tail, 1 at the head
    };
    auto shape = [&](Vec2 p, float grow) {
        Vec2 q = p - centre;
        float t = along(p);
        float width = 1.4f + 10.5f * std::pow(t, 1.3f) * (t > 0.8f ? std::sqrt((1 - t) / 0.2f) : 1.0f) + grow;
        float a = std::atan2(q.y, q.x);
        float outside = std::max(kHeadAngle - a, a - kTailAngle) * radius;
        return std::max(std::fabs(q.length() - radius) - width, outside);
    };
    std::vector<float> halo;
    {
        Raster g(kSide, kSide);
        g.fill(g.all(), [&](Vec2 p) { return shape(p, 4); }, Color{1, 1, 1, 1});
        halo = g.blurredAlpha(4);
    }
    r.underlay(halo, withAlpha(glow, 0.9f));
    r.fill(r.all(), [&](Vec2 p) { return shape(p, 0); }, [&](Vec2 p) {
        float t = along(p);
        return mix(tail, head, t);
    });
    r.fill(r.all(), [&](Vec2 p) { return shape(p, -4.5f); }, withAlpha(Color{1, 1, 1, 1}, 0.8f));
    return r;
}

}  // namespace

void drawBlades(ArtBook& book, bool later) {
    struct Look {
        const char* name;
        uint32_t head, tail, glow;
    };
    const Look looks[] = {
        {"Silver", 0xFFFFFF, 0x8FC8FF, 0x5AA0FF}, {"Ember", 0xFFF2A0, 0xFF3A0A, 0xFF6A00},
        {"Frost", 0xE8FFFF, 0x2A9AFF, 0x6AE0FF},  {"Venom", 0xF0FFA0, 0x2AD03A, 0x6AFF4A},
        {"Royal", 0xFFE0FF, 0x8A2AFF, 0xC060FF},  {"Sunset", 0xFFF6A0, 0xFF2A8A, 0xFF7A3A},
    };
    int i = 0;
    for (const Look& l : looks) {
        BladeArt b;
        b.name = l.name;
        b.head = rgb(l.head);
        b.tail = rgb(l.tail);
        b.glow = rgb(l.glow);
        b.icon = "blade_icon_" + std::to_string(i++);
        // The icons are the shop's pictures: the start screen shows none.
        auto draw = [icon = b.icon, head = b.head, tail = b.tail, glow = b.glow] {
            return std::vector<ArtSprite>{sprite(icon, swoosh(head, tail, glow))};
        };
        if (later)
            leaveForLater(book, {blank(b.icon, kSide, kSide)}, draw);
        else
            book.sprites.push_back(std::move(draw().front()));
        book.blades.push_back(std::move(b));
    }
}

}  // namespace zest::art::detail
