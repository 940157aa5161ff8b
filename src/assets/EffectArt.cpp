// Juice stains and splashes (white, tinted by the juice colour when drawn), particles, flashes,
// the bomb with its fuse, the coin bag and coins.
#include <cmath>

#include "assets/ArtParts.hpp"

namespace zest::art::detail {
namespace {

// Paints small pictures in code and appends them to the art book as sprites. Each helper makes its
// own canvas and returns it finished; none keeps state between calls, and drawEffects at the end
// runs them and names the results. Shapes with an edge are signed distances handed to fill,
// negative inside, where min joins two shapes and max keeps their overlap; soft glows skip the
// distance and paint an alpha that falls off from a centre. Layers go down back to front, so the
// order of the fill calls matters. The y axis points up, and irregular shapes come from noise and
// hash at fixed inputs rather than from a running random state.
const Color kWhite{1, 1, 1, 1};

// The seed shifts where the noise is read and feeds every droplet hash, so one seed gives one
// repeatable stain and another seed a different outline and scatter.
Raster stain(int seed) {
    Raster r(128, 128);
    Vec2 c{64, 64};
    float s = float(seed) * 13.7f;
    // The main blob: a circle whose radius wobbles with the angle.
    r.fill(r.all(), [&](Vec2 p) {
        Vec2 q = p - c;
        float a = std::atan2(q.y, q.x);
        // Noise is read along a circle (cosine and sine of the angle) rather than at the angle
        // itself, so the outline meets itself where atan2 jumps from pi to -pi. The first term
        // makes broad lobes, the second, at a higher frequency, smaller bumps.
        float wob = noise(std::cos(a) * 2.2f + s, std::sin(a) * 2.2f + s) * 16.0f +
                    noise(std::cos(a) * 6.0f + s, std::sin(a) * 6.0f) * 7.0f;
        return q.length() - (20.0f + wob);
    }, [&](Vec2 p) {
        // The smoothstep edges run backwards: inner is 1 within 8 units of the centre and 0 from
        // 40 outwards. Alpha therefore rises from 0.78 in the middle to 0.95 near the rim, like
        // juice gathering at its edge.
        float inner = smoothstep(40, 8, (p - c).length());
        return Color{1, 1, 1, 0.78f + 0.17f * (1 - inner)};
    });
    // Droplets flung around it.
    for (int i = 0; i < 11; ++i) {
        float a = hash(seed * 31 + i, 7) * 2 * kPi;
        float d = 36.0f + hash(i, seed * 17 + 3) * 24.0f;
        float rad = 2.0f + hash(seed + i * 5, 11) * 5.0f;
        Vec2 dc = c + Vec2{std::cos(a), std::sin(a)} * d;
        r.fill(r.around(dc, rad + 4), [&](Vec2 p) { return sdf::circle(p, dc, rad); }, withAlpha(kWhite, 0.9f));
        // Droplets 0, 3, 6 and 9 get a tail that starts 14 units nearer the centre and widens
        // toward the droplet. The box is centred on the tail's middle, 7 units from either end, so
        // a radius of 14 leaves 7 units for the round ends.
        if (i % 3 == 0) {
            Vec2 tail = c + Vec2{std::cos(a), std::sin(a)} * (d - 14);
            r.fill(r.around((dc + tail) * 0.5f, 14), [&](Vec2 p) { return sdf::taper(p, tail, dc, 1.0f, rad * 0.8f); },
                   withAlpha(kWhite, 0.85f));
        }
    }
    return r;
}

Raster directionalSplash() {
    Raster r(192, 96);
    Vec2 a{30, 48}, b{176, 48};
    r.fill(r.all(), [&](Vec2 p) {
        // The offset depends on x alone, so each column moves up or down as a whole: the body
        // bends without changing its thickness.
        float wob = (noise(p.x * 0.08f, 3.0f) - 0.5f) * 8.0f;
        return sdf::taper(p + Vec2{0, wob}, a, b, 20, 3);
    }, [&](Vec2 p) { return Color{1, 1, 1, 0.9f - 0.3f * smoothstep(40, 180, p.x)}; });
    for (int i = 0; i < 14; ++i) {
        float t = hash(i, 5);
        // t drives both place and spread: at t = 0 a drop lies at x = 60 within 15 units of the
        // middle line, at t = 1 at x = 186 within 35. The radius term below shrinks with t, so far
        // drops are smaller.
        float x = 60 + t * 126, y = 48 + (hash(i, 9) - 0.5f) * (30 + 40 * t);
        float rad = 1.5f + hash(i, 13) * 4.5f * (1.0f - t * 0.5f);
        Vec2 dc{x, y};
        r.fill(r.around(dc, 10), [&](Vec2 p) { return sdf::taper(p, dc - Vec2{rad * 2.0f, 0}, dc, rad * 0.4f, rad); },
               withAlpha(kWhite, 0.9f));
    }
    return r;
}

// A higher power draws the light into the middle: halfway out, alpha is about 0.44 for power 1.2,
// 0.35 for 1.5 and 0.22 for 2.2. It reaches zero at the canvas edge, so no square outline shows.
Raster softDisc(int size, float power) {
    Raster r(size, size);
    float c = size * 0.5f;
    r.paint(r.all(), [&](Vec2 p) {
        float d = (p - Vec2{c, c}).length() / c;
        return Color{1, 1, 1, std::pow(clamp01(1 - d), power)};
    });
    return r;
}

Raster drop() {
    Raster r(32, 32);
    r.fill(r.all(), [](Vec2 p) { return sdf::taper(p, {16, 27}, {16, 11}, 2.0f, 8.0f); }, kWhite);
    return r;
}

Raster spark() {
    Raster r(32, 32);
    Vec2 c{16, 16};
    r.paint(r.all(), [&](Vec2 p) {
        Vec2 q = p - c;
        float ax = std::fabs(q.x), ay = std::fabs(q.y);
        // Each arm is thin across (the exponential) and fades linearly to nothing 16 units out, at
        // the canvas edge. Taking the larger arm instead of the sum keeps the crossing from
        // doubling in brightness.
        float cross = std::max(std::exp(-ay * 0.9f) * clamp01(1 - ax / 16), std::exp(-ax * 0.9f) * clamp01(1 - ay / 16));
        float core = std::exp(-q.sqrLength() / 18.0f);
        return Color{1, 1, 1, clamp01(cross + core)};
    });
    return r;
}

Raster flake() {
    Raster r(32, 32);
    Vec2 c{16, 16};
    r.fill(r.all(), [&](Vec2 p) {
        // Starts far outside any shape, so the first min always replaces it. Arms reach 13 units
        // plus a 1.3 radius, inside the 16 available.
        float d = 1e9f;
        for (int i = 0; i < 6; ++i) {
            Vec2 dir = rotate({0, 1}, float(i) * 60.0f);
            d = std::min(d, sdf::capsule(p, c, c + dir * 13, 1.3f));
            Vec2 m = c + dir * 8;
            d = std::min(d, sdf::capsule(p, m, m + rotate(dir, 45) * 4.5f, 1.0f));
            d = std::min(d, sdf::capsule(p, m, m + rotate(dir, -45) * 4.5f, 1.0f));
        }
        return d;
    }, kWhite);
    return r;
}

Raster flame() {
    Raster r(32, 48);
    r.paint(r.all(), [](Vec2 p) {
        float d = sdf::taper(p, {16, 12}, {16, 42}, 10, 1);
        // Alpha grows with depth inside the shape: zero at the outline, 0.25 at 4 units deep, full
        // at 8. The narrow tip never gets that deep and so stays faint.
        float a = clamp01(-d / 8.0f);
        return Color{1, 1, 1, a * a};
    });
    return r;
}

Raster smoke() {
    Raster r(64, 64);
    r.paint(r.all(), [](Vec2 p) {
        float d = (p - Vec2{32, 32}).length() / 30.0f;
        float n = fbm(p.x * 0.09f, p.y * 0.09f, 3);
        // The factor 1.6 with the clamp keeps a solid middle out to d = 0.375, about 11 units;
        // beyond it the disc fades to zero at 30, short of the canvas edge at 32.
        return Color{1, 1, 1, clamp01((1 - d) * 1.6f) * (0.35f + 0.65f * n)};
    });
    return r;
}

Raster coin(int size) {
    Raster r(size, size);
    // Measurements below are for a 64 pixel coin and scale with s; coin(48) has s = 0.75, so its
    // 30 unit rim becomes 22.5.
    float s = size / 64.0f;
    Vec2 c{size * 0.5f, size * 0.5f};
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, 30 * s); }, rgb(0x8A5A00));
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, 28 * s); }, [&](Vec2 p) {
        Vec2 q = (p - c) / (28 * s);
        return mix(rgb(0xFFE45A), rgb(0xF0A010), smoothstep(-0.8f, 0.8f, q.x * 0.5f - q.y));
    });
    r.fill(r.all(), [&](Vec2 p) { return sdf::ring(sdf::circle(p, c, 21 * s), 2.5f * s); }, withAlpha(rgb(0xB87800), 0.8f));
    r.fill(r.all(), [&](Vec2 p) { return sdf::star(p, c, 13 * s, 6 * s, 5); }, rgb(0xFFF3A0));
    r.fill(r.all(), [&](Vec2 p) { return sdf::ellipse(p, c + Vec2{-12, 14} * s, 8 * s, 4 * s); },
           withAlpha(kWhite, 0.45f), 2.0f);
    return r;
}

