/*
 * Steps `pos` through the chunks of a shot file one call at a time, handing back each tag with a
 * window on its data that never runs past the file.
 */
#include "shot/chunks.h"

bool next_shot_chunk(const ByteCursor& file, size_t& pos, ShotChunk& chunk) {
    // Testing `pos > file.size` first keeps `file.size - pos` from wrapping around.
    if (pos > file.size || file.size - pos < 8) return false;
    uint32_t tag = file.be32_at(pos);
    if (tag == chunk_tag("EOF ")) return false;
    uint64_t room = file.size - pos - 8;
    uint64_t declared = file.be32_at(pos + 4);
    size_t size = static_cast<size_t>(declared <= room ? declared : room);
    chunk.tag = tag;
    chunk.data = file.window(pos + 8, size);
    pos += 8 + size;
    return true;
}
