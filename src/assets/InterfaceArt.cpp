// Interface pieces: panels and buttons (nine-slice), shop frames, icons and life markers.
// Icons are white so that a tint gives them any colour.
#include <cmath>

#include "assets/ArtParts.hpp"

namespace zest::art::detail {
namespace {

const Color kWhite{1, 1, 1, 1};

// Layers are filled from back to front: shadow, border, body, gloss. For size 128, `h` is 64 and
// the border shape reaches 60 from the centre, which leaves 4 texels on each side for the shadow.
Raster panel(int size, float radius, Color top, Color bottom, Color border, float borderWidth, bool gloss) {
    Raster r(size, size);
    float h = size * 0.5f;
    Vec2 c{h, h};
    // A soft shadow under the panel.
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c - Vec2{0, 3}, h - 2, h - 3, radius); },
           Color{0, 0, 0, 0.25f}, 4.0f);
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c, h - 4, h - 4, radius); }, border);
    // The body's radius shrinks by the border's width so that both corners share a centre and the
    // border keeps its thickness round them: radius 34 with a border of 6 gives 28. A border width
    // of 0 makes the body cover the border shape exactly.
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c, h - 4 - borderWidth, h - 4 - borderWidth, radius - borderWidth); },
           [&](Vec2 p) { return mix(bottom, top, p.y / float(size)); });
    if (gloss)
        r.fill(r.all(), [&](Vec2 p) {
            float inner = sdf::roundRect(p, c, h - 4 - borderWidth, h - 4 - borderWidth, radius - borderWidth);
            return sdf::ring(inner + 3.0f, 2.0f);
        }, [&](Vec2 p) { return Color{1, 1, 1, 0.35f * smoothstep(h * 0.8f, h * 1.8f, p.y)}; });
    return r;
}

/// A chunky button: a rounded body with a darker lip below, an outline and a gloss on top.
Raster button(int w, int h, float radius, Color base) {
    Raster r(w, h);
    // Rows count upwards, so the 2 added here raises the body and makes room for the lip below. At
    // 160 by 84 the centre is (80, 44), `hx` is 76 and `hy` is 36; the body's lowest row is near y
    // = 9, the lip's near 4 and the outline's near 2.
    Vec2 c{w * 0.5f, h * 0.5f + 2};
    float hx = w * 0.5f - 4, hy = h * 0.5f - 6;
    Color lip = shadeBy(base, 0.62f), outline = shadeBy(base, 0.38f);
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c - Vec2{0, 4}, hx + 2, hy + 2, radius + 2); }, outline);
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c - Vec2{0, 4}, hx, hy, radius); }, lip);
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c, hx, hy - 1, radius); }, [&](Vec2 p) {
        float t = (p.y - (c.y - hy)) / (2 * hy);
        return mix(shadeBy(base, 0.9f), mix(base, kWhite, 0.25f), t);
    });
    // The corner radius is capped at the gloss's half height, since a larger one would not fit the
    // shape. With `hy` 36 and radius 30, the cap of 13.68 wins over 24 and the ends become half
    // circles.
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c + Vec2{0, hy * 0.45f}, hx - 8, hy * 0.38f, std::min(radius - 6, hy * 0.38f)); },
           Color{1, 1, 1, 0.28f}, 2.0f);
    return r;
}

// Same layering as `button`, with circles. At size 112 `rad` is 51 and the centre is (56, 58), so
// the body ends near y = 8, the lip near 4 and the outline near 2.
Raster roundButton(int size, Color base) {
    Raster r(size, size);
    float rad = size * 0.5f - 5;
    Vec2 c{size * 0.5f, size * 0.5f + 2};
    Color lip = shadeBy(base, 0.62f), outline = shadeBy(base, 0.38f);
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c - Vec2{0, 3}, rad + 2); }, outline);
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c - Vec2{0, 3}, rad); }, lip);
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, rad - 1); }, [&](Vec2 p) {
        float t = (p.y - (c.y - rad)) / (2 * rad);
        return mix(shadeBy(base, 0.88f), mix(base, kWhite, 0.25f), t);
    });
    r.fill(r.all(), [&](Vec2 p) { return sdf::ellipse(p, c + Vec2{0, rad * 0.45f}, rad * 0.62f, rad * 0.3f); },
           Color{1, 1, 1, 0.28f}, 2.0f);
    return r;
}