Raster bomb() {
    Raster r(128, 128);
    Vec2 c{60, 56};
    // Fuse: a cord from the cap, curling up to the right.
    Vec2 f0{86, 86}, f1{98, 100}, f2{104, 116};
    // The two capsules share f1, so the bend has no gap. The cord is drawn before the ball and the
    // cap because its lower end, f0, lies inside the ball and must be covered.
    auto cord = [&](Vec2 p) { return std::min(sdf::capsule(p, f0, f1, 3.2f), sdf::capsule(p, f1, f2, 3.0f)); };
    r.fill(r.all(), [&](Vec2 p) { return cord(p) - 1.8f; }, rgb(0x2A1A0A));
    r.fill(r.all(), cord, [&](Vec2 p) {
        float twist = std::sin((p.x + p.y) * 0.9f);
        return mix(rgb(0xC8A060), rgb(0x8A6030), twist * 0.5f + 0.5f);
    });
    // The ball.
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, 47.5f); }, rgb(0x05060C));
    r.fill(r.all(), [&](Vec2 p) { return sdf::circle(p, c, 45); }, [&](Vec2 p) {
        Vec2 q = (p - c) / 45.0f;
        // Height of a unit sphere above the point, used as the normal's z: 27 units right of the
        // centre gives x = 0.6 and z = 0.8. The max matters at the rim, where blended edge pixels
        // can lie just outside the circle and the root would otherwise be of a negative number.
        float z = std::sqrt(std::max(0.0f, 1 - q.sqrLength()));
        return lit(rgb(0x2A2E44), {q.x, q.y, z}, 1.0f);
    });
    // A red warning band around the middle.
    r.fill(r.all(), [&](Vec2 p) {
        Vec2 q = p - c;
        // The square term bends the band like a stripe round a ball: its middle line is 4 units
        // below the centre at q.x = 0 and would be about 12 below at q.x = 45. The max that
        // follows cuts it to the ball.
        float band = std::fabs(q.y + 0.18f * q.x * q.x / 45.0f + 4) - 6.0f;
        return std::max(band, sdf::circle(p, c, 45));
    }, [&](Vec2 p) {
        Vec2 q = (p - c) / 45.0f;
        float z = std::sqrt(std::max(0.0f, 1 - q.sqrLength()));
        return lit(rgb(0xD0202A), {q.x, q.y, z}, 0.6f);
    });
    // Metal cap turned toward the fuse.
    Vec2 cap = c + rotate({0, 44}, -40);
    auto capShape = [&](Vec2 p) {
        // Turns the point back by the cap's own 40 degrees, so the tilted cap can be measured as
        // an upright rectangle; the angle must stay the opposite of the one that places cap.
        Vec2 q = rotate(p - cap, 40);
        return sdf::roundRect(q, {0, 0}, 13, 8, 3);
    };
    r.fill(r.around(cap, 22), [&](Vec2 p) { return capShape(p) - 2.0f; }, rgb(0x101018));
    r.fill(r.around(cap, 22), capShape, [&](Vec2 p) {
        Vec2 q = rotate(p - cap, 40);
        return mix(rgb(0xC8CCD8), rgb(0x606478), smoothstep(-12, 12, q.x));
    });
    // Big soft highlight.
    Vec2 hc = c + Vec2{-18, 20};
    r.fill(r.around(hc, 20), [&](Vec2 p) { return sdf::ellipse(rotate(p - hc, 35), {0, 0}, 14, 8); },
           withAlpha(kWhite, 0.5f), 4.0f);
    return r;
}

