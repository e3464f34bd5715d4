/*
 * Implements NameMap as open addressing over a power-of-two slot vector: keys are lower-cased
 * through a table built once, hashed with name_map_hash and found by linear probing from hash &
 * mask. name_map_put grows before inserting so that at least half the slots stay empty.
 */
#include "base/name_map.h"

#include <cctype>
#include <cstring>

#include "base/runtime.h"

namespace {

// The C runtime's tolower for every byte, looked up once.
const unsigned char* lower_table() {
    // Built on the first call, so bytes map as tolower did under the locale in effect at that
    // moment.
    static const auto table = [] {
        struct Table {
            unsigned char to[256];
        } t;
        for (int c = 0; c < 256; ++c)
            t.to[c] = static_cast<unsigned char>(std::tolower(c));
        return t;
    }();
    return table.to;
}

// Index of the slot holding `lowered`, or of the empty slot where the probe ends.
size_t probe(const std::vector<NameMapSlot>& slots, std::string_view lowered, uint32_t hash) {
    size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    // Ends only because put keeps empty slots; the stored hash is compared first so most string
    // comparisons are skipped.
    while (slots[i].used && (slots[i].hash != hash || slots[i].key != lowered))
        i = (i + 1) & mask;
    return i;
}

void grow(NameMap& map) {
    std::vector<NameMapSlot> grown(map.slots.empty() ? 256 : map.slots.size() * 2);
    size_t mask = grown.size() - 1;
    for (NameMapSlot& old : map.slots) {
        if (!old.used) continue;
        // Keys are already unique, so reinsertion needs no key comparison, only the next free slot
        // from the stored hash.
        size_t i = old.hash & mask;
        while (grown[i].used)
            i = (i + 1) & mask;
        grown[i] = std::move(old);
    }
    map.slots = std::move(grown);
}

}  // namespace

uint32_t name_map_hash(std::string_view key) {
    uint32_t h = 2166136261u;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

const char* name_map_find(const NameMap& map, std::string_view key) {
    if (map.slots.empty()) return nullptr;
    const unsigned char* to_lower = lower_table();
    char lowered[1024];
    size_t n = key.size() < 1023 ? key.size() : 1023;
    for (size_t i = 0; i < n; ++i)
        lowered[i] = static_cast<char>(to_lower[static_cast<unsigned char>(key[i])]);
    std::string_view k(lowered, n);
    const NameMapSlot& slot = map.slots[probe(map.slots, k, name_map_hash(k))];
    // The pointer is into the slot's string; a later name_map_put may grow the table or replace
    // the value and so move it.
    return slot.used ? slot.value.c_str() : nullptr;
}

void name_map_put(NameMap& map, std::string_view key, std::string_view value, bool replace) {
    // Checked before the key is looked for: with 256 slots, the put that would add a 129th key
    // first grows the table to 512.
    if (2 * map.count + 2 > map.slots.size()) grow(map);
    const unsigned char* to_lower = lower_table();
    std::string lowered(key);
    for (char& c : lowered)
        c = static_cast<char>(to_lower[static_cast<unsigned char>(c)]);
    uint32_t hash = name_map_hash(lowered);
    NameMapSlot& slot = map.slots[probe(map.slots, lowered, hash)];
    if (!slot.used) {
        slot.used = true;
        slot.hash = hash;
        slot.key = std::move(lowered);
        slot.value = value;
        ++map.count;
    } else if (replace) {
        slot.value = value;
    }
}
