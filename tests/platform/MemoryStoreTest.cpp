/*
 * Checks that MemoryStore behaves as a key-value store: overwriting, sorted keys, and an empty
 * value kept distinct from a missing one.
 */
#include "platform/headless/MemoryStore.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace zest;
using ::testing::ElementsAre;

TEST(MemoryStore, SetGetRemoveAndKeysInOrder) {
    MemoryStore s;
    EXPECT_EQ(s.get("a"), std::nullopt);
    EXPECT_TRUE(s.set("b", "2"));
    EXPECT_TRUE(s.set("a", "1"));
    EXPECT_TRUE(s.set("a", "one"));
    EXPECT_EQ(s.get("a"), "one");
    EXPECT_TRUE(s.has("b"));
    EXPECT_THAT(s.keys(), ElementsAre("a", "b"));
    EXPECT_TRUE(s.remove("b"));
    // Removing a key that is not there counts as success, so callers need not check first.
    EXPECT_TRUE(s.remove("missing"));
    EXPECT_FALSE(s.has("b"));
    EXPECT_TRUE(s.set("empty", ""));
    EXPECT_EQ(s.get("empty"), "") << "an empty value is a value";
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(s.flushCount(), 1);
}