Raster fuseSpark() {
    Raster r(64, 64);
    Vec2 c{32, 32};
    r.paint(r.all(), [&](Vec2 p) {
        Vec2 q = p - c;
        float a = std::atan2(q.y, q.x);
        float d = q.length();
        // The absolute value makes both signs of the cosine count, giving 8 rays from a factor of
        // 4; the eighth power narrows them.
        float rays = std::pow(std::fabs(std::cos(a * 4.0f)), 8.0f) * clamp01(1 - d / 30);
        float core = std::exp(-d * d / 40.0f);
        float glow = std::exp(-d * d / 300.0f) * 0.6f;
        float v = clamp01(core + rays * 0.8f + glow);
        Color col = mix(rgb(0xFF6A10), rgb(0xFFF6C0), core + rays * 0.5f);
        return withAlpha(col, v);
    });
    return r;
}

Raster coinBag() {
    Raster r(128, 128);
    Vec2 c{64, 50};
    auto sack = [&](Vec2 p) {
        float b = sdf::ellipse(p, c, 44, 38);
        float neck = sdf::roundRect(p, {64, 88}, 14, 10, 6);
        float top = sdf::ellipse(p, {64, 106}, 22, 11);
        return sdf::smoothUnite(sdf::smoothUnite(b, neck, 12), top, 6);
    };
    r.fill(r.all(), [&](Vec2 p) { return sack(p) - 2.8f; }, rgb(0x3A2210));
    r.fill(r.all(), sack, [&](Vec2 p) {
        Vec2 q = (p - c) / 44.0f;
        // The neck and the gathered top lie more than 44 units from c, so the squared length is
        // capped at 1 before the root. The floor of 0.4 on z below keeps those parts facing partly
        // forward for the lighting.
        float z = std::sqrt(std::max(0.0f, 1 - std::min(q.sqrLength(), 1.0f)));
        float weave = 0.93f + 0.07f * noise(p.x * 0.7f, p.y * 0.7f);
        return lit(shadeBy(rgb(0xC08A4A), weave), {q.x * 0.8f, q.y * 0.8f, std::max(z, 0.4f)}, 0.15f);
    });
    // Folds at the top and the cord.
    for (float x : {52.0f, 64.0f, 76.0f})
        r.fill(r.around({x, 106}, 12), [&](Vec2 p) { return sdf::capsule(p, {x, 100}, {x + (x - 64) * 0.3f, 113}, 1.2f); },
               withAlpha(rgb(0x6A4220), 0.7f));
    r.fill(r.all(), [&](Vec2 p) { return sdf::roundRect(p, {64, 92}, 18, 3.5f, 3); }, rgb(0xD03A2A));
    // The coin emblem.
    Raster emblem = coin(48);
    // The 48 pixel emblem placed at (40, 26) has its centre at (64, 50), which is c; a change to
    // its size needs a new offset.
    r.draw(emblem, 40, 26);
    return r;
}

