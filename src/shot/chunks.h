// The chunk walk shared by both shot-file variants: 4-byte tag, 32-bit big-endian size, data,
// and the next chunk right after the data (no pad byte).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/bytes.h"

// A four-character tag as the big-endian number its bytes form.
constexpr uint32_t chunk_tag(const char (&tag)[5]) {
    return (uint32_t{static_cast<uint8_t>(tag[0])} << 24) |
           (uint32_t{static_cast<uint8_t>(tag[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(tag[2])} << 8) | uint32_t{static_cast<uint8_t>(tag[3])};
}

struct ShotChunk {
    uint32_t tag = 0;
    ByteCursor data;  // the chunk's data, cut at the end of the file
};

// Reads the chunk at `pos` of `file` and moves `pos` past it. A size running past the end of
// `file` is cut there, which ends the walk after this chunk. False when fewer than 8 bytes
// remain at `pos` or the tag is "EOF ".
bool next_shot_chunk(const ByteCursor& file, size_t& pos, ShotChunk& chunk);
