/*
 * Checks that a newly created object is active in the hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/World.hpp"

TEST(World, CreatesObjects) {
    zest::World w;
    auto& o = w.create("a");
    EXPECT_TRUE(o.activeInHierarchy());
}
