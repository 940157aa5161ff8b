// Fruits: each kind is a design (body shape, skin, cut face, stem and leaf) painted three ways:
// whole, and the two halves. A half is the fruit's left side with its cut face turned toward the
// viewer (an upright ellipse at the cut), the other half its mirror image.
#include <cmath>
#include <functional>
#include <vector>

#include "assets/ArtParts.hpp"

namespace zest::art::detail {
namespace {

using Face = std::function<Color(Vec2 uv, float r)>;

// Recipe for one fruit. Offsets q are in pixels with y up, and body is a signed distance, negative
// inside. Body, skin and face must be set, since painting calls them unchecked; decorate and
// normal may stay empty. rx and ry should follow the body's size: besides shading, rx places the
// half within its rect and ry stands in for a faceRy of 0. The functions capture by value, so a
// design can be copied and painted after its maker has returned.
struct Design {
    std::string kind;
    Color juice;
    Color outline;
    float rx = 52, ry = 52;  ///< extent used for the shading normal
    float faceY = 0;         ///< height of the cut face's centre
    float faceRy = 0;        ///< half height of the cut face (0: ry)
    float gloss = 0.35f;
    std::function<float(Vec2)> body;              ///< q from the centre, pixels
    std::function<Color(Vec2)> skin;              ///< albedo at q
    Face face;                                    ///< flesh at uv in the unit disc
    std::function<void(Raster&, Vec2)> decorate;  ///< stem, leaf: drawn over the whole fruit
    std::function<Vec3(Vec2)> normal;             ///< optional, else an ellipsoid of rx, ry
};

float band(float x, float edge, float w = 0.03f) { return smoothstep(edge - w, edge + w, x); }

// Treats the fruit as an ellipsoid bulging toward the viewer. With rx = 55, q = {33, 0} gives nx =
// 0.6 and z = 0.8. Where the body reaches past the ellipsoid, z is held at 0 and the vector is
// scaled back to unit length, so those pixels are shaded as a rim.
Vec3 normalOf(const Design& d, Vec2 q) {
    if (d.normal) return d.normal(q);
    float nx = q.x / d.rx, ny = q.y / d.ry;
    float z2 = 1.0f - nx * nx - ny * ny;
    float z = z2 > 0 ? std::sqrt(z2) : 0.0f;
    float l = std::sqrt(nx * nx + ny * ny + z * z);
    return l > 1e-6f ? Vec3{nx / l, ny / l, z / l} : Vec3{};
}

/// A turn by a fixed angle, its sine and cosine worked out once.
struct Turn {
    float c = 1, s = 0;
    explicit Turn(float degrees) : c(std::cos(degrees * kDeg2Rad)), s(std::sin(degrees * kDeg2Rad)) {}
    Vec2 operator()(Vec2 v) const { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
};

/// Seeds set round a ring: each one's centre and the turn that lays it along the ring.
struct Seed {
    Vec2 at;
    Turn undo{0};
};

// Draws a dark, wider capsule and then the coloured one over it, which leaves a 2.2 pixel outline.
// The box margin of w + 6 has to stay larger than w + 2.2, or the outline would be cut off.
void stem(Raster& r, Vec2 a, Vec2 b, float w, Color col) {
    Box box = r.clip({int(std::min(a.x, b.x) - w - 6), int(std::min(a.y, b.y) - w - 6), int(std::max(a.x, b.x) + w + 6),
                      int(std::max(a.y, b.y) + w + 6)});
    r.fill(box, [&](Vec2 p) { return sdf::capsule(p, a, b, w + 2.2f); }, shadeBy(col, 0.45f));
    Vec2 dir = (b - a).normalized(), side{-dir.y, dir.x};
    // The offset across the stem runs from -w to w, so brightness goes from 0.4 on one edge to 1.2
    // on the other. For a stem pointing straight up the bright edge is the left one.
    r.fill(box, [&](Vec2 p) { return sdf::capsule(p, a, b, w); },
           [&](Vec2 p) { return shadeBy(col, 0.8f + 0.4f * Vec2::dot(p - a, side) / w); });
}

// The leaf grows from `base` in the direction `degrees`, counter-clockwise from the right. Points
// are turned back by that angle, so shape and shading are worked out for a leaf lying along x from
// 0 to len.
void leaf(Raster& r, Vec2 base, float degrees, float len, float width, Color col) {
    Box box = r.around(base, len + 6);
    Turn undo(-degrees);
    auto shape = [&](Vec2 p) {
        Vec2 q = undo(p - base);
        return sdf::ellipse(q, {len * 0.5f, 0}, len * 0.5f, width * 0.5f);
    };
    r.fill(box, [&](Vec2 p) { return shape(p) - 2.2f; }, shadeBy(col, 0.4f));
    r.fill(box, shape, [&](Vec2 p) {
        Vec2 q = undo(p - base);
        float rib = std::fabs(q.y) < 1.2f && q.x > 3 && q.x < len - 4 ? 0.75f : 1.0f;
        float side = q.y > 0 ? 1.08f : 0.86f;
        return shadeBy(col, rib * side);
    });
}

/// The rind seen on the cut face: the skin colour outside `edge`, a thin pale layer inside it.
Color rind(float r, float edge, Color skin, Color flesh) { return mix(flesh, skin, band(r, edge, 0.025f)); }

// [SECTION] Designs.

Design apple(std::string kind, Color skinA, Color skinB, Color juice, Color outline) {
    Design d;
    d.kind = std::move(kind);
    d.juice = juice;
    d.outline = outline;
    d.rx = 55, d.ry = 47, d.gloss = 0.55f;
    d.faceY = -2, d.faceRy = 44;
    // Two side lobes and a lower middle circle are blended into one body; 14 + 41 = 55 is the half
    // width kept in rx.
    d.body = [](Vec2 q) {
        float lobes = sdf::smoothUnite(sdf::circle(q, {-14, -3}, 41), sdf::circle(q, {14, -3}, 41), 12);
        lobes = sdf::smoothUnite(lobes, sdf::circle(q, {0, -8}, 44), 6);
        // Negating the distances turns the union into a smooth subtraction: the circle at y = 47
        // presses a dimple into the top, where decorate sets the stem.
        return -sdf::smoothUnite(-lobes, sdf::circle(q, {0, 47}, 9), 6);
    };
    d.skin = [skinA, skinB](Vec2 q) {
        float a = std::atan2(q.y, q.x);
        // The noise changes quickly with the angle and slowly with the distance from the centre,
        // which draws it out into streaks along the radius.
        float streak = noise(a * 9.0f, q.length() * 0.05f);
        return mix(skinA, skinB, streak * 0.55f + smoothstep(10, -40, q.y) * 0.1f);
    };
    Color skinEdge = skinA;
    d.face = [skinEdge](Vec2 uv, float r) {
        Color flesh = mix(rgb(0xFFF6D5), rgb(0xF6E3A8), r * 0.7f);
        // The absolute distance is small on both sides of the star's edge, so the next line tints
        // a thin star outline and not a filled star. The seeds are mixed in after it to lie on
        // top.
        float core = std::fabs(sdf::star(uv, {0, 0}, 0.34f, 0.2f, 5) + 0.0f);
        flesh = mix(flesh, rgb(0xE8CF8A), 1.0f - band(core, 0.03f, 0.02f));
        float seeds = std::min(sdf::ellipse(uv, {-0.1f, 0.04f}, 0.06f, 0.12f), sdf::ellipse(uv, {0.1f, 0.04f}, 0.06f, 0.12f));
        flesh = mix(flesh, rgb(0x5A2E12), 1.0f - band(seeds, 0.0f, 0.02f));
        return rind(r, 0.93f, skinEdge, flesh);
    };
    d.decorate = [](Raster& r, Vec2 c) {
        stem(r, c + Vec2{0, 34}, c + Vec2{4, 56}, 3.2f, rgb(0x7A4A22));
        leaf(r, c + Vec2{5, 50}, 24, 30, 15, rgb(0x49B53A));
    };
    return d;
}

// Orange and lemon share the skin texture and the cut face; the flag picks colours, body and the
// number of segments. faceRy stays 0, so the cut face takes its half height from ry.
Design citrus(std::string kind, bool lemon) {
    Design d;
    d.kind = std::move(kind);
    Color skin = lemon ? rgb(0xFFD81E) : rgb(0xFF8A0C);
    Color flesh = lemon ? rgb(0xFFE867) : rgb(0xFF9A1C);
    Color fleshLight = lemon ? rgb(0xFFF4A8) : rgb(0xFFC04A);
    d.juice = lemon ? rgb(0xFFEA3A) : rgb(0xFF9A12);
    d.outline = lemon ? rgb(0x9A7400) : rgb(0x9A3E00);
    d.gloss = 0.4f;
    if (lemon) {
        d.rx = 60, d.ry = 43;
        d.body = [](Vec2 q) {
            float b = sdf::ellipse(q, {0, 0}, 54, 43);
            b = sdf::smoothUnite(b, sdf::circle(q, {-54, 2}, 8), 10);
            return sdf::smoothUnite(b, sdf::circle(q, {54, -2}, 8), 10);
        };
    } else {
        d.rx = 53, d.ry = 53;
        d.body = [](Vec2 q) { return sdf::circle(q, {0, 0}, 53); };
    }
    d.skin = [skin](Vec2 q) {
        float pores = noise(q.x * 0.45f + 50, q.y * 0.45f) * 0.5f + noise(q.x * 0.9f, q.y * 0.9f + 9) * 0.5f;
        return shadeBy(skin, 0.9f + 0.18f * pores);
    };
    int segments = lemon ? 8 : 10;
    d.face = [=](Vec2 uv, float r) {
        Color pith = rgb(0xFFF3DC);
        float a = std::atan2(uv.y, uv.x);
        // Angle counted in segments; f is the position within one. floor keeps f between 0 and 1
        // for the negative angles of atan2 too: s = -0.16 gives f = 0.84.
        float s = a / (2 * kPi / float(segments));
        float f = s - std::floor(s);
        // Distance to the nearest segment wall as an arc length. Multiplying by r keeps the walls
        // equally thick from core to rim, where a plain angle would widen them outward. For ten
        // segments, f = 0.1 at r = 0.5 gives 0.1 * 0.628 * 0.5 = 0.031, which is still mostly
        // pith.
        float edge = std::min(f, 1 - f) * (2 * kPi / float(segments)) * r;
        float vesicle = noise(a * 26.0f, r * 10.0f);
        Color c = mix(flesh, fleshLight, vesicle * 0.7f + (1 - r) * 0.3f);
        c = mix(pith, c, band(edge, 0.035f, 0.02f) * band(r, 0.1f, 0.03f));
        c = mix(c, pith, band(r, 0.8f, 0.02f));
        return rind(r, 0.9f, skin, c);
    };
    d.decorate = [lemon](Raster& r, Vec2 c) {
        if (lemon) return;
        Vec2 top = c + Vec2{2, 46};
        r.fill(r.around(top, 10), [&](Vec2 p) { return sdf::star(p, top, 8, 3.5f, 5, 10); }, rgb(0x3F7A1F));
    };
    return d;
}

Design watermelon() {
    Design d;
    d.kind = "watermelon";
    d.juice = rgb(0xF2283E);
    d.outline = rgb(0x0E3A0C);
    d.rx = 60, d.ry = 49, d.gloss = 0.5f;
    d.body = [](Vec2 q) { return sdf::ellipse(q, {0, 0}, 60, 49); };
    d.skin = [](Vec2 q) {
        float wave = q.x + 5.0f * std::sin(q.y * 0.16f) + 3.0f * (noise(q.x * 0.1f, q.y * 0.2f) - 0.5f) * 4;
        // The narrow range around zero squares the sine off into two flat greens with soft edges.
        // A factor of 0.21 repeats the pair about every 30 pixels, and the terms in `wave` bend
        // it.
        float stripe = smoothstep(-0.25f, 0.25f, std::sin(wave * 0.21f));
        return mix(rgb(0x2E8B24), rgb(0x165E14), stripe);
    };
    std::vector<Seed> seeds;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4.0f + 0.3f;
        // Eight seeds 45 degrees apart at radius 0.5. Turning by -a brings the outward direction
        // onto local x, so the longer radius of 0.09 points away from the centre.
        seeds.push_back({{std::cos(a) * 0.5f, std::sin(a) * 0.5f}, Turn(-a * kRad2Deg)});
    }
    d.face = [seeds](Vec2 uv, float r) {
        Color flesh = mix(rgb(0xFF4D5E), rgb(0xE8203A), r * 0.8f);
        for (const Seed& s : seeds) {
            // Skips seeds more than 0.2 away. A seed reaches about 0.09 plus 0.02 of soft edge, so
            // nothing visible is lost; a larger seed would need a larger limit.
            if ((uv - s.at).sqrLength() > 0.04f) continue;
            Vec2 q = s.undo(uv - s.at);
            float seed = sdf::ellipse(q, {0, 0}, 0.09f, 0.055f);
            flesh = mix(flesh, rgb(0x1A1410), 1.0f - band(seed, 0.0f, 0.02f));
        }
        flesh = mix(flesh, rgb(0xE9F5C8), band(r, 0.82f, 0.02f));
        return rind(r, 0.91f, rgb(0x1F6E1A), flesh);
    };
    return d;
}

Design kiwi() {
    Design d;
    d.kind = "kiwi";
    d.juice = rgb(0x8CCB23);
    d.outline = rgb(0x3B2610);
    d.rx = 54, d.ry = 45, d.gloss = 0.12f;
    d.body = [](Vec2 q) { return sdf::ellipse(q, {0, 0}, 54, 45); };
    d.skin = [](Vec2 q) {
        float fuzz = noise(q.x * 1.1f, q.y * 1.1f) * 0.6f + noise(q.x * 0.3f + 7, q.y * 0.3f) * 0.4f;
        return mix(rgb(0x8A5E2E), rgb(0x6B4520), fuzz);
    };
    std::vector<Seed> seeds;
    for (int i = 0; i < 22; ++i) {
        // Sines of the index make the ring uneven, with radii between 0.30 and 0.42, yet identical
        // on every run.
        float sa = float(i) * 2 * kPi / 22.0f + 0.13f * std::sin(float(i) * 3.1f);
        float sr = 0.36f + 0.06f * std::sin(float(i) * 1.7f);
        seeds.push_back({{std::cos(sa) * sr, std::sin(sa) * sr}, Turn(-sa * kRad2Deg)});
    }
    d.face = [seeds](Vec2 uv, float r) {
        float a = std::atan2(uv.y, uv.x);
        Color flesh = mix(rgb(0xB5E04A), rgb(0x6FB21A), smoothstep(0.2f, 0.9f, r));
        flesh = shadeBy(flesh, 0.92f + 0.12f * noise(a * 30.0f, r * 4.0f));
        float core = sdf::ellipse(uv, {0, 0}, 0.2f, 0.26f);
        flesh = mix(flesh, rgb(0xF3F6D8), 1.0f - band(core, 0.0f, 0.03f));
        for (const Seed& s : seeds) {
            // The same shortcut as in the watermelon with a limit of 0.1, against a reach of about
            // 0.05 + 0.015.
            if ((uv - s.at).sqrLength() > 0.01f) continue;
            Vec2 q = s.undo(uv - s.at);
            float seed = sdf::ellipse(q, {0, 0}, 0.05f, 0.03f);
            flesh = mix(flesh, rgb(0x15110B), 1.0f - band(seed, 0.0f, 0.015f));
        }
        return rind(r, 0.94f, rgb(0x7A5228), flesh);
    };
    return d;
}

Design stoneFruit(std::string kind, bool peach) {
    Design d;
    d.kind = std::move(kind);
    d.juice = peach ? rgb(0xFFA05A) : rgb(0xA0195E);
    d.outline = peach ? rgb(0x8E3A1A) : rgb(0x2C0A2E);
    d.rx = 53, d.ry = 50, d.gloss = peach ? 0.18f : 0.45f;
    if (peach)
        d.body = [](Vec2 q) {
            return sdf::smoothUnite(sdf::circle(q, {-9, -2}, 45), sdf::circle(q, {9, -2}, 45), 10);
        };
    else
        d.body = [](Vec2 q) { return sdf::ellipse(q, {0, -2}, 50, 52); };
    d.skin = [peach](Vec2 q) {
        // A soft groove along the slanted line x = 0.18y that fades in from y = -40 to y = 30. On
        // the line the skin is darkened to 0.7; 3.5 pixels beside it exp(-1) = 0.37 leaves about
        // 0.89.
        float crease = std::exp(-std::pow((q.x - q.y * 0.18f) / 3.5f, 2.0f)) * smoothstep(-40, 30, q.y);
        Color c;
        if (peach) {
            float blush = smoothstep(-30, 40, q.x * 0.7f + q.y * 0.7f);
            c = mix(rgb(0xFFC36B), rgb(0xF0503C), blush * 0.85f);
        } else {
            float bloom = noise(q.x * 0.25f, q.y * 0.25f);
            c = mix(rgb(0x6A1D72), rgb(0x8E4F9E), bloom * 0.45f);
        }
        return shadeBy(c, 1.0f - crease * 0.3f);
    };
    d.face = [peach](Vec2 uv, float r) {
        Color flesh = peach ? mix(rgb(0xFFD27A), rgb(0xFFB04A), r) : mix(rgb(0xFFD860), rgb(0xFFB437), r);
        float stone = sdf::ellipse(uv, {0, 0}, 0.3f, 0.42f);
        // Stain around the stone, full at its edge and gone 0.25 further out. It also covers the
        // inside, so the stone has to be mixed in afterwards.
        flesh = mix(flesh, peach ? rgb(0xE0603A) : rgb(0xF08A3A), smoothstep(0.25f, 0.0f, stone));
        float grain = noise(uv.x * 14, uv.y * 30);
        Color stoneCol = shadeBy(rgb(0x8A4A24), 0.8f + 0.35f * grain);
        flesh = mix(flesh, stoneCol, 1.0f - band(stone, 0.0f, 0.03f));
        return rind(r, 0.94f, peach ? rgb(0xF07A45) : rgb(0x5A1A60), flesh);
    };
    d.decorate = [peach](Raster& r, Vec2 c) {
        stem(r, c + Vec2{0, 40}, c + Vec2{-2, 52}, 2.6f, rgb(0x6E4420));
        if (peach) leaf(r, c + Vec2{0, 48}, 150, 30, 14, rgb(0x52A83A));
    };
    return d;
}

Design coconut() {
    Design d;
    d.kind = "coconut";
    d.juice = rgb(0xF6F4EC);
    d.outline = rgb(0x2A170A);
    d.rx = 53, d.ry = 53, d.gloss = 0.1f;
    // Noise taken round the angle shifts the distance by a small amount, which roughens the
    // circle's outline.
    d.body = [](Vec2 q) { return sdf::circle(q, {0, 0}, 53) + 1.5f * (noise(std::atan2(q.y, q.x) * 6, 3) - 0.5f); };
    d.skin = [](Vec2 q) {
        float a = std::atan2(q.y, q.x);
        float hair = noise(a * 40.0f, q.length() * 0.35f) * 0.7f + noise(q.x * 0.2f, q.y * 0.2f) * 0.3f;
        Color c = mix(rgb(0x7A4A22), rgb(0x4E2C12), hair);
        // Three dark eyes, solid up to 4 pixels from their centres and faded out at 6.
        for (Vec2 e : {Vec2{-10, 26}, Vec2{10, 26}, Vec2{0, 12}})
            c = mix(c, rgb(0x24130A), smoothstep(6.0f, 4.0f, (q - e).length()));
        return c;
    };
    d.face = [](Vec2 uv, float r) {
        Color water = mix(rgb(0xEDF3F2), rgb(0xD5E4E6), r);
        Color meat = rgb(0xFBFAF4);
        // Rings from the inside out: water up to 0.68, meat up to 0.9, then shell. The shell
        // colour is mixed in last because it must win over the other two at the rim.
        Color c = mix(water, meat, band(r, 0.68f, 0.02f));
        c = mix(c, rgb(0x5C3516), band(r, 0.9f, 0.025f));
        return c;
    };
    return d;
}

Design banana() {
    Design d;
    d.kind = "banana";
    d.juice = rgb(0xFFF0A0);
    d.outline = rgb(0x8A6200);
    d.rx = 58, d.ry = 30, d.gloss = 0.35f;
    // A crescent between two circles, rounded, lowered so it sits in the middle of the rect.
    const Vec2 outerC{0, 26}, innerC{0, 52};
    d.body = [=](Vec2 q) {
        // Inside the outer circle and outside the inner one. On the middle column this leaves y
        // from -26 to -3, with the horns pointing up.
        float b = std::max(sdf::circle(q, outerC, 52), -sdf::circle(q, innerC, 55));
        // Lowering the distance by 4 grows the shape by about that much on every side and rounds
        // the sharp tips; the middle column becomes -30 to 1.
        return b - 4.0f + 0.0f * q.x;
    };
    d.normal = [=](Vec2 q) {
        // The radii 56 and 51 are those of the body, 52 and 55, after its growth by 4, so both
        // distances reach 0 at the finished edges. Change them together with the body. The floor
        // of 1 in the next line avoids a division by zero.
        float dOut = -sdf::circle(q, outerC, 56), dIn = sdf::circle(q, innerC, 51);
        float t = (dOut - dIn) / std::max(dOut + dIn, 1.0f);  // -1 at the inner edge, 1 at the outer
        t = std::clamp(t, -1.0f, 1.0f);
        Vec2 radial = (q - outerC).normalized();
        float s = -t;
        float z = std::sqrt(std::max(0.0f, 1 - s * s));
        return Vec3{radial.x * -s, radial.y * -s, z};
    };
    // On the cut at x = 0 the crescent lies almost wholly below the centre, so the face is moved
    // down to cover it.
    d.faceY = -17, d.faceRy = 15;
    d.skin = [](Vec2 q) {
        float tip = smoothstep(34, 52, std::fabs(q.x));
        Color c = mix(rgb(0xFFD93A), rgb(0xF2C400), noise(q.x * 0.08f, q.y * 0.3f));
        c = mix(c, rgb(0xB8C23A), tip * 0.6f);
        float speck = smoothstep(0.82f, 0.9f, noise(q.x * 0.6f + 30, q.y * 0.6f));
        return mix(c, rgb(0x7A5010), speck * 0.6f);
    };
    d.face = [](Vec2 uv, float r) {
        Color c = mix(rgb(0xFFF6D0), rgb(0xF4E6A8), r);
        float a = std::atan2(uv.y, uv.x);
        // Over a full turn 1.5a covers three half waves, giving three petals that meet in the
        // middle; the next line tints a thin line along this curve.
        float lobes = std::fabs(std::sin(a * 1.5f)) * 0.22f;
        c = mix(c, rgb(0xE6D080), smoothstep(0.04f, 0.0f, std::fabs(r - lobes)) * 0.6f);
        return rind(r, 0.84f, rgb(0xF2C400), c);
    };
    d.decorate = [](Raster& r, Vec2 c) {
        stem(r, c + Vec2{46, 30}, c + Vec2{55, 42}, 3.5f, rgb(0x6A5A1A));
        r.fill(r.around(c + Vec2{-50, 32}, 6), [&](Vec2 p) { return sdf::circle(p, c + Vec2{-50, 32}, 3.2f); },
               rgb(0x3A2A0A));
    };
    return d;
}

Design freeze() {
    Design d;
    d.kind = "freeze";
    d.juice = rgb(0x8FE0FF);
    d.outline = rgb(0x10407A);
    d.rx = 52, d.ry = 52, d.gloss = 0.9f;
    d.body = [](Vec2 q) { return sdf::circle(q, {0, 0}, 52); };
    d.skin = [](Vec2 q) {
        Color c = mix(rgb(0x2E7BE6), rgb(0x9FE6FF), smoothstep(-50, 50, q.y * 0.8f - q.x * 0.4f));
        float frost = smoothstep(0.55f, 0.8f, fbm(q.x * 0.08f, q.y * 0.08f, 3));
        c = mix(c, rgb(0xF0FBFF), frost * 0.6f);
        // A snowflake etched into the surface.
        float flake = 1e9f;
        // Six arms 60 degrees apart, each 30 long with two barbs leaving it at 19, 40 degrees to
        // either side. Taking the smallest distance joins them all into one shape.
        for (int i = 0; i < 6; ++i) {
            Vec2 dir = rotate({0, 1}, float(i) * 60.0f);
            flake = std::min(flake, sdf::capsule(q, {0, 0}, dir * 30, 2.2f));
            Vec2 m = dir * 19;
            flake = std::min(flake, sdf::capsule(q, m, m + rotate(dir, 40) * 9, 1.6f));
            flake = std::min(flake, sdf::capsule(q, m, m + rotate(dir, -40) * 9, 1.6f));
        }
        return mix(c, rgb(0xFFFFFF), (1.0f - smoothstep(-0.8f, 0.8f, flake)) * 0.85f);
    };
    d.face = [](Vec2 uv, float r) {
        float a = std::atan2(uv.y, uv.x);
        // fmod keeps the sign of its input, so a full turn is added before the split into six
        // wedges: -30 degrees becomes 330, and 330 mod 60 is 30, or 0.5. The value falls from 1
        // back to 0 at each wedge's border, which draws the crease.
        float facet = std::fmod(a + 2 * kPi, kPi / 3.0f) / (kPi / 3.0f);
        Color c = mix(rgb(0xD8F5FF), rgb(0xA8E2FF), facet * 0.6f + r * 0.4f);
        c = mix(c, rgb(0xFFFFFF), smoothstep(0.3f, 0.0f, r) * 0.7f);
        return rind(r, 0.9f, rgb(0x3A8AF0), c);
    };
    return d;
}

Design frenzy() {
    Design d;
    d.kind = "frenzy";
    d.juice = rgb(0xFF6A12);
    d.outline = rgb(0x7A1400);
    d.rx = 50, d.ry = 50, d.gloss = 0.7f;
    d.body = [](Vec2 q) {
        float a = std::atan2(q.y, q.x);
        // The positive halves of seven waves round the circle become tongues up to 9 pixels long.
        // The smoothstep removes them below y = -20 and lets them reach full length at y = 40.
        // Subtracting from the distance pushes the outline outward.
        float flames = std::max(0.0f, std::sin(a * 7.0f + 0.6f)) * smoothstep(-20, 40, q.y) * 9.0f;
        return sdf::circle(q, {0, -3}, 48) - flames;
    };
    d.skin = [](Vec2 q) {
        float heat = fbm(q.x * 0.05f, q.y * 0.05f - 3, 3);
        float rr = q.length() / 55.0f;
        Color c = mix(rgb(0xFFE04A), rgb(0xFF5A0A), smoothstep(0.1f, 0.85f, rr + heat * 0.4f - 0.2f));
        return mix(c, rgb(0xC8140A), smoothstep(0.8f, 1.1f, rr));
    };
    d.face = [](Vec2 uv, float r) {
        Color c = mix(rgb(0xFFF6B0), rgb(0xFF8A18), r);
        c = mix(c, rgb(0xFFD23A), noise(uv.x * 9, uv.y * 9) * 0.4f);
        return rind(r, 0.9f, rgb(0xE0300A), c);
    };
    return d;
}

Design pomegranate() {
    Design d;
    d.kind = "pomegranate";
    d.juice = rgb(0xD4103C);
    d.outline = rgb(0x4A0010);
    d.rx = 54, d.ry = 50, d.gloss = 0.6f;
    d.body = [](Vec2 q) {
        float b = sdf::circle(q, {0, -4}, 50);
        // Blends a five-pointed crown into the top of the fruit; the last line of the skin darkens
        // the same height.
        return sdf::smoothUnite(b, sdf::star(q, {0, 48}, 13, 7, 5), 5);
    };
    d.skin = [](Vec2 q) {
        Color c = mix(rgb(0xE0243A), rgb(0x9A0A24), smoothstep(-40, 40, q.x * 0.6f - q.y * 0.3f));
        float speck = smoothstep(0.7f, 0.85f, noise(q.x * 0.5f, q.y * 0.5f));
        c = mix(c, rgb(0xF0A060), speck * 0.25f);
        return mix(c, rgb(0x7A0A1A), smoothstep(38, 50, q.y));
    };
    d.face = [](Vec2 uv, float r) {
        Color c = rgb(0xFBE0C8);
        Vec2 g{uv.x * 5.0f, uv.y * 5.0f};
        float best = 1e9f;
        Vec2 bestCell{};
        int cx = int(std::floor(g.x)), cy = int(std::floor(g.y));
        // The nearest centre can lie in a neighbouring cell because centres are shifted off the
        // middle, so the 3 by 3 block around the pixel is searched. The shift depends on cell
        // numbers alone, so every pixel finds a given centre in the same place.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                Vec2 cell{float(cx + i) + 0.5f + (hash(cx + i, cy + j) - 0.5f) * 0.3f,
                          float(cy + j) + 0.5f + (hash(cy + j + 40, cx + i) - 0.5f) * 0.3f};
                float dd = (g - cell).length();
                if (dd < best) best = dd, bestCell = cell;
            }
        Color aril = mix(rgb(0xF0284A), rgb(0xB00A2A), best * 2.0f);
        aril = mix(aril, rgb(0xFFC0C8), smoothstep(0.2f, 0.05f, (g - bestCell - Vec2{-0.12f, 0.12f}).length()) * 0.7f);
        // Each aril is solid to 0.36 of a cell and gone at 0.44, with pale flesh between. The
        // second factor ends them all at r = 0.86, clear of the rind that starts around 0.92.
        c = mix(c, aril, smoothstep(0.44f, 0.36f, best) * band(0.86f - r, 0.0f, 0.02f));
        return rind(r, 0.92f, rgb(0xB8102C), c);
    };
    return d;
}

