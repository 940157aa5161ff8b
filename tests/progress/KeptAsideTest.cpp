// Damaged texts kept aside: one copy per text under the time it was kept, the newest few, the
// oldest removed by name to make room, nothing removed when the new copy is refused.
#include "progress/KeptAside.hpp"

#include <gtest/gtest.h>

#include "platform/headless/MemoryStore.hpp"

using namespace zest;

namespace {

constexpr int64_t k2024Micros = 1704067200LL * 1000000;

class RefusingStore : public MemoryStore {
public:
    bool refuse = false;
    bool set(std::string_view key, std::string_view value) override { return !refuse && MemoryStore::set(key, value); }
    bool flush() override { return !refuse && MemoryStore::flush(); }
};

}  // namespace

TEST(KeptAside, EachTextIsKeptOnceUnderItsTimeAndTheNewestFewStay) {
    MemoryStore store;
    // Two in the same second, then one per day.
    std::vector<std::string> texts = {"a", "b", "c", "d", "e", "f", "g"};
    std::vector<std::string> keys;
    for (size_t i = 0; i < texts.size(); ++i) {
        int64_t when = k2024Micros + (i == 0 ? 0 : int64_t(i - 1) * 86400 * 1000000);
        KeptAside::Result r = KeptAside::keep(store, "saveData", texts[i], when);
        ASSERT_TRUE(r.kept);
        EXPECT_FALSE(r.already);
        keys.push_back(r.key);
        EXPECT_EQ(r.removed, i < 5 ? std::vector<std::string>{} : std::vector<std::string>{keys[i - 5]}) << i;
    }
    EXPECT_EQ(keys[0], "saveData.corrupt.2024-01-01T00:00:00Z");
    EXPECT_EQ(keys[1], "saveData.corrupt.2024-01-01T00:00:00Z.2");
    EXPECT_EQ(keys[2], "saveData.corrupt.2024-01-02T00:00:00Z");
    EXPECT_EQ(KeptAside::copies(store, "saveData"), (std::vector<std::string>(keys.begin() + 2, keys.end())));
    EXPECT_EQ(store.get(keys[6]), "g");

    KeptAside::Result again = KeptAside::keep(store, "saveData", "e", k2024Micros + 400LL * 86400 * 1000000);
    EXPECT_TRUE(again.kept && again.already);
    EXPECT_EQ(again.key, keys[4]);
    EXPECT_EQ(KeptAside::copies(store, "saveData").size(), 5u);
}

TEST(KeptAside, ARefusedCopyRemovesNothing) {
    RefusingStore store;
    for (int i = 0; i < KeptAside::kLimit; ++i)
        ASSERT_TRUE(KeptAside::keep(store, "saveData", "t" + std::to_string(i), k2024Micros).kept);
    store.refuse = true;
    KeptAside::Result r = KeptAside::keep(store, "saveData", "one more", k2024Micros);
    EXPECT_FALSE(r.kept);
    EXPECT_TRUE(r.removed.empty());
    EXPECT_EQ(KeptAside::copies(store, "saveData").size(), size_t(KeptAside::kLimit));
}
