#pragma once
// Which ids a world's new objects take, in both of its ranges (the ordinary one and the set-aside
// one): every slot's generation, and the free slots in the order they are taken (the last first).
// Slots neither free nor in use are never taken again. Read between scenes, when only the objects
// kept across scene loads live: `kept` holds their ids (index, generation), in tree order.
#include <cstdint>
#include <vector>

namespace zest {

struct IdState {
    std::vector<uint32_t> generations, free;
    std::vector<uint32_t> asideGenerations, asideFree;
    std::vector<uint32_t> kept;  ///< index, generation, index, generation, …
    bool operator==(const IdState&) const = default;
};

}  // namespace zest