Design dragonfruit() {
    Design d;
    d.kind = "dragonfruit";
    d.juice = rgb(0xF0288C);
    d.outline = rgb(0x5A0030);
    d.rx = 48, d.ry = 54, d.gloss = 0.5f;
    d.body = [](Vec2 q) { return sdf::ellipse(q, {0, -2}, 46, 52); };
    d.skin = [](Vec2 q) { return mix(rgb(0xFF4AA8), rgb(0xC8106A), smoothstep(-40, 40, q.x * 0.5f - q.y * 0.5f)); };
    d.face = [](Vec2 uv, float r) {
        Color c = rgb(0xFAF8F4);
        Vec2 g{uv.x * 9.0f, uv.y * 9.0f};
        int cx = int(std::floor(g.x)), cy = int(std::floor(g.y));
        // One seed per cell, and only the pixel's own cell is looked at. For a hash from 0 to 1
        // the centre stays between 0.2 and 0.8, so a dot with a reach of 0.16 never crosses the
        // cell's border.
        Vec2 seed{float(cx) + 0.2f + hash(cx, cy) * 0.6f, float(cy) + 0.2f + hash(cy + 9, cx) * 0.6f};
        c = mix(c, rgb(0x141014), smoothstep(0.16f, 0.08f, (g - seed).length()));
        return rind(r, 0.9f, rgb(0xE8207A), c);
    };
    d.decorate = [](Raster& r, Vec2 c) {
        // Scales: curved leaves with green tips along the sides.
        const Vec2 at[] = {{-30, -18}, {30, -22}, {-34, 10}, {34, 6}, {-16, 34}, {18, 36}, {0, 40}};
        // Angles paired by index with the positions above; both arrays must keep the seven entries
        // the loop counts.
        const float turn[] = {205, -25, 165, 15, 125, 55, 90};
        for (int i = 0; i < 7; ++i) {
            Vec2 base = c + at[i];
            Turn undo(-turn[i]);
            Box box = r.around(base, 24);
            auto shape = [&](Vec2 p) {
                Vec2 q = undo(p - base);
                return sdf::ellipse(q, {6, 0}, 13, 5);
            };
            // A scale reaches 6 + 13 = 19 pixels from its base and its outline 21, which fits the
            // box of 24. Each scale is finished before the next, so later ones overlap earlier
            // ones.
            r.fill(box, [&](Vec2 p) { return shape(p) - 2.0f; }, rgb(0x3A0A24));
            r.fill(box, shape, [&](Vec2 p) {
                Vec2 q = undo(p - base);
                return mix(rgb(0xFF5AB0), rgb(0x8CD23A), smoothstep(4, 17, q.x));
            });
        }
    };
    return d;
}