// Signed distance to a stroke running counterclockwise from `fromDeg` to `toDeg`, negative inside.
// The order of the angles matters: 70 to 20 sweeps 310 degrees and leaves a gap of 50, while 20 to
// 70 would draw just those 50. Equal angles, or angles 360 apart, give a sweep of 0, not a full
// circle.
float arc(Vec2 p, Vec2 c, float radius, float width, float fromDeg, float toDeg) {
    Vec2 q = p - c;
    float a = std::atan2(q.y, q.x) * kRad2Deg;
    auto inRange = [&](float x) {
        // `fmod` keeps the sign of its first operand, so 720 is added to make it positive before
        // wrapping. For an arc from 70 to 20, a point at 45 degrees has an offset of 335, beyond
        // the span of 310, and falls in the gap.
        float span = std::fmod(toDeg - fromDeg + 720.0f, 360.0f);
        float off = std::fmod(x - fromDeg + 720.0f, 360.0f);
        return off <= span;
    };
    if (inRange(a)) return std::fabs(q.length() - radius) - width * 0.5f;
    // Outside the sweep the nearest part of the stroke is one of its ends, and the distance to
    // that point gives the stroke round caps.
    Vec2 e0 = c + rotate({radius, 0}, fromDeg), e1 = c + rotate({radius, 0}, toDeg);
    return std::min((p - e0).length(), (p - e1).length()) - width * 0.5f;
}

/// An icon: a white shape with a faint dark edge, 64 texels square.
template <class Shape>
Raster icon(Shape&& shape) {
    Raster r(64, 64);
    // Taking 1.6 off a signed distance grows the shape by 1.6 texels. This dark copy goes down
    // first, and the white one over it leaves just the rim showing. A shape needs that much room
    // inside the 64 texels, or its rim is cut off.
    r.fill(r.all(), [&](Vec2 p) { return shape(p) - 1.6f; }, Color{0, 0, 0, 0.22f});
    r.fill(r.all(), shape, kWhite);
    return r;
}

float speaker(Vec2 p) {
    const Vec2 cone[] = {{12, 24}, {22, 24}, {34, 13}, {34, 51}, {22, 40}, {12, 40}};
    // Subtracting 1.5 grows the polygon and rounds its corners. The outline is symmetrical about y
    // = 32, the height at which the sound icons centre their waves and cross.
    return sdf::polygon(p, cone, 6) - 1.5f;
}

// `half` is the reach along each axis to the ends of the strokes' centre lines, before their round
// caps. With centre 32 and `half` 14 they run from 18 to 46 both ways.
float cross(Vec2 p, Vec2 c, float half, float width) {
    return std::min(sdf::capsule(p, c + Vec2{-half, -half}, c + Vec2{half, half}, width),
                    sdf::capsule(p, c + Vec2{-half, half}, c + Vec2{half, -half}, width));
}

// The life markers differ by shape as well as by colour, so they read in greyscale and to players
// who do not tell red from blue: a life left is an open, outlined cross; a life lost is a solid cross
// on a dark round plate.
Raster lifeMarkerLeft(Color fill) {
    Raster r(64, 64);
    Vec2 c{32, 32};
    auto outline = [&](Vec2 p) { return cross(p, c, 17, 6.5f); };
    // All three rings follow the same contour, drawn from widest to narrowest, so each leaves a
    // strip of the one before visible on both sides. Reversing the order would bury the coloured
    // line.
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(outline(p), 6.0f); }, shadeBy(fill, 0.35f));
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(outline(p), 4.2f); }, kWhite);
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(outline(p), 2.2f); }, [&](Vec2 p) {
        return mix(shadeBy(fill, 0.8f), mix(fill, kWhite, 0.3f), p.y / 64.0f);
    });
    return r;
}

