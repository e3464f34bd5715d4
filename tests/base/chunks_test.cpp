/*
 * Walks hand-built byte buffers with walk_chunks in each ChunkStyle. For every chunk it compares
 * the tag, the payload offset, the size the header declares and the length actually available. The
 * cases cover IFF padding, sizes that run past the end, short tails, little-endian RIFF sizes,
 * shot files ending at an "EOF " tag, and voc blocks ending at type 0.
 */
#include "base/chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/bytes.h"

namespace {

// data is the payload's offset in the file, declared is the header's size field, and length is how
// many payload bytes the walk reports.
struct Seen {
    std::string tag;
    uint64_t data, declared, length;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> walk(const Bytes& file, ChunkStyle style, size_t start) {
    ByteCursor cursor(file.data(), file.size());
    std::vector<Seen> seen;
    Chunk c;
    for (auto w = walk_chunks(cursor, style, start, cursor.size); w.next(c);) {
        // Voc chunks carry a one-byte type, so the tag is shown as a decimal number; the other
        // styles use the four-character text.
        std::string tag = style == ChunkStyle::voc ? std::to_string(c.tag) : tag_text(c.tag).text;
        seen.push_back({tag, c.data, c.declared, c.length});
    }
    return seen;
}

TEST(ChunkWalker, EveryStyle) {
    struct Case {
        const char* name;
        ChunkStyle style;
        Bytes file;
        std::vector<Seen> seen;
    };
    // Example of the offsets in the first IFF case: the header takes 8 bytes, so the payload
    // starts at 8. The 3 payload bytes plus the pad byte 0xEE end at 12, and the next header puts
    // "EFGH" data at 20. The voc case puts a one-byte type and a 24-bit size before each payload,
    // so its offsets are 4 and 9. The second voc block declares 65536 bytes but reports the single
    // byte left.
    const Case cases[] = {
        {"IFF pads odd chunks",
         ChunkStyle::iff,
         ByteWriter().text("ABCD").be32(3).fill(3).u8(0xEE).text("EFGH").be32(0).out,
         {{"ABCD", 8, 3, 3}, {"EFGH", 20, 0, 0}}},
        {"IFF size past the end is cut and ends the walk",
         ChunkStyle::iff,
         ByteWriter().text("ABCD").be32(100).fill(5).out,
         {{"ABCD", 8, 100, 5}}},
        {"IFF stops when fewer than 8 bytes remain",
         ChunkStyle::iff,
         ByteWriter().text("ABCD").be32(0).text("EFG").out,
         {{"ABCD", 8, 0, 0}}},
        {"RIFF sizes are little-endian and padded",
         ChunkStyle::riff,
         ByteWriter().text("fmt ").le32(1).u8(7).u8(0).text("data").le32(2).fill(2).out,
         {{"fmt ", 8, 1, 1}, {"data", 18, 2, 2}}},
        {"shot chunks have no pad byte and end at EOF",
         ChunkStyle::shot,
         ByteWriter()
             .text("GRPH")
             .be32(1)
             .u8(1)
             .text("INPT")
             .be32(0)
             .text("EOF ")
             .be32(0)
             .text("EVNT")
             .be32(0)
             .out,
         {{"GRPH", 8, 1, 1}, {"INPT", 17, 0, 0}}},
        {"voc blocks: type byte and 24-bit size, no padding",
         ChunkStyle::voc,
         ByteWriter().u8(1).le24(1).u8(0xAA).u8(9).le24(65536).u8(0).out,
         {{"1", 4, 1, 1}, {"9", 9, 65536, 1}}},
        {"voc type 0 ends the walk",
         ChunkStyle::voc,
         ByteWriter().u8(2).le24(0).u8(0).le24(5).u8(2).le24(0).out,
         {{"2", 4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walk(c.file, c.style, 0), c.seen);
    }
}

TEST(ChunkWalker, TagsShowOnlyPrintableCharacters) {
    EXPECT_STREQ(tag_text(chunk_tag("FORM")).text, "FORM");
    // Bytes that are not printable characters show as '?', so only the leading 'A' survives.
    EXPECT_STREQ(tag_text(0x41000A7Fu).text, "A???");
}

}  // namespace