Design pear() {
    Design d;
    d.kind = "pear";
    d.juice = rgb(0xE6F08A);
    d.outline = rgb(0x4E5A10);
    d.rx = 46, d.ry = 54, d.gloss = 0.4f;
    d.faceY = -8, d.faceRy = 46;
    d.body = [](Vec2 q) {
        // A wide circle below and a smaller one above; the large blend of 20 fills the waist
        // between them into a neck.
        return sdf::smoothUnite(sdf::circle(q, {0, -18}, 40), sdf::circle(q, {0, 20}, 24), 20);
    };
    d.skin = [](Vec2 q) {
        Color c = mix(rgb(0xD6E04A), rgb(0x9CC232), smoothstep(-40, 40, q.x));
        c = mix(c, rgb(0xF08A4A), smoothstep(-10, -50, q.y + q.x * 0.3f) * 0.35f);
        float speck = smoothstep(0.8f, 0.88f, noise(q.x * 0.7f, q.y * 0.7f + 11));
        return mix(c, rgb(0x8A6A2A), speck * 0.5f);
    };
    d.face = [](Vec2 uv, float r) {
        Color c = mix(rgb(0xFFFBE6), rgb(0xF2EDC0), r);
        float core = sdf::ellipse(uv, {0, -0.15f}, 0.25f, 0.35f);
        c = mix(c, rgb(0xE8DC9A), 1.0f - band(std::fabs(core), 0.02f, 0.02f));
        float seeds = std::min(sdf::ellipse(uv, {-0.08f, -0.12f}, 0.05f, 0.1f), sdf::ellipse(uv, {0.08f, -0.12f}, 0.05f, 0.1f));
        c = mix(c, rgb(0x4A2A10), 1.0f - band(seeds, 0.0f, 0.02f));
        return rind(r, 0.94f, rgb(0xB8D040), c);
    };
    d.decorate = [](Raster& r, Vec2 c) {
        stem(r, c + Vec2{0, 40}, c + Vec2{4, 54}, 2.8f, rgb(0x6A4A20));
        leaf(r, c + Vec2{3, 50}, 30, 22, 11, rgb(0x5AB03A));
    };
    return d;
}