Raster lifeMarkerLost(Color fill) {
    Raster r(64, 64);
    Vec2 c{32, 32};
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, 29); }, Color{0.08f, 0.04f, 0.04f, 0.85f});
    // These are solid crosses, not rings, and shrink from 10.5 to 8.5 to 5.5, so the dark edge and
    // the white edge stay visible round the coloured core.
    r.fill(r.all(), [&](Vec2 p) { return cross(p, c, 17, 10.5f); }, shadeBy(fill, 0.35f));
    r.fill(r.all(), [&](Vec2 p) { return cross(p, c, 17, 8.5f); }, kWhite);
    r.fill(r.all(), [&](Vec2 p) { return cross(p, c, 17, 5.5f); }, [&](Vec2 p) {
        return mix(shadeBy(fill, 0.8f), mix(fill, kWhite, 0.3f), p.y / 64.0f);
    });
    return r;
}

Raster selectedFrame() {
    Raster r(128, 128);
    Vec2 c{64, 64};
    // `g` is a mask: just its blurred alpha is used, tinted green and laid under the frame as a
    // glow. The middle of the frame is not filled.
    Raster g(128, 128);
    g.fill(g.all(), [&](Vec2 p) { return sdf::ring(sdf::roundRect(p, c, 52, 52, 22), 6); }, kWhite);
    r.underlay(g.blurredAlpha(5), withAlpha(rgb(0x7CFF5A), 0.9f));
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(sdf::roundRect(p, c, 52, 52, 22), 6); }, rgb(0x5AE03A));
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(sdf::roundRect(p, c, 52, 52, 22), 2); }, rgb(0xD8FFC8));
    return r;
}

Raster lockedCover() {
    Raster r(128, 128);
    Vec2 c{64, 64};
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, c, 56, 56, 24); }, Color{0.05f, 0.06f, 0.12f, 0.62f});
    auto lock = [&](Vec2 p) {
        float body = sdf::roundRect(p, {64, 54}, 20, 16, 5);
        // `max` intersects the ring with the half plane above y = 70, which leaves an arch. The
        // body spans y from 38 to 70, so the arch starts right at its top.
        float shackle = std::max(sdf::ring(sdf::circle(p, {64, 72}, 12), 7), 70 - p.y);
        return std::min(body, shackle);
    };
    r.fill(r.all(), [&](Vec2 p) { return lock(p) - 2.5f; }, rgb(0x3A2A10));
    // The gradient starts at the body's lowest row, 38, and ends at 88, near the top of the
    // shackle, so body and shackle share one run of colour.
    r.fill(r.all(), lock, [&](Vec2 p) { return mix(rgb(0xE0A020), rgb(0xFFE070), (p.y - 38) / 50.0f); });
    r.fill(r.all(), [&](Vec2 p) { return std::min(sdf::circle(p, {64, 57}, 4), sdf::capsule(p, {64, 57}, {64, 47}, 2)); },
           rgb(0x5A3A10));
    return r;
}

}  // namespace

