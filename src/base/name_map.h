// NameMap: a string-to-string hash map with lower-cased keys (FNV-1a, linear probing, at most
// half full). Entries are never removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NameMapSlot {
    bool used = false;
    uint32_t hash = 0;  // name_map_hash of the key
    std::string key;    // lower-cased
    std::string value;
};

struct NameMap {
    std::vector<NameMapSlot> slots;  // capacity: 0, then 256, doubled at each growth
    uint64_t count = 0;

    uint64_t capacity() const { return slots.size(); }
};

// FNV-1a over the bytes of `key`.
uint32_t name_map_hash(std::string_view key);

// The value stored for `key` (compared without regard to case; at most 1023 characters of it
// count), or nullptr. The text stays owned by the map.
const char* name_map_find(const NameMap& map, std::string_view key);

// Stores a copy of `key` (lower-cased) and `value`. An existing key keeps its value unless
// `replace` is set.
void name_map_put(NameMap& map, std::string_view key, std::string_view value, bool replace);