Raster burst() {
    Raster r(128, 128);
    Vec2 c{64, 64};
    r.paint(r.all(), [&](Vec2 p) {
        Vec2 q = p - c;
        float a = std::atan2(q.y, q.x), d = q.length() / 62.0f;
        // Without an absolute value only the positive peaks count, so a factor of 12 gives 12
        // rays.
        float rays = smoothstep(0.2f, 0.8f, std::cos(a * 12.0f)) * clamp01(1 - d);
        float core = clamp01(1 - d * 1.6f);
        return Color{1, 1, 1, clamp01(rays * 0.8f + core * core)};
    });
    return r;
}

Raster ring(int size, float width, bool dashed) {
    Raster r(size, size);
    float c = size * 0.5f;
    r.fill(r.all(), [&](Vec2 p) {
        Vec2 q = p - Vec2{c, c};
        float d = sdf::ring(q.length() - (c - width - 4), width);
        if (dashed) {
            float a = std::atan2(q.y, q.x);
            // Adding 40.5 keeps the value between 28.5 and 52.5, so fmod never sees a negative
            // number, and both ends of the angle range fall in the middle of a dash, which hides
            // the seam.
            float seg = std::fabs(std::fmod(a * 12.0f / kPi + 40.5f, 1.0f) - 0.5f);  // 24 dashes
            // Keeps 0.32 either side of each dash's middle, 64% of the period. The factor turns
            // that fraction into arc length (one period is pi / 12 radians, about 24 units for
            // size 192), so dash ends are as sharp as the ring's sides.
            d = std::max(d, (seg - 0.32f) * (c - 4) * kPi / 12.0f);
        }
        return d;
    }, kWhite);
    if (dashed)
        r.fill(r.all(), [&](Vec2 p) { return sdf::ring((p - Vec2{c, c}).length() - (c - width * 3 - 8), 2.5f); },
               withAlpha(kWhite, 0.6f));
    return r;
}

