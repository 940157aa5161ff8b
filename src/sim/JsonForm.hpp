#pragma once
// The simulator's JSON forms of numbers, points and object ids (for the .cpp files of src/sim only:
// it includes the JSON library).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.hpp"

namespace zest::sim {

using Json = nlohmann::ordered_json;

/// Values that came from a float print as the float reads ("0.3", not "0.30000001192092896").
inline double clean(double v) {
    if (!std::isfinite(v)) return v;
    if (double(float(v)) != v) return v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    return std::strtod(buf, nullptr);
}

/// Times to the microsecond.
inline double micro(double seconds) { return std::round(seconds * 1e6) / 1e6; }

/// A number for the protocol, built from an ObjectId; stable while the object lives.
inline uint64_t protocolId(ObjectId id) { return (uint64_t(id.generation) << 32) | id.index; }
inline ObjectId objectIdOf(uint64_t n) { return ObjectId{uint32_t(n & 0xffffffffu), uint32_t(n >> 32)}; }

inline Json point(Vec2 v) { return Json::array({clean(v.x), clean(v.y)}); }


}  // namespace zest::sim
