#pragma once
// Which ids a world's new objects take, in both of its ranges (the ordinary one and the set-aside
// one): every slot's generation, and the free slots in the order they are taken (the last first).
// Slots neither free nor in use are never taken again.
#include <cstdint>
#include <vector>

namespace zest {

struct IdState {
    std::vector<uint32_t> generations, free;
    std::vector<uint32_t> asideGenerations, asideFree;
    bool operator==(const IdState&) const = default;
};

}  // namespace zest