Raster vignette() {
    // White, clear in the middle and thickening toward the edges and corners of a 16:9 field.
    Raster r(160, 90);
    r.paint(r.all(), [](Vec2 p) {
        float x = p.x / 80.0f - 1.0f, y = p.y / 45.0f - 1.0f;
        // Weighting x less makes the sides lighter than the top and bottom: the middle of a side
        // edge gets alpha near 0.64, the middle of the top edge near 0.82, and the corners are
        // full.
        float d = std::sqrt(x * x * 0.8f + y * y);
        float a = clamp01((d - 0.45f) / 0.75f);
        return Color{1, 1, 1, a * a * (3 - 2 * a)};
    });
    return r;
}

Raster trailProfile() {
    // Across the trail (v, bottom to top): a bright core fading to soft edges.
    Raster r(4, 64);
    r.paint(r.all(), [](Vec2 p) {
        float v = std::fabs(p.y / 32.0f - 1.0f);
        float a = std::pow(clamp01(1 - v), 1.6f);
        return Color{1, 1, 1, a};
    });
    return r;
}

}  // namespace

void drawEffects(ArtBook& book) {
    auto& s = book.sprites;
    for (int i = 0; i < 3; ++i) s.push_back(sprite("stain_" + std::to_string(i), stain(i + 1)));
    s.push_back(sprite("splash_dir", directionalSplash()));
    s.push_back(sprite("particle_soft", softDisc(32, 1.5f)));
    s.push_back(sprite("particle_drop", drop()));
    s.push_back(sprite("particle_spark", spark()));
    s.push_back(sprite("particle_flake", flake()));
    s.push_back(sprite("particle_flame", flame()));
    s.push_back(sprite("particle_smoke", smoke()));
    s.push_back(sprite("particle_coin", coin(48)));
    s.push_back(sprite("glow", softDisc(64, 2.2f)));
    s.push_back(sprite("flash", softDisc(128, 1.2f)));
    s.push_back(sprite("burst", burst()));
    s.push_back(sprite("shockwave", ring(128, 6, false)));
    s.push_back(sprite("mode_ring", ring(192, 7, true)));
    s.push_back(sprite("trail", trailProfile()));
    s.push_back(sprite("vignette", vignette()));
    ArtSprite ball = sprite("bomb", bomb());
    // These fractions repeat the centre (60, 56) and the 128 canvas of bomb(), so they must change
    // together. The tip offset is (104 - 60, 116 - 56) at the default 100 pixels per unit.
    ball.pivot = {60.0f / 128.0f, 56.0f / 128.0f};  // the ball's centre; the fuse tip is at (+0.44, +0.60)
    s.push_back(std::move(ball));
    s.push_back(sprite("bomb_spark", fuseSpark()));
    s.push_back(sprite("coin", coin(64)));
    s.push_back(sprite("coin_bag", coinBag()));
}

}  // namespace zest::art::detail
