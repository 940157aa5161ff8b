/*
 * Vectors, colours and rectangles are plain values: their operators return new values, apart from
 * the compound assignments, which change a vector in place. Angles come in degrees and are turned
 * into radians just before the trigonometry. Equality compares components exactly, with no
 * tolerance. The lerp functions do not limit t, so a caller that must stay between the two ends
 * passes t through clamp01 first.
 */
#pragma once
// Small value types shared by the whole runtime: 2D vectors, colours, rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zest {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root where lengths are only compared: (3, 4) gives 25 here and 5 from
    // length().
    constexpr float sqrLength() const { return x * x + y * y; }
    Vec2 normalized() const {
        float l = length();
        // A length of 1e-12 or less gives (0, 0) instead of a division by almost nothing, so
        // callers cannot count on a result of length 1.
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

/// Rotates v by `degrees` counter-clockwise.
inline Vec2 rotate(Vec2 v, float degrees) {
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    // For example, (1, 0) turned by 90 degrees gives about (0, 1).
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// Linear colour with straight (not premultiplied) alpha, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Red is the top byte and alpha the lowest: 0xFF000080 gives r = 1, g = b = 0 and a = 128 /
    // 255, about 0.502.
    static constexpr Color fromRGBA8(uint32_t rgba) {  // 0xRRGGBBAA
        return {((rgba >> 24) & 255) / 255.0f, ((rgba >> 16) & 255) / 255.0f, ((rgba >> 8) & 255) / 255.0f,
                (rgba & 255) / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned rectangle: lower-left corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // All four edges count as inside, so a point on the border between two touching rectangles is
    // in both. A negative w or h contains nothing.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

inline constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// A t outside 0..1 extrapolates: from 0 to 10, t = 1.5 gives 15.
inline constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace zest
