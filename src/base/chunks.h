// The one chunk walker for every chunked format the player reads: IFF (pictures, 8SVX),
// RIFF (WAVE), shot files and Creative Voice blocks. A chunk is a header (a tag or type
// byte and a size), its data, then the next header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"

enum class ChunkStyle : uint8_t {
    iff,   // 4-byte tag, 32-bit big-endian size; data padded to an even length
    riff,  // 4-byte tag, 32-bit little-endian size; data padded to an even length
    shot,  // 4-byte tag, 32-bit big-endian size, no padding; a chunk tagged "EOF " ends it
    voc,   // 1-byte type (0 ends the walk), 24-bit little-endian size, no padding
};

// A four-character tag as the big-endian number its bytes form.
constexpr uint32_t chunk_tag(const char (&tag)[5]) {
    return (uint32_t{static_cast<uint8_t>(tag[0])} << 24) |
           (uint32_t{static_cast<uint8_t>(tag[1])} << 16) |
           (uint32_t{static_cast<uint8_t>(tag[2])} << 8) | uint32_t{static_cast<uint8_t>(tag[3])};
}

// A tag as printable text: bytes outside printable ASCII show as '?'.
struct TagText {
    char text[5];
};
constexpr TagText tag_text(uint32_t tag) {
    TagText t{};
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
        t.text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    return t;
}

struct Chunk {
    uint32_t tag = 0;       // the tag as chunk_tag gives it; for voc the type byte
    uint64_t start = 0;     // position of the header
    uint64_t data = 0;      // position of the data
    uint64_t declared = 0;  // the size the header gives
    uint64_t length = 0;    // the size, cut where the walk ends
};

// Walks the chunks of `source` from `start` up to `end`. A source is anything with
// `bool read_at(uint64_t pos, void* out, size_t n) const` that is false when fewer than n
// bytes exist at pos: a ByteCursor, or an open file. A size running past `end` is cut there,
// which ends the walk after that chunk.
template <class Source>
class ChunkWalker {
  public:
    ChunkWalker(const Source& source, ChunkStyle style, uint64_t start, uint64_t end)
        : source_(source), style_(style), pos_(start), end_(end) {}

    // The next chunk; false when the walk has ended.
    bool next(Chunk& chunk) {
        const uint64_t header = style_ == ChunkStyle::voc ? 4 : 8;
        if (pos_ > end_ || end_ - pos_ < header) return false;
        uint8_t h[8];
        if (!source_.read_at(pos_, h, header)) return false;
        chunk.start = pos_;
        chunk.data = pos_ + header;
        switch (style_) {
            case ChunkStyle::voc:
                if (h[0] == 0) return false;
                chunk.tag = h[0];
                chunk.declared = h[1] | (h[2] << 8) | (uint64_t{h[3]} << 16);
                break;
            case ChunkStyle::riff:
                chunk.tag = be32(h);
                chunk.declared = h[4] | (h[5] << 8) | (h[6] << 16) | (uint64_t{h[7]} << 24);
                break;
            case ChunkStyle::iff:
            case ChunkStyle::shot:
                chunk.tag = be32(h);
                if (style_ == ChunkStyle::shot && chunk.tag == chunk_tag("EOF ")) return false;
                chunk.declared = be32(h + 4);
                break;
        }
        const uint64_t room = end_ - chunk.data;
        chunk.length = chunk.declared < room ? chunk.declared : room;
        const bool padded = style_ == ChunkStyle::iff || style_ == ChunkStyle::riff;
        pos_ = chunk.data + chunk.length + (padded ? (chunk.length & 1) : 0);
        return true;
    }

  private:
    static uint32_t be32(const uint8_t* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }

    const Source& source_;
    ChunkStyle style_;
    uint64_t pos_;
    uint64_t end_;
};

// The walk over a whole in-memory file, or over the part of it from `start` to `end`.
inline ChunkWalker<ByteCursor> walk_chunks(const ByteCursor& file, ChunkStyle style, size_t start,
                                           size_t end) {
    return ChunkWalker<ByteCursor>(file, style, start, end);
}

// The data of a chunk of an in-memory file.
inline ByteCursor chunk_data(const ByteCursor& file, const Chunk& chunk) {
    return file.window(static_cast<size_t>(chunk.data), static_cast<size_t>(chunk.length));
}