// [SECTION] Painting.

Raster paintWhole(const Design& d) {
    Raster r(Art::kFruitRect, Art::kFruitRect);
    Vec2 c{64, 64};
    r.fillOutlined(r.all(), [&](Vec2 p) { return d.body(p - c); },
                   [&](Vec2 p) {
                       Vec2 q = p - c;
                       return lit(d.skin(q), normalOf(d, q), d.gloss);
                   },
                   d.outline, 2.6f);
    // Drawn last so that stem and leaf lie over the body and its outline. The check is needed
    // because calling an empty std::function throws.
    if (d.decorate) d.decorate(r, c);
    return r;
}

// Paints the left half in layers: the face's outline, the skin, the face, then the gleam. The skin
// covers the left part of the face's outline, so that line remains only where the face sticks out
// past the cut. Stem and leaf are left off.
Raster paintHalf(const Design& d) {
    Raster r(Art::kFruitRect, Art::kFruitRect);
    float fry = d.faceRy > 0 ? d.faceRy : d.ry;
    float frx = fry * 0.55f;
    // Centres body and face together in the rect. For the orange, frx = 53 * 0.55 = 29.15 and the
    // shift is 11.9, so the picture runs from 75.9 - 53 = 22.9 to 75.9 + 29.15 = 105.1, with its
    // middle at 64.
    float shift = (d.rx - frx) * 0.5f;
    Vec2 c{64 + shift, 64};
    Vec2 fc{c.x, c.y + d.faceY};
    auto half = [&](Vec2 p) {
        Vec2 q = p - c;
        // The larger of two distances is an intersection: the body, kept to the left of the cut at
        // q.x = 0.
        return std::max(d.body(q), q.x);
    };
    auto face = [&](Vec2 p) { return sdf::ellipse(p, fc, frx, fry); };
    r.fill(r.around(fc, frx + 4, fry + 4), [&](Vec2 p) { return face(p) - 2.6f; }, d.outline);
    // Right of the cut (and its outline) nothing is covered, so those columns are not visited.
    const Box leftOfCut{0, 0, int(std::ceil(c.x + 2.6f)) + 2, r.height()};
    r.fillOutlined(leftOfCut, half, [&](Vec2 p) {
        Vec2 q = p - c;
        return lit(d.skin(q), normalOf(d, q), d.gloss);
    }, d.outline, 2.6f);
    r.fill(r.around(fc, frx, fry), face, [&](Vec2 p) {
        // Maps the ellipse to the unit disc in which the designs draw their faces. Pixels on the
        // soft edge can fall just outside it, so the radius is capped at 1.
        Vec2 uv{(p.x - fc.x) / frx, (p.y - fc.y) / fry};
        float rr = uv.length();
        Color col = d.face(uv, std::min(rr, 1.0f));
        // A mild slope in place of the skin's lighting: 1.0 at the top, 0.8 at the bottom, and a
        // little brighter to the left.
        return shadeBy(col, 0.9f + 0.1f * uv.y - 0.06f * uv.x);
    });
    // A wet gleam on the cut face.
    Vec2 gc = fc + Vec2{-frx * 0.2f, fry * 0.5f};
    r.fill(r.around(gc, frx * 0.3f, fry * 0.2f), [&](Vec2 p) { return sdf::ellipse(p, gc, frx * 0.22f, fry * 0.14f); },
           withAlpha(rgb(0xFFFFFF), 0.35f), 3.0f);
    return r;
}

