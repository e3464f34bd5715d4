/*
 * Tests NameMap, the case-insensitive map from string keys to string values. The tests cover its
 * hash, lookup without regard to case, and the flag that decides whether a second put replaces the
 * value. They also cover how the slot table grows and the length at which lookup keys are cut.
 * name_map_find returns the stored value, or null when the key is absent.
 */
#include "base/name_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameMap, HashIsFnv1a) {
    // Published FNV-1a (32-bit) test vectors.
    EXPECT_EQ(name_map_hash(""), 0x811C9DC5u);
    EXPECT_EQ(name_map_hash("a"), 0xE40C292Cu);
    EXPECT_EQ(name_map_hash("foobar"), 0xBF9CF968u);
}

TEST(NameMap, FindsKeysWithoutRegardToCase) {
    NameMap map;
    EXPECT_EQ(name_map_find(map, "x"), nullptr);
    name_map_put(map, "KESP/Files.MAP", "/cd/KESP/FILES.MAP", false);
    for (const char* key : {"kesp/files.map", "KESP/FILES.MAP", "Kesp/fILES.map"}) {
        SCOPED_TRACE(key);
        ASSERT_NE(name_map_find(map, key), nullptr);
        EXPECT_STREQ(name_map_find(map, key), "/cd/KESP/FILES.MAP");
    }
    EXPECT_EQ(name_map_find(map, "kesp/files.ma"), nullptr);
    EXPECT_EQ(map.slots[0].key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

TEST(NameMap, ReplaceFlagDecidesWhichValueStays) {
    NameMap map;
    name_map_put(map, "k", "first", false);
    // With replace false, a second put of the same key in any case keeps the first value; with
    // true it overwrites, and the count stays 1 either way.
    name_map_put(map, "K", "second", false);
    EXPECT_STREQ(name_map_find(map, "k"), "first");
    name_map_put(map, "K", "third", true);
    EXPECT_STREQ(name_map_find(map, "k"), "third");
    EXPECT_EQ(map.count, 1u);
}

// An empty map has no slots. Then 128 entries fit in 256 slots and the 129th doubles the table to
// 512, so the table is never more than half full. At 1000 entries the table is 2048 slots, because
// 1000 is more than half of 1024.
TEST(NameMap, GrowsAt129EntriesAndKeepsEveryKey) {
    NameMap map;
    EXPECT_EQ(map.capacity(), 0u);
    for (int i = 0; i < 128; ++i)
        name_map_put(map, "key" + std::to_string(i), std::to_string(i), false);
    EXPECT_EQ(map.capacity(), 256u);
    name_map_put(map, "key128", "128", false);
    EXPECT_EQ(map.capacity(), 512u);
    for (int i = 129; i < 1000; ++i)
        name_map_put(map, "key" + std::to_string(i), std::to_string(i), false);
    EXPECT_EQ(map.capacity(), 2048u);
    EXPECT_EQ(map.count, 1000u);
    for (int i = 0; i < 1000; ++i) {
        const char* v = name_map_find(map, "KEY" + std::to_string(i));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v, std::to_string(i));
    }
}

// A lookup compares only the first 1023 characters of its key, so k1023 with extra text appended
// still finds the short entry.
TEST(NameMap, LookupsCountOnly1023CharactersOfTheKey) {
    NameMap map;
    std::string k1023(1023, 'q');
    std::string k1500(1500, 'z');
    name_map_put(map, k1023, "short", false);
    name_map_put(map, k1500, "long", false);  // stored whole, so no lookup can reach it
    EXPECT_STREQ(name_map_find(map, k1023 + "extra"), "short");
    EXPECT_EQ(name_map_find(map, k1500), nullptr);
}

}  // namespace