void drawInterface(ArtBook& book) {
    auto& s = book.sprites;
    // The last number is the nine-slice border, which has to contain the whole rounded corner or
    // stretching would distort it. Here the margin of 4 plus the radius of 34 makes 38, within the
    // 44 given.
    s.push_back(sliced("panel", panel(128, 34, rgb(0xFFF9EC), rgb(0xF3E2C2), rgb(0x9A5E32), 6, true), 44));
    s.push_back(sliced("panel_dark", panel(128, 30, rgb(0x232C5A, 0.92f), rgb(0x161C3C, 0.92f), rgb(0x6A7AD0), 4, true), 40));
    s.push_back(sliced("panel_white", panel(128, 30, kWhite, kWhite, kWhite, 0, false), 38));
    {
        Raster white(8, 8);
        white.paint(white.all(), [](Vec2) { return Color{1, 1, 1, 1}; });
        s.push_back(sprite("white", white));
    }
    struct Tone {
        const char* name;
        uint32_t colour;
    };
    // The empty suffix yields the plain names `button` and `button_round`; the others add their
    // colour to both.
    const Tone tones[] = {{"", 0xF2F2F2},          {"_green", 0x4CC93A}, {"_orange", 0xFF9A1A}, {"_blue", 0x2A9AF0},
                          {"_red", 0xF04A3A}};
    for (const Tone& t : tones) {
        ArtSprite b = sprite(std::string("button") + t.name, button(160, 84, 30, rgb(t.colour)));
        // The button needs two different insets, so its border is set by hand instead of through
        // `sliced`, which is given a single number. It must be set before `b` is moved into the
        // list.
        b.border = {38, 30, 38, 30};
        s.push_back(std::move(b));
        s.push_back(sprite(std::string("button_round") + t.name, roundButton(112, rgb(t.colour))));
    }
    s.push_back(sliced("item_frame", panel(128, 26, rgb(0x3A4A8A), rgb(0x24305E), rgb(0xA8B8FF), 3, true), 34));
    // The frame's line runs 12 texels from the edge with a corner radius of 22, which together
    // make exactly this border of 34.
    s.push_back(sliced("item_selected", selectedFrame(), 34));
    s.push_back(sprite("item_locked", lockedCover()));

    s.push_back(sprite("icon_pause", icon([](Vec2 p) {
        return std::min(sdf::roundRect(p, {23, 32}, 6, 18, 3), sdf::roundRect(p, {41, 32}, 6, 18, 3));
    })));
    s.push_back(sprite("icon_play", icon([](Vec2 p) {
        // The corners' average x is about 32.7, so the triangle's weight sits near the middle of
        // the icon although its box lies to the right.
        const Vec2 t[] = {{24, 16}, {50, 32}, {24, 48}};
        return sdf::polygon(p, t, 3) - 3.0f;
    })));
    s.push_back(sprite("icon_home", icon([](Vec2 p) {
        const Vec2 roof[] = {{8, 32}, {32, 54}, {56, 32}};
        // The walls reach y = 36, 4 texels above the roof's base at 32, so the two overlap without
        // a seam. The door is cut from y = 7, just below the walls' foot at 8, and so opens at the
        // bottom.
        float house = std::min(sdf::polygon(p, roof, 3) - 2.0f, sdf::roundRect(p, {32, 22}, 16, 14, 2));
        return sdf::subtract(house, sdf::roundRect(p, {32, 16}, 5, 9, 2));
    })));
    s.push_back(sprite("icon_retry", icon([](Vec2 p) {
        const Vec2 head[] = {{40, 42}, {56, 44}, {50, 58}};
        // The arc leaves a gap from 20 to 70 degrees at the upper right, and the arrowhead sits
        // there.
        return std::min(arc(p, {32, 32}, 17, 7, 70, 20), sdf::polygon(p, head, 3) - 1.5f);
    })));
    s.push_back(sprite("icon_shop", icon([](Vec2 p) {
        const Vec2 basket[] = {{16, 40}, {54, 40}, {48, 22}, {22, 22}};
        float cart = std::min(sdf::polygon(p, basket, 4) - 1.5f, sdf::capsule(p, {16, 40}, {10, 50}, 2.5f));
        cart = std::min(cart, sdf::capsule(p, {10, 50}, {5, 50}, 2.5f));
        cart = std::min(cart, std::min(sdf::circle(p, {25, 13}, 4.5f), sdf::circle(p, {46, 13}, 4.5f)));
        return cart;
    })));
    s.push_back(sprite("icon_sound_on", icon([](Vec2 p) {
        // Both waves are centred on the middle of the speaker's wide end, (34, 32), and sweep 100
        // degrees to the right.
        return std::min(speaker(p), std::min(arc(p, {34, 32}, 10, 4, -50, 50), arc(p, {34, 32}, 19, 4, -50, 50)));
    })));
    s.push_back(sprite("icon_sound_off", icon([](Vec2 p) { return std::min(speaker(p), cross(p, {47, 32}, 7, 2.5f)); })));
    s.push_back(sprite("icon_leaderboard", icon([](Vec2 p) {
        // Centres and half heights are paired so that the three bars all stand on y = 8: 22 - 14,
        // 17 - 9 and 14 - 6.
        float bars = std::min(sdf::roundRect(p, {32, 22}, 8, 14, 2), sdf::roundRect(p, {14, 17}, 7, 9, 2));
        bars = std::min(bars, sdf::roundRect(p, {50, 14}, 7, 6, 2));
        return std::min(bars, sdf::star(p, {32, 49}, 10, 4.5f, 5));
    })));
    s.push_back(sprite("icon_close", icon([](Vec2 p) { return cross(p, {32, 32}, 14, 5); })));
    s.push_back(sprite("icon_lock", icon([](Vec2 p) {
        float body = sdf::roundRect(p, {32, 24}, 16, 13, 4);
        float shackle = std::max(sdf::ring(sdf::circle(p, {32, 38}, 10), 6), 36 - p.y);
        return sdf::subtract(std::min(body, shackle), sdf::circle(p, {32, 25}, 3.5f));
    })));
    s.push_back(sprite("icon_check", icon([](Vec2 p) {
        return std::min(sdf::capsule(p, {14, 33}, {26, 20}, 5), sdf::capsule(p, {26, 20}, {50, 46}, 5));
    })));
    s.push_back(sprite("icon_star", icon([](Vec2 p) { return sdf::star(p, {32, 31}, 26, 11, 5) - 1.5f; })));
    s.push_back(sprite("icon_settings", icon([](Vec2 p) {
        float gear = sdf::star(p, {32, 32}, 25, 19, 8) - 2.0f;
        // The disc fills the gear's middle and softens the roots of the teeth. The hole has to be
        // cut after this union, or the disc would close it again.
        gear = sdf::smoothUnite(gear, sdf::circle(p, {32, 32}, 19), 3);
        return sdf::subtract(gear, sdf::circle(p, {32, 32}, 8));
    })));
    s.push_back(sprite("icon_back", icon([](Vec2 p) {
        return std::min(sdf::capsule(p, {14, 32}, {50, 32}, 4.5f),
                        std::min(sdf::capsule(p, {14, 32}, {28, 46}, 4.5f), sdf::capsule(p, {14, 32}, {28, 18}, 4.5f)));
    })));
    s.push_back(sprite("icon_exit", icon([](Vec2 p) {
        // The arc sweeps 300 degrees and leaves a gap of 60 centred on the top, through which the
        // upright bar passes.
        return std::min(arc(p, {32, 30}, 18, 6, 120, 60), sdf::capsule(p, {32, 32}, {32, 54}, 3.5f));
    })));
    s.push_back(sprite("icon_blade", icon([](Vec2 p) {
        float blade = sdf::taper(p, {24, 24}, {54, 54}, 5.5f, 1.0f);
        // The guard crosses the diagonal of blade and grip at right angles, at (22, 22).
        float guard = sdf::capsule(p, {14, 30}, {30, 14}, 3.5f);
        float grip = sdf::capsule(p, {20, 20}, {9, 9}, 3.5f);
        return std::min(std::min(blade, guard), grip);
    })));
    s.push_back(sprite("icon_image", icon([](Vec2 p) {
        float frame = sdf::ring(sdf::roundRect(p, {32, 32}, 24, 19, 4), 5);
        const Vec2 hill[] = {{12, 16}, {26, 34}, {36, 24}, {42, 30}, {52, 16}};
        return std::min(std::min(frame, sdf::polygon(p, hill, 5)), sdf::circle(p, {42, 40}, 5));
    })));
    s.push_back(sprite("icon_fullscreen", icon([](Vec2 p) {
        // Four corner brackets pointing out.
        float d = 1e9f;
        for (Vec2 c : {Vec2{14, 14}, Vec2{50, 14}, Vec2{14, 50}, Vec2{50, 50}}) {
            // `in` points from each corner towards the centre: (14, 14) gives (1, 1), so its arms
            // end at (27, 14) and (14, 27).
            Vec2 in{c.x < 32 ? 1.0f : -1.0f, c.y < 32 ? 1.0f : -1.0f};
            d = std::min(d, sdf::capsule(p, c, c + Vec2{in.x * 13, 0}, 3.5f));
            d = std::min(d, sdf::capsule(p, c, c + Vec2{0, in.y * 13}, 3.5f));
        }
        return d;
    })));
    s.push_back(sprite("life_x", lifeMarkerLeft(rgb(0x3A9AF8))));
    s.push_back(sprite("life_x_lost", lifeMarkerLost(rgb(0xF8322A))));
}

}  // namespace zest::art::detail