ArtSprite fruitSprite(std::string name, const Raster* r, Color juice) {
    ArtSprite s;
    s.name = std::move(name);
    s.image = Image(Art::kFruitImage, Art::kFruitImage);
    if (r) r->copyInto(s.image, Art::kFruitRectOrigin, Art::kFruitRectOrigin);
    // Marks a 3 by 3 block, so a filtered sample at its middle texel (5, 5) meets nothing but
    // juice. It is written after the copy, and for a blank sprite too, so the colour is there
    // before the fruit is painted.
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x) s.image.setTexel(x, y, juice);
    s.rect = {float(Art::kFruitRectOrigin), float(Art::kFruitRectOrigin), float(Art::kFruitRect),
              float(Art::kFruitRect)};
    s.pixelsPerUnit = 100.0f;
    return s;
}

/// A fruit's three sprites: whole, left half, right half (null rasters: blank, juice texels set).
std::vector<ArtSprite> fruitSprites(const FruitArt& f, const Raster* whole, const Raster* half) {
    std::vector<ArtSprite> out;
    out.push_back(fruitSprite(f.whole, whole, f.juice));
    out.push_back(fruitSprite(f.halfLeft, half, f.juice));
    if (!half) {
        out.push_back(fruitSprite(f.halfRight, nullptr, f.juice));
        return out;
    }
    // Mirroring reuses the painted half, so its shading is mirrored as well. The local has to live
    // until fruitSprite has copied from it.
    const Raster mirrored = half->mirrored();
    out.push_back(fruitSprite(f.halfRight, &mirrored, f.juice));
    return out;
}

