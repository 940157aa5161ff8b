#pragma once
// The simulator's `state` snapshot, also served by the web build's test hook (window.zest.state()).
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.hpp"

namespace zest {
class World;
class KeyValueStore;
}  // namespace zest

namespace zest::sim {

/// Calls fn on every active object of the tree, parents before children.
template <class Fn>
void forEachActive(const std::vector<GameObject*>& list, Fn&& fn) {
    for (GameObject* o : list) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        fn(*o);
        forEachActive(o->children(), fn);
    }
}

/// Adds the state fields (time, controllers, objects, ui, user, store...) to `out`.
void writeState(World& world, KeyValueStore& store, std::string_view adShowing, nlohmann::ordered_json& out);
/// The same fields as one line of JSON text.
std::string stateJson(World& world, KeyValueStore& store, std::string_view adShowing = {});

}  // namespace zest::sim
