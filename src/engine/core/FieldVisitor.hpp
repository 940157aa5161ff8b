#pragma once
// Field descriptions: a controller lists its public fields by name so tools (the simulator's state
// snapshot) can show them without knowing the class.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class GameObject;

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool v) = 0;
    virtual void field(const char* name, int64_t v) = 0;
    virtual void field(const char* name, double v) = 0;
    virtual void field(const char* name, std::string_view v) = 0;
    virtual void field(const char* name, Vec2 v) = 0;
    virtual void field(const char* name, const std::vector<int>& v) = 0;
    virtual void field(const char* name, const std::vector<std::string>& v) = 0;
    /// An object reference: its name, or null. A reference the scene wires is expected to be set
    /// once the scene is built (the wiring check names it when it is not).
    virtual void field(const char* name, const GameObject* v) = 0;
    /// A handle to an object that comes and goes (the last bomb thrown): shown as a reference, and
    /// null whenever there is none.
    virtual void handle(const char* name, const GameObject* v) { field(name, v); }
    void field(const char* name, int v) { field(name, static_cast<int64_t>(v)); }
    void field(const char* name, float v) { field(name, static_cast<double>(v)); }
    void field(const char* name, const std::string& v) { field(name, std::string_view(v)); }
    void field(const char* name, const char* v) { field(name, std::string_view(v)); }
};

}  // namespace zest