/// Paints a fruit into the book, or with `later` leaves it blank to be painted later.
FruitArt paint(ArtBook& book, const Design& d, bool later = false) {
    FruitArt f;
    f.kind = d.kind;
    f.juice = d.juice;
    f.whole = "fruit_" + d.kind;
    f.halfLeft = f.whole + "_half_l";
    f.halfRight = f.whole + "_half_r";
    // Copies of f and d are captured because this may run long after paint() has returned and its
    // arguments are gone.
    auto draw = [f, d] {
        const Raster whole = paintWhole(d), half = paintHalf(d);
        return fruitSprites(f, &whole, &half);
    };
    if (later) {
        // The blank sprites and those `draw` makes later come from the same function, so names and
        // order match. The returned FruitArt is complete in either case.
        leaveForLater(book, fruitSprites(f, nullptr, nullptr), draw);
    } else {
        for (ArtSprite& s : draw()) book.sprites.push_back(std::move(s));
    }
    return f;
}

}  // namespace

// Appends to the book's lists, so a second call on the same book would add the fruits again.
// Sprite names derive from `kind`, which must therefore differ between designs, as "apple" and
// "green_apple" do.
void drawFruits(ArtBook& book, bool later) {
    const Design ordinary[] = {
        apple("apple", rgb(0xE0202A), rgb(0xFF5A3A), rgb(0xFFD36A), rgb(0x5A0808)),
        citrus("orange", false),
        citrus("lemon", true),
        watermelon(),
        kiwi(),
        stoneFruit("plum", false),
        stoneFruit("peach", true),
        coconut(),
        banana(),
    };
    // The start screen shows the start fruit and then the mode fruits; what is thrown in play can wait.
    for (const Design& d : ordinary) book.fruits.push_back(paint(book, d, later));
    book.freeze = paint(book, freeze(), later);
    book.frenzy = paint(book, frenzy(), later);
    // From here `later` is not passed on, so these four are painted at once whatever the caller
    // asked for.
    book.start = paint(book, pomegranate());
    book.modes[0] = paint(book, apple("green_apple", rgb(0x7CD02A), rgb(0xD8F04A), rgb(0xC8F060), rgb(0x2A5A08)));
    book.modes[1] = paint(book, dragonfruit());
    book.modes[2] = paint(book, pear());
}

}  // namespace zest::art::detail
