#pragma once
// Named analytics events: traced for tools and handed to the platform's analytics service when the
// front end has one. Never waited on; fine before sign-in and offline.
#include <string_view>

namespace zest {

class World;

class Analytics {
public:
    static void Log(World& world, std::string_view name);
};

}  // namespace zest
