/*
 * Checks the loader that turns an IFF ILBM or ANIM byte stream into a Picture: two plane sets, a
 * 256-entry palette, display flags and a list of delta frames located in the file, plus notes of
 * failure or damage. Files are built either from raw chunks with the helpers below or from whole
 * images with ilbm_file and anim_file, and each result is read back bit by bit through the plane
 * layout. Each set stores plane after plane, each plane being height rows of row_bytes bytes.
 * Playback needs rewind first. After that, picture_apply_frame writes frame n into the set not
 * shown (1 - shown), and picture_flip makes that set the shown one.
 */
#include "picture/picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "author/files.h"
#include "author/ilbm.h"
#include "picture/compose.h"

namespace {

// Loads with neither a reason nor a damage string requested, so callers can only see success or
// null.
PicturePtr load(const Bytes& file) {
    return picture_load_bytes(file.data(), file.size());
}

// Masking and compression default to 0, which gives a picture with no mask rows and plain,
// uncompressed BODY rows.
Bytes bmhd_chunk(int w, int h, int depth, uint8_t masking = 0, uint8_t compression = 0) {
    return iff_chunk("BMHD", ilbm_bmhd(w, h, depth, masking, compression));
}

// A plain-rows ILBM from raw chunks.
Bytes ilbm(std::initializer_list<Bytes> chunks) {
    // Chunks are concatenated in the order given, and that order matters: later chunks of the same
    // type replace earlier ones.
    return iff_form("ILBM", concat(chunks));
}

// The index of pixel (x, y) in plane set `set`, read bit by bit.
int plane_index(const Picture& pic, int set, int x, int y) {
    int v = 0;
    for (int p = 0; p < pic.depth; ++p) {
        // Plane p starts after p whole planes of height rows, then row y, then byte x / 8.
        // Example: in a 16 × 2 picture (row_bytes 2), pixel (9, 1) of plane 1 is at (1*2 + 1)*2 +
        // 1 = 7, bit 0x80 >> 1 = 0x40.
        size_t at = (static_cast<size_t>(p) * pic.height + y) * pic.row_bytes + x / 8;
        // Plane p gives bit p of the index, so plane 0 is the lowest bit.
        if (pic.planes[set][at] & (0x80 >> (x % 8))) v |= 1 << p;
    }
    return v;
}

void expect_set_shows(const Picture& pic, int set, const IndexedImage& image, int depth) {
    // Image pixels may exceed what depth bits can hold (random_image uses 256 colours), so only
    // the low bits are compared. Example: depth 5 gives mask 31, and a pixel of 200 should read 8.
    int mask = (1 << depth) - 1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // ASSERT_EQ returns from this void helper at the first wrong pixel, so one bad set
            // reports one failure and not thousands.
            ASSERT_EQ(plane_index(pic, set, x, y), image.at(x, y) & mask)
                << "set " << set << " at " << x << "," << y;
        }
    }
}

IndexedImage random_image(int w, int h, std::mt19937& rng, int colours = 256) {
    IndexedImage img(w, h);
    for (uint8_t& v : img.pixels)
        v = static_cast<uint8_t>(rng() % colours);
    return img;
}

// Image with large flat areas, so that ByteRun1 and deltas use their run forms.
IndexedImage blocky_image(int w, int h, std::mt19937& rng) {
    IndexedImage img(w, h);
    // Blocks of 24 × 10 pixels share one value, (x/24 + y/10) * 37 wrapped to a byte. Example: x =
    // 50, y = 25 gives (2 + 2) * 37 = 148.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            img.set(x, y, static_cast<uint8_t>((x / 24 + y / 10) * 37));
    }
    // About w*h/50 random pixels (2 %, some may land on the same spot) break the flat areas so
    // literal runs appear too.
    for (int i = 0; i < w * h / 50; ++i) {
        img.set(static_cast<int>(rng() % w), static_cast<int>(rng() % h),
                static_cast<uint8_t>(rng()));
    }
    return img;
}

TEST(PictureLoad, RejectsWhatCannotBeDecoded) {
    // Forty zero bytes are more than any BODY here needs; each case fails on something checked
    // before the BODY is decoded.
    Bytes body = iff_chunk("BODY", Bytes(40, 0));
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // A valid 16 × 1 one-plane picture. It serves as the base for the LIST case and as a complete
    // second FORM inside an ANIM.
    Bytes good_first = ilbm({bmhd_chunk(16, 1, 1), body});
    Bytes not_form = good_first;
    // Only the first four bytes change, so the loader must check the FORM id itself and not just
    // the lengths.
    std::copy_n("LIST", 4, not_form.begin());
    // A 22-byte file: an ANIM of declared length 16, then an inner FORM header whose type is cut
    // after "IL". It passes the 20-byte ANIM minimum and fails on its first frame.
    Bytes anim_cut_header = ByteWriter().text("FORM").be32(16).text("ANIM").out;
    anim_cut_header = concat({anim_cut_header, ByteWriter().text("FORM").be32(40).text("IL").out});
    // "eleven bytes" is one short of the 12-byte FORM header. In "BODY beyond the FORM length" the
    // declared 4 + 28 covers only the type and the 28-byte BMHD chunk, so the BODY after it is
    // outside the FORM.
    const Case cases[] = {
        {"empty file", {}, "not an IFF file"},
        {"eleven bytes", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 3, 'I', 'L', 'B'}, "not an IFF file"},
        {"not FORM", not_form, "not an IFF file"},
        {"other form type", iff_form("PBM ", concat({bmhd_chunk(16, 1, 1), body})),
         "IFF FORM of type 'PBM ', not ILBM or ANIM"},
        {"no BMHD", ilbm({body}), "no BMHD chunk of 20 bytes"},
        {"no BODY", ilbm({bmhd_chunk(16, 1, 1)}), "no BODY chunk"},
        {"BMHD of 19 bytes", ilbm({iff_chunk("BMHD", Bytes(19, 1)), body}),
         "no BMHD chunk of 20 bytes"},
        {"width 0", ilbm({bmhd_chunk(0, 1, 1), body}), "size 0 x 1 out of range"},
        {"height 0", ilbm({bmhd_chunk(16, 0, 1), body}), "size 16 x 0 out of range"},
        {"width 2049", ilbm({bmhd_chunk(2049, 1, 1), body}), "size 2049 x 1 out of range"},
        {"height 2049", ilbm({bmhd_chunk(16, 2049, 1), body}), "size 16 x 2049 out of range"},
        {"0 planes", ilbm({bmhd_chunk(16, 1, 0), body}), "0 bit planes"},
        {"9 planes", ilbm({bmhd_chunk(16, 1, 9), body}), "9 bit planes"},
        {"BODY beyond the FORM length",
         concat(
             {ByteWriter().text("FORM").be32(4 + 28).text("ILBM").out, bmhd_chunk(16, 1, 1), body}),
         "no BODY chunk"},
        {"ANIM of 19 bytes", ByteWriter().text("FORM").be32(11).text("ANIM").fill(7).out,
         "ANIM shorter than 20 bytes"},
        {"ANIM without inner FORM", iff_form("ANIM", iff_chunk("ANHD", Bytes(40, 0))),
         "ANIM without frames"},
        {"ANIM whose first frame has no BODY",
         iff_form("ANIM", concat({iff_form("ILBM", bmhd_chunk(16, 1, 1)), good_first})),
         "no BODY chunk"},
        {"ANIM whose only FORM header is cut", anim_cut_header, "first frame cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading without a reason pointer must still fail the same way.
        EXPECT_EQ(load(c.file), nullptr);
        std::string why;
        EXPECT_EQ(picture_load_bytes(c.file.data(), c.file.size(), &why), nullptr);
        // The reason is one fixed string per kind of failure, with sizes and plane counts written
        // in.
        EXPECT_EQ(why, c.reason);
    }
}

TEST(PictureLoad, ReadsFilesAndFailsOnMissingOnes) {
    TempDir dir;
    std::mt19937 rng(1);
    IlbmContent content;
    // Five planes hold indices 0..31, so every random pixel survives the round trip exactly.
    content.image = random_image(33, 7, rng, 32);
    content.depth = 5;
    ASSERT_TRUE(write_file(dir / "pic.iff", ilbm_file(content)));
    PicturePtr pic = picture_load((dir / "pic.iff").c_str());
    ASSERT_NE(pic, nullptr);
    expect_set_shows(*pic, 0, content.image, 5);
    EXPECT_EQ(picture_load((dir / "missing.iff").c_str()), nullptr);
    // A directory path fails just as a missing file does.
    EXPECT_EQ(picture_load(dir.str().c_str()), nullptr);
    std::string why;
    EXPECT_EQ(picture_load((dir / "missing.iff").c_str(), &why), nullptr);
    EXPECT_EQ(why, "cannot be read");
    // picture_free clears the pointer it is given, so the second call receives null and must do
    // nothing.
    picture_free(pic);
    EXPECT_EQ(pic, nullptr);
    picture_free(pic);  // none is ignored
}

TEST(PictureLoad, SizeLimitsAndRowBytes) {
    struct Case {
        int width, height, depth;
        int row_bytes;
    };
    const Case cases[] = {
        {320, 200, 5, 40}, {321, 1, 1, 42}, {1, 1, 1, 2},         {16, 3, 2, 2},
        {17, 3, 2, 4},     {639, 2, 4, 80}, {2048, 2048, 8, 256}, {2047, 1, 8, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PicturePtr pic =
            load(ilbm({bmhd_chunk(c.width, c.height, c.depth), iff_chunk("BODY", {})}));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->width, c.width);
        EXPECT_EQ(pic->height, c.height);
        EXPECT_EQ(pic->depth, c.depth);
        EXPECT_EQ(pic->row_bytes, c.row_bytes);
        // Each set is row_bytes × depth × height. At the 2048 × 2048 × 8 limit that is 256 * 8 *
        // 2048 = 4 194 304 bytes per set.
        size_t set_size = static_cast<size_t>(c.row_bytes) * c.depth * c.height;
        EXPECT_EQ(pic->planes[0].size(), set_size);
        EXPECT_EQ(pic->planes[1].size(), set_size);
        EXPECT_EQ(pic->pixels.size(), static_cast<size_t>(c.width) * c.height);
        // A still picture has no delta frames, shows set 0 and has no drawn pixels yet.
        EXPECT_EQ(pic->frame_count, 0);
        EXPECT_EQ(pic->shown, 0);
        EXPECT_FALSE(pic->pixels_valid);
    }
}

TEST(PictureLoad, ChunkScanningClipsPadsAndReplaces) {
    // One plane, 16 × 2: the rows are 2 bytes each.
    Bytes rows = {0x12, 0x34, 0x56, 0x78};
    // cmap_a has its low nibble set, so it is read literally. The check on palette[0] then tells
    // which CMAP was kept.
    Bytes cmap_a = ilbm_cmap({0x123456});
    Bytes cmap_b = ilbm_cmap({0x405060, 0x708090});
    struct Case {
        const char* name;
        Bytes file;
        uint8_t row1[2];
        uint32_t colour0;
    };
    Bytes normal = ilbm({bmhd_chunk(16, 2, 1), iff_chunk("CMAP", cmap_a), iff_chunk("BODY", rows)});
    Bytes long_form = normal;
    // Byte 7 is the low byte of the big-endian FORM length. The small length here does not carry
    // out of that byte.
    long_form[7] += 100;  // the FORM claims 100 more bytes than the file has
    // XTRA has an odd length of 5, so iff_chunk adds a pad byte. The loader must skip the pad to
    // find CMAP on an even offset.
    Bytes odd_chunk = ilbm({bmhd_chunk(16, 2, 1), iff_chunk("XTRA", Bytes(5, 0xEE)),
                            iff_chunk("CMAP", cmap_a), iff_chunk("BODY", rows)});
    // The chunk's length counts past the end of the file: it is cut to what is there.
    Bytes long_body = ilbm({bmhd_chunk(16, 2, 1), iff_chunk("CMAP", cmap_a),
                            iff_chunk_declared("BODY", {0x12, 0x34, 0x56}, 1000)});
    // The first BMHD, CMAP and BODY describe an 8 × 1, three-plane picture. Every expected value
    // matches the later set, which shows that later chunks win.
    Bytes replaced =
        ilbm({bmhd_chunk(8, 1, 3), iff_chunk("CMAP", cmap_b), iff_chunk("BODY", {9, 9, 9, 9, 9, 9}),
              bmhd_chunk(16, 2, 1), iff_chunk("CMAP", cmap_a), iff_chunk("BODY", rows)});
    // A short chunk after a good one is passed over.
    Bytes short_bmhd = ilbm({bmhd_chunk(16, 2, 1), iff_chunk("BMHD", Bytes(19, 0)),
                             iff_chunk("CMAP", cmap_a), iff_chunk("BODY", rows)});
    // FORM length ending inside the BODY: the BODY is cut at the FORM's end.
    Bytes short_form = normal;
    // One byte less in the FORM length cuts the last BODY byte, 0x78, so row 1 ends in 0x00.
    short_form[7] -= 1;
    const Case cases[] = {
        {"plain", normal, {0x56, 0x78}, 0x123456},
        {"FORM longer than the file", long_form, {0x56, 0x78}, 0x123456},
        {"odd chunk then pad byte", odd_chunk, {0x56, 0x78}, 0x123456},
        {"BODY longer than the file", long_body, {0x56, 0x00}, 0x123456},
        {"later chunks replace earlier", replaced, {0x56, 0x78}, 0x123456},
        {"short BMHD ignored", short_bmhd, {0x56, 0x78}, 0x123456},
        {"FORM shorter than its chunks", short_form, {0x56, 0x00}, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr pic = load(c.file);
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->width, 16);
        EXPECT_EQ(pic->height, 2);
        EXPECT_EQ(pic->planes[0][0], 0x12);
        // Bytes 2 and 3 are row 1 of the single plane, where any cut shows.
        EXPECT_EQ(pic->planes[0][2], c.row1[0]);
        EXPECT_EQ(pic->planes[0][3], c.row1[1]);
        EXPECT_EQ(pic->palette[0], c.colour0);
    }

    // Without its pad byte the next chunk is read one byte off and is not found.
    Bytes unpadded = ilbm(
        {bmhd_chunk(16, 2, 1), iff_chunk("XTRA", Bytes(5, 0xEE), false), iff_chunk("BODY", rows)});
    // With the pad byte left out, the next header is read one byte off and no BODY is found, so
    // the load fails.
    EXPECT_EQ(load(unpadded), nullptr);
}

TEST(PictureLoad, PaletteChunkRule) {
    struct Case {
        const char* name;
        Bytes cmap;  // empty: no CMAP chunk
        std::vector<std::pair<int, uint32_t>> expect;
    };
    Bytes nibbles;
    // High nibbles 0x00..0xF0 with every low nibble zero mark 4-bit values. Each byte is widened
    // by copying its high nibble down, so 0x10 becomes 0x11.
    for (int i = 0; i < 16; ++i)
        nibbles.push_back(static_cast<uint8_t>(i << 4));
    // Eighteen bytes make six entries. Entry 5 is 0xF0 three times, which widens to 0xFFFFFF.
    // Entry 6 keeps its default, black for an even index.
    nibbles.resize(18, 0xF0);  // six whole entries
    Bytes literal = nibbles;
    // A single low nibble set anywhere makes the whole CMAP literal. Entry 0 stays 0x001020, and
    // entry 5 ends in 0x01.
    literal[17] = 0x01;
    Bytes full(900);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<uint8_t>(i * 7 + 1);
    const Case cases[] = {
        {"no CMAP: even black, odd white", {}, {{0, 0}, {1, 0xFFFFFF}, {2, 0}, {255, 0xFFFFFF}}},
        {"4-bit values are widened",
         nibbles,
         {{0, 0x001122}, {1, 0x334455}, {4, 0xCCDDEE}, {5, 0xFFFFFF}, {6, 0x000000}}},
        {"one low nibble set: all literal",
         literal,
         {{0, 0x001020}, {1, 0x304050}, {4, 0xC0D0E0}, {5, 0xF0F001}}},
        {"5 bytes set one entry", {0x80, 0x40, 0x20, 0x10, 0x10}, {{0, 0x884422}, {1, 0xFFFFFF}}},
        {"2 bytes change nothing", {0x12, 0x34}, {{0, 0}, {1, 0xFFFFFF}}},
        {"900 bytes set 256 entries",
         full,
         {{0, 0x01080F}, {255, (uint32_t{full[765]} << 16) | (full[766] << 8) | full[767]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes chunks = bmhd_chunk(16, 1, 1);
        // An empty cmap stands for no CMAP chunk. Only whole three-byte entries of a CMAP replace
        // defaults, which is why 2 bytes leave entry 0 black and 5 bytes set only entry 0.
        if (!c.cmap.empty()) chunks = concat({chunks, iff_chunk("CMAP", c.cmap)});
        PicturePtr pic = load(ilbm({chunks, iff_chunk("BODY", {})}));
        ASSERT_NE(pic, nullptr);
        for (auto [index, colour] : c.expect) {
            EXPECT_EQ(pic->palette[index], colour) << "entry " << index;
        }
    }
}

TEST(PictureLoad, DisplayFlagsFromCamgDepthAndSize) {
    struct Case {
        int width, height, depth;
        std::optional<uint32_t> camg;
        bool ham, half_brite, interlaced, hires;
    };
    // In these cases, ham needs bit 0x800 at depth 6, and wins over 0x80. Half-brite needs 0x80 at
    // depth 6. Interlaced comes from bit 0x4 or a height of at least 400. Hires comes from bit
    // 0x8000 or a width of at least 640. The size rules hold even when CAMG is 0.
    const Case cases[] = {
        {320, 200, 6, std::nullopt, false, false, false, false},
        {320, 200, 6, 0x800, true, false, false, false},
        {320, 200, 6, 0x880, true, false, false, false},
        {320, 200, 6, 0x80, false, true, false, false},
        {320, 200, 5, 0x80, false, false, false, false},
        {320, 200, 8, 0x800, false, false, false, false},
        {320, 200, 4, 0x804, false, false, true, false},
        {320, 399, 4, std::nullopt, false, false, false, false},
        {320, 400, 4, std::nullopt, false, false, true, false},
        {320, 400, 4, 0, false, false, true, false},
        {320, 256, 4, 0x4, false, false, true, false},
        {639, 200, 4, std::nullopt, false, false, false, false},
        {639, 200, 4, 0x8000, false, false, false, true},
        {640, 200, 4, std::nullopt, false, false, false, true},
        {640, 400, 4, 0, false, false, true, true},
        {336, 200, 4, 0x8004, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.depth) + " camg " +
                     (c.camg ? std::to_string(*c.camg) : std::string("none")));
        IlbmContent content;
        content.image = IndexedImage(c.width, c.height);
        content.depth = c.depth;
        content.camg = c.camg;
        PicturePtr pic = load(ilbm_file(content));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->ham, c.ham);
        EXPECT_EQ(pic->half_brite, c.half_brite);
        EXPECT_EQ(pic->interlaced, c.interlaced);
        EXPECT_EQ(pic->hires, c.hires);
    }

    // A CAMG chunk of 3 bytes is ignored.
    Bytes short_camg =
        ilbm({bmhd_chunk(320, 200, 6), iff_chunk("CAMG", {0, 0, 0x88}), iff_chunk("BODY", {})});
    PicturePtr pic = load(short_camg);
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->ham);
    EXPECT_FALSE(pic->half_brite);
    EXPECT_FALSE(pic->hires);
}

TEST(PictureLoad, ExtraHalfBriteHalvesTheFirst32Entries) {
    std::vector<uint32_t> colours(64);
    for (int i = 0; i < 64; ++i)
        colours[i] = (0xFF0100u + static_cast<uint32_t>(i) * 0x030507) & 0xFFFFFF;
    for (int depth : {5, 6}) {
        SCOPED_TRACE(depth);
        IlbmContent content;
        content.image = IndexedImage(16, 1);
        content.depth = depth;
        content.palette = colours;
        content.camg = 0x80;
        PicturePtr pic = load(ilbm_file(content));
        ASSERT_NE(pic, nullptr);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(pic->palette[i], colours[i]);
        for (int i = 32; i < 64; ++i) {
            // At depth 6 with bit 0x80, entry i + 32 is entry i with each channel halved. The mask
            // drops the bit shifted in from the next channel. Example: 0xFF0100 >> 1 is 0x7F8080,
            // and masking gives 0x7F0000. At depth 5 the CMAP entries stay as written.
            uint32_t want = depth == 6 ? (colours[i - 32] >> 1) & 0x7F7F7F : colours[i];
            EXPECT_EQ(pic->palette[i], want) << "entry " << i;
        }
        // Entry 64 lies past the 64-entry CMAP and past the halved range, so it keeps its
        // even-index default of 0.
        EXPECT_EQ(pic->palette[64], 0u);
    }
}

TEST(PictureLoad, BodyRoundTripsThroughEveryLayout) {
    std::mt19937 rng(7);
    struct Case {
        int width, height, depth;
        uint8_t compression, masking;
    };
    const Case cases[] = {
        {320, 200, 8, 1, 0}, {320, 200, 5, 0, 0}, {1, 3, 1, 1, 0},    {15, 4, 2, 1, 1},
        {16, 4, 3, 0, 1},    {17, 5, 4, 2, 0},    {321, 9, 6, 1, 2},  {640, 12, 7, 1, 1},
        {100, 20, 8, 2, 1},  {33, 33, 8, 1, 3},   {1000, 3, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.depth) + " compression " + std::to_string(c.compression) +
                     " masking " + std::to_string(c.masking));
        // Random images mostly give literal runs; blocky ones give repeat runs.
        for (bool blocky : {false, true}) {
            IlbmContent content;
            content.image = blocky ? blocky_image(c.width, c.height, rng)
                                   : random_image(c.width, c.height, rng);
            content.depth = c.depth;
            content.compression = c.compression;
            content.masking = c.masking;
            PicturePtr pic = load(ilbm_file(content));
            ASSERT_NE(pic, nullptr);
            expect_set_shows(*pic, 0, content.image, c.depth);
            // After load, set 1 holds a copy of set 0, so either set can be shown first.
            EXPECT_EQ(pic->planes[1], pic->planes[0]);
        }
    }
}

TEST(PictureLoad, ShortOrDamagedBodies) {
    // 16 pixels wide: 2-byte plane rows. Each case gives the BODY data, the bytes of plane
    // set 0 that result and the note of damage the decoder keeps.
    struct Case {
        const char* name;
        int width, height, depth;
        uint8_t compression;
        uint8_t masking;
        Bytes body;
        Bytes planes;
        const char* damage = "";
    };
    // For ByteRun1, a row whose data runs out keeps whatever was in the one-row decode buffer, and
    // rows with no data repeat it. Literals and repeats longer than the row are dropped at the row
    // end. -128 (0x80) does nothing. A repeat with no value byte writes 0. ILBM rows interleave
    // planes: row 0 of each plane, then row 1 of each plane.
    const Case cases[] = {
        {"plain rows past the end read 0",
         16,
         3,
         1,
         0,
         0,
         {1, 2, 3},
         {1, 2, 3, 0, 0, 0},
         "truncated (BODY ends at row 1 of 3)"},
        {"ByteRun1 short row repeats the row before it",
         16,
         3,
         1,
         1,
         0,
         {0x01, 0xAA, 0xBB, 0x01, 0xCC},
         {0xAA, 0xBB, 0xCC, 0xBB, 0xCC, 0xBB},
         "truncated (BODY ends at row 1 of 3)"},
        {"ByteRun1 short first row is zero-filled",
         32,
         2,
         1,
         1,
         0,
         {0x01, 0x11, 0x22},
         {0x11, 0x22, 0, 0, 0x11, 0x22, 0, 0},
         "truncated (BODY ends at row 0 of 2)"},
        {"ByteRun1 empty BODY gives zeros",
         16,
         2,
         2,
         1,
         0,
         {},
         {0, 0, 0, 0, 0, 0, 0, 0},
         "truncated (BODY ends at row 0 of 2)"},
        {"ByteRun1 previous row is the previous plane's",
         16,
         2,
         2,
         1,
         0,
         {0x01, 1, 2, 0x01, 3, 4, 0x01, 5},
         // plane 0 rows then plane 1 rows: row 1 of plane 0 is cut after one byte and keeps
         // the byte of plane 1's row 0; row 1 of plane 1 repeats that.
         {1, 2, 5, 4, 3, 4, 5, 4},
         "truncated (BODY ends at row 1 of 2)"},
        {"repeat run without its value writes 0",
         16,
         2,
         1,
         1,
         0,
         {0x01, 0x7F, 0x7F, 0x00, 0x11, 0xFF},
         {0x7F, 0x7F, 0x11, 0x00},
         "truncated (BODY ends at row 1 of 2)"},
        {"literal past the row end is dropped",
         16,
         2,
         1,
         1,
         0,
         {0x02, 1, 2, 3, 0x01, 4, 5},
         {1, 2, 4, 5}},
        {"repeat past the row end is not carried",
         16,
         2,
         1,
         1,
         0,
         {0xFD, 7, 0x01, 8, 9},
         {7, 7, 8, 9}},
        {"-128 is no operation", 16, 1, 1, 1, 0, {0x80, 0x01, 1, 2}, {1, 2}},
        {"mask row skipped with masking 1",
         16,
         2,
         1,
         0,
         1,
         {1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE},
         {1, 2, 3, 4}},
        {"no mask row with masking 2", 16, 2, 1, 0, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"compression 2 is plain", 16, 2, 1, 2, 0, {0x01, 2, 3, 4}, {0x01, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = ilbm({bmhd_chunk(c.width, c.height, c.depth, c.masking, c.compression),
                                 iff_chunk("BODY", c.body)});
        std::string damage;
        // No reason pointer is passed, only the damage string, which stays empty when the BODY is
        // complete.
        PicturePtr pic = picture_load_bytes(file.data(), file.size(), nullptr, &damage);
        ASSERT_NE(pic, nullptr);
        // Both sets must hold the same decoded bytes, including when the data is damaged.
        EXPECT_EQ(pic->planes[0], c.planes);
        EXPECT_EQ(pic->planes[1], c.planes);
        EXPECT_EQ(damage, c.damage);
    }
}

TEST(PictureLoad, AFileShorterThanItsFormIsNoted) {
    IlbmContent content;
    // Every pixel is set in the loop below, so the image depends only on x and y and the cut file
    // can be compared with the whole one.
    content.image = IndexedImage(320, 200, 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            content.image.set(x, y, static_cast<uint8_t>((x * 7 + y * 3) % 32));
    content.depth = 5;
    const Bytes whole = ilbm_file(content);
    std::string damage;
    PicturePtr intact = picture_load_bytes(whole.data(), whole.size(), nullptr, &damage);
    ASSERT_NE(intact, nullptr);
    EXPECT_EQ(damage, "");

    // Cut in the BODY: the row where the data ends is named, and the rows before it are
    // those of the whole picture.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 10));
    PicturePtr part = picture_load_bytes(cut.data(), cut.size(), nullptr, &damage);
    ASSERT_NE(part, nullptr);
    // The row number is parsed from the note itself, since where the cut falls in the compressed
    // data is not known in advance.
    const size_t row = std::stoul(damage.substr(damage.find("row ") + 4));
    EXPECT_EQ(damage, "truncated (BODY ends at row " + std::to_string(row) + " of 200)");
    EXPECT_GT(row, 0u);
    const size_t row_bytes = static_cast<size_t>(intact->row_bytes);
    for (int p = 0; p < 5; ++p) {
        // Plane p of the set starts at p * 200 * row_bytes. Rows before the damaged one must match
        // the intact picture in each plane.
        const size_t start = static_cast<size_t>(p) * 200 * row_bytes;
        EXPECT_TRUE(std::equal(part->planes[0].begin() + static_cast<long>(start),
                               part->planes[0].begin() + static_cast<long>(start + row * row_bytes),
                               intact->planes[0].begin() + static_cast<long>(start)))
            << "plane " << p;
    }

    // A FORM that claims more than the file holds, every chunk whole.
    Bytes claims_more = whole;
    // Bytes 4..7 hold the big-endian FORM length, and 10 is added to it.
    const uint32_t form =
        (uint32_t{whole[4]} << 24 | uint32_t{whole[5]} << 16 | uint32_t{whole[6]} << 8 | whole[7]) +
        10;
    // Writes the sum back most significant byte first: shifts 24, 16, 8, 0.
    for (int k = 0; k < 4; ++k)
        claims_more[4 + k] = static_cast<uint8_t>(form >> (24 - 8 * k));
    damage.clear();
    PicturePtr same = picture_load_bytes(claims_more.data(), claims_more.size(), nullptr, &damage);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(damage, "truncated (the file ends 10 bytes before its FORM does)");
    // Only the note differs; the decoded planes are identical, because every chunk is whole.
    EXPECT_EQ(same->planes[0], intact->planes[0]);
}

// An ANIM of `frames` images (8 planes) built by the writer.
AnimContent anim_of(const std::vector<IndexedImage>& frames, bool double_buffered = true) {
    AnimContent content;
    // The first image is stored with 8 planes, so all 256 indices of the random images survive.
    content.first.image = frames[0];
    content.first.depth = 8;
    content.double_buffered = double_buffered;
    // Each later image becomes one step, so n images give n - 1 delta frames.
    for (size_t i = 1; i < frames.size(); ++i)
        content.steps.push_back({frames[i], 1, std::nullopt});
    return content;
}

TEST(AnimLoad, CountsFramesWithDelta) {
    // The first FORM's own DLTA does not count as a frame; "first frame only" expects none.
    Bytes first = iff_form("ILBM", concat({bmhd_chunk(16, 2, 1), iff_chunk("BODY", {1, 2, 3, 4}),
                                           iff_chunk("DLTA", Bytes(64, 0))}));
    // A 17-byte ANHD is too short to read, so such a frame takes a delay of 1.
    Bytes anhd_short = iff_chunk("ANHD", Bytes(17, 0xFF));
    Bytes anhd_9 = iff_chunk("ANHD", anim_anhd(16, 2, 9));
    Bytes delta = iff_chunk("DLTA", Bytes(70, 0));
    Bytes cmap = iff_chunk("CMAP", ilbm_cmap({0x123456, 0x789ABC}));
    Bytes with_all = iff_form("ILBM", concat({anhd_9, cmap, delta}));
    // The inner type XXXX does not stop the frame from counting; without an ANHD the delay is 1
    // and there is no frame palette.
    Bytes no_anhd = iff_form("XXXX", delta);
    Bytes short_anhd = iff_form("ILBM", concat({anhd_short, delta}));
    // A frame FORM with no DLTA is dropped, even when it has ANHD and CMAP.
    Bytes no_delta = iff_form("ILBM", concat({anhd_9, cmap}));
    struct Case {
        const char* name;
        Bytes file;
        std::vector<uint32_t> jiffies;  // of each frame
        std::vector<bool> palettes;
    };
    const Case cases[] = {
        {"first frame only", iff_form("ANIM", first), {}, {}},
        {"delta frames",
         iff_form("ANIM", concat({first, with_all, no_anhd, short_anhd})),
         {9, 1, 1},
         {true, false, false}},
        {"frames without DLTA are dropped",
         iff_form("ANIM", concat({first, no_delta, with_all, no_delta})),
         {9},
         {true}},
        {"other outer chunks are passed over",
         iff_form("ANIM", concat({iff_chunk("ANNO", Bytes(3, 'x')), first,
                                  iff_chunk("DLTA", Bytes(64)), no_anhd})),
         {1},
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr pic = load(c.file);
        ASSERT_NE(pic, nullptr);
        // Set 0 always shows the first frame's BODY, whatever follows it.
        EXPECT_EQ(pic->planes[0], (Bytes{1, 2, 3, 4}));
        ASSERT_EQ(pic->frame_count, static_cast<int>(c.jiffies.size()));
        ASSERT_EQ(pic->frames.size(), c.jiffies.size());
        for (size_t i = 0; i < c.jiffies.size(); ++i) {
            EXPECT_EQ(pic->frames[i].delay_jiffies, c.jiffies[i]) << "frame " << i;
            EXPECT_EQ(pic->frames[i].has_frame_palette, c.palettes[i]) << "frame " << i;
            EXPECT_EQ(pic->frames[i].delta_length, 70u) << "frame " << i;
        }
    }
}

TEST(AnimLoad, FrameFormCutByTheFileKeepsWhatIsThere) {
    std::mt19937 rng(3);
    IndexedImage a = random_image(32, 8, rng), b = random_image(32, 8, rng);
    Bytes file = anim_file(anim_of({a, b}));
    // Cut inside the second frame's DLTA: the frame is kept with the bytes that are there.
    Bytes cut(file.begin(), file.end() - 10);
    PicturePtr pic = load(cut);
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->frame_count, 1);
    uint32_t end = pic->frames[0].delta_offset + pic->frames[0].delta_length;
    // delta_offset counts from the start of the file, so the clipped delta ends exactly at the
    // file's last byte.
    EXPECT_EQ(end, cut.size());
}

// Plays the animation the way the engine does and checks every shown frame.
void expect_animation_plays(const std::vector<IndexedImage>& frames, bool double_buffered) {
    PicturePtr pic = load(anim_file(anim_of(frames, double_buffered)));
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(pic->frame_count, static_cast<int>(frames.size()) - 1);
    // Rewind puts the first frame in both sets, so either set can take the first delta.
    picture_rewind(pic.get());
    if (!double_buffered) {
        // Each delta changes the frame before it: apply it to both sets.
        for (int n = 0; n < pic->frame_count; ++n) {
            picture_apply_frame(pic.get(), n);
            picture_flip(pic.get());
            picture_apply_frame(pic.get(), n);
            expect_set_shows(*pic, pic->shown, frames[n + 1], 8);
            expect_set_shows(*pic, 1 - pic->shown, frames[n + 1], 8);
        }
        return;
    }
    // With double buffering, each delta turns the frame two back into the next one. Frame 0 goes
    // into the back set, which holds image 0, and makes image 1. Each flip then exposes a set
    // whose back partner is one frame behind.
    picture_apply_frame(pic.get(), 0);
    for (int n = 1; n <= pic->frame_count; ++n) {
        picture_flip(pic.get());
        expect_set_shows(*pic, pic->shown, frames[n], 8);
        // The last frame is shown without applying anything after it, because frame numbers stop
        // at frame_count - 1.
        if (n < pic->frame_count) picture_apply_frame(pic.get(), n);
    }
}

TEST(AnimApply, ByteVerticalDeltaRebuildsEveryFrame) {
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        int width, height;
        bool double_buffered;
    };
    const Case cases[] = {
        {"320x200 double-buffered", 320, 200, true},
        {"odd width", 37, 50, true},
        {"tall columns need many ops", 48, 700, true},
        {"single-buffered deltas", 64, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IndexedImage> frames = {blocky_image(c.width, c.height, rng)};
        for (int i = 0; i < 5; ++i) {
            IndexedImage next = frames.back();
            // Change a rectangle to one colour (same runs), scatter noise (unique runs).
            int x0 = static_cast<int>(rng() % c.width), y0 = static_cast<int>(rng() % c.height);
            uint8_t colour = static_cast<uint8_t>(rng());
            for (int y = y0; y < std::min(c.height, y0 + 30); ++y) {
                for (int x = x0; x < std::min(c.width, x0 + 40); ++x)
                    next.set(x, y, colour);
            }
            for (int k = 0; k < c.width * c.height / 20; ++k) {
                next.set(static_cast<int>(rng() % c.width), static_cast<int>(rng() % c.height),
                         static_cast<uint8_t>(rng()));
            }
            frames.push_back(next);
        }
        // Every third row changes: more than 255 ops per column when the picture is tall.
        IndexedImage striped = frames.back();
        for (int y = 0; y < c.height; y += 3) {
            for (int x = 0; x < c.width; ++x)
                striped.set(x, y, static_cast<uint8_t>(~striped.at(x, y)));
        }
        frames.push_back(striped);
        // A completely new image makes every byte change. A repeated image makes a delta that
        // changes nothing.
        frames.push_back(random_image(c.width, c.height, rng));  // everything changes
        frames.push_back(frames.back());                         // nothing changes
        expect_animation_plays(frames, c.double_buffered);
    }
}

// A hand-made ANIM: first frame 16 × 4, 2 planes, all zero; delta frames from raw DLTA data.
Bytes raw_anim(const std::vector<Bytes>& deltas, const Bytes& frame_cmap = {}) {
    // A 16 × 4, two-plane picture has row_bytes 2, so its plain BODY is 2 planes × 4 rows × 2
    // bytes = 16 zero bytes.
    Bytes body = iff_form("ILBM", concat({bmhd_chunk(16, 4, 2), iff_chunk("BODY", Bytes(16, 0))}));
    for (const Bytes& d : deltas) {
        Bytes chunks = iff_chunk("DLTA", d);
        // The frame CMAP goes before the DLTA inside each frame FORM.
        if (!frame_cmap.empty()) chunks = concat({iff_chunk("CMAP", frame_cmap), chunks});
        body = concat({body, iff_form("ILBM", chunks)});
    }
    return iff_form("ANIM", body);
}

// DLTA data: the 64-byte header with the given plane offsets, then `data`.
Bytes dlta(std::vector<uint32_t> offsets, const Bytes& data) {
    ByteWriter w;
    // There are sixteen big-endian plane pointers, 64 bytes in all. Offsets count from the start
    // of the DLTA data, so data passed here starts at 64. Pointer 0 leaves the plane alone, which
    // the case that changes only plane 1 shows.
    for (int i = 0; i < 16; ++i)
        w.be32(i < static_cast<int>(offsets.size()) ? offsets[i] : 0);
    return concat({w.out, data});
}

// 63 bytes that would set the first byte of plane 0 if they were decoded: plane 0's
// pointer leads to one unique run at offset 60.
Bytes short_dlta() {
    Bytes d(63, 0);
    // d[3] is the low byte of plane 0's pointer. At offset 60 come an op count of 1, a unique run
    // of one byte (0x81) and the value 0xF0. The data is shorter than the 64-byte header, so the
    // frame changes no pixels.
    d[3] = 60;
    d[60] = 1;
    d[61] = 0x81;
    d[62] = 0xF0;
    return d;
}

TEST(AnimApply, DamagedDeltas) {
    const Bytes short_delta = short_dlta();
    // Plane bytes after applying: plane 0 rows 0..3 then plane 1 rows 0..3, 2 bytes each; and
    // the note of damage kept while applying.
    struct Case {
        const char* name;
        Bytes delta;
        Bytes planes;
        const char* damage = "";
    };
    const char* const ends_early = "truncated (delta frame 1 of 1 ends early)";
    // Each byte column of a plane starts with an op count. An op of 1..127 skips that many rows,
    // 0x80 | n copies n bytes down the column, and 0 followed by a count and a value fills that
    // many rows. Example from the first case: column 0 skips 1 row and copies 0xA1 and 0xA2 into
    // rows 1 and 2, and column 1 fills 4 rows with 0x55.
    const Case cases[] = {
        {"skip, unique and same runs",
         dlta({64, 0}, {2, 1, 0x82, 0xA1, 0xA2, 1, 0, 4, 0x55}),
         {0, 0x55, 0xA1, 0x55, 0xA2, 0x55, 0, 0x55, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"plane 1 by its own pointer",
         dlta({0, 64}, {1, 0x81, 0x77, 0}),
         {0, 0, 0, 0, 0, 0, 0, 0, 0x77, 0, 0, 0, 0, 0, 0, 0}},
        {"stores past the last row are dropped",
         dlta({64}, {2, 3, 0x83, 1, 2, 3, 1, 0, 9, 0x44}),
         {0, 0x44, 0, 0x44, 0, 0x44, 1, 0x44, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pointer at or past the end leaves the plane",
         dlta({64, 67}, {1, 0x81, 0x33}),
         {0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "damaged (delta frame 1 of 1 points past its data)"},
        {"unique run cut by the end of the data",
         dlta({64}, {1, 0x84, 0x10, 0x20}),
         {0x10, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ends_early},
        {"cut same-run ends the frame, later planes included",
         // Plane 1's ops lie first in the data; plane 0's end in a same-run without value.
         dlta({70, 64}, {1, 0x81, 0x99, 1, 0x81, 0x99, 1, 0x81, 0x66, 2, 0, 3}),
         {0x66, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ends_early},
        {"same-run with its value ends the data normally",
         dlta({64}, {1, 0, 2, 0xAB}),
         {0xAB, 0, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ends_early},  // column 1 is missing
        {"63 bytes change nothing", short_delta, Bytes(16, 0)},
        {"op count 0 leaves a column",
         dlta({64}, {0, 1, 0x81, 0x5A}),
         {0, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"unique run of 0 bytes (0x80) copies nothing and skips no row",
         dlta({64}, {2, 0x80, 0, 2, 0x5A}),
         {0x5A, 0, 0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         ends_early},  // column 1 is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr pic = load(raw_anim({c.delta}));
        ASSERT_NE(pic, nullptr);
        ASSERT_EQ(pic->frame_count, 1);
        Bytes shown_before = pic->planes[0];
        std::string damage;
        // Shown is 0 after load, so the delta goes into set 1, the one compared below.
        picture_apply_frame(pic.get(), 0, &damage);
        EXPECT_EQ(pic->planes[1], c.planes);
        EXPECT_EQ(pic->planes[0], shown_before);  // the shown set is never touched
        EXPECT_EQ(damage, c.damage);
    }
}

TEST(AnimApply, FramePalettesAndFrameNumbers) {
    const Bytes short_delta = short_dlta();
    Bytes frame_cmap = ilbm_cmap({0x112233, 0x445566});
    // Writes 0xF0 into plane 0, row 0, byte column 0 of the back set.
    Bytes change = dlta({64}, {1, 0x81, 0xF0});
    struct Case {
        const char* name;
        Bytes delta;
        int n;
        bool changes_pixels, changes_palette;
    };
    const Case cases[] = {
        {"frame 0", change, 0, true, true},
        {"63-byte DLTA still takes its palette", short_delta, 0, false, true},
        {"n = -1 does nothing", change, -1, false, false},
        {"n = frame_count does nothing", change, 1, false, false},
        {"very large n does nothing", change, 0x7FFFFFFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturePtr pic = load(raw_anim({c.delta}, frame_cmap));
        ASSERT_NE(pic, nullptr);
        uint32_t before[256];
        std::copy(pic->palette, pic->palette + 256, before);
        picture_apply_frame(pic.get(), c.n);
        // The frame number must be in 0..frame_count - 1. Out of range, neither the pixels nor the
        // palette change.
        EXPECT_EQ(pic->planes[1][0] == 0xF0, c.changes_pixels);
        EXPECT_EQ(pic->palette[0] == 0x112233 && pic->palette[1] == 0x445566, c.changes_palette);
        // The frame CMAP has two entries, so only entries 0 and 1 may change.
        for (int i = 2; i < 256; ++i)
            EXPECT_EQ(pic->palette[i], before[i]);
    }
}

TEST(PictureSets, FlipAndRewind) {
    std::mt19937 rng(5);
    std::vector<IndexedImage> frames = {random_image(24, 6, rng), random_image(24, 6, rng)};
    PicturePtr pic = load(anim_file(anim_of(frames)));
    ASSERT_NE(pic, nullptr);
    // pixels_valid is set by hand to see which calls clear it. Applying a frame leaves it, while
    // flip and rewind clear it.
    pic->pixels_valid = true;
    picture_apply_frame(pic.get(), 0);
    EXPECT_TRUE(pic->pixels_valid);  // the back set changed, not the shown one
    picture_flip(pic.get());
    EXPECT_EQ(pic->shown, 1);
    EXPECT_FALSE(pic->pixels_valid);
    expect_set_shows(*pic, 1, frames[1], 8);
    pic->pixels_valid = true;
    picture_flip(pic.get());
    EXPECT_EQ(pic->shown, 0);
    EXPECT_FALSE(pic->pixels_valid);

    // This flip leaves set 1 shown, so the rewind below must bring shown back to 0 and copy the
    // first frame into set 1.
    picture_flip(pic.get());
    pic->pixels_valid = true;
    picture_rewind(pic.get());
    EXPECT_EQ(pic->shown, 0);
    EXPECT_FALSE(pic->pixels_valid);
    EXPECT_EQ(pic->planes[1], pic->planes[0]);
    expect_set_shows(*pic, 1, frames[0], 8);
}

}  // namespace

namespace {

// Damaged copies of good files: every load either fails or gives a consistent picture whose
// frames apply and draw without touching memory outside it (the sanitized build checks).
TEST(PictureLoad, DamagedFilesLoadSafely) {
    std::mt19937 rng(99);
    IlbmContent still;
    still.image = blocky_image(100, 40, rng);
    // One colour everywhere, with mask rows in the BODY, so damage can also land in mask data.
    still.palette = std::vector<uint32_t>(256, 0x123456);
    still.masking = 1;
    std::vector<IndexedImage> frames = {blocky_image(64, 30, rng), blocky_image(64, 30, rng),
                                        random_image(64, 30, rng)};
    const Bytes originals[] = {ilbm_file(still), anim_file(anim_of(frames))};
    // One frame buffer serves every draw call across all rounds.
    auto frame = std::make_unique<FrameBuffer>();
    int loaded = 0;
    for (const Bytes& original : originals) {
        for (int round = 0; round < 400; ++round) {
            Bytes file = original;
            // Rounds cycle through four kinds of damage, 100 of each per original file.
            switch (round % 4) {
                case 0:  // a few random bytes
                    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) {
                        file[rng() % file.size()] = static_cast<uint8_t>(rng());
                    }
                    break;
                case 1:  // cut short
                    // The new size can be 0, which gives an empty file.
                    file.resize(rng() % file.size());
                    break;
                case 2:  // a length field made huge or small
                    // Starting at offset 4, where the FORM length lies, bytes 1 to 40 apart each
                    // have a 1-in-6 chance of changing, so lengths grow or shrink.
                    for (size_t at = 4; at + 4 <= file.size(); at += 1 + rng() % 40) {
                        if (rng() % 6 == 0) file[at] = static_cast<uint8_t>(rng());
                    }
                    break;
                default:  // a run of bytes set to one value
                {
                    size_t at = rng() % file.size();
                    // n is clipped so the run stays inside the file.
                    size_t n = std::min<size_t>(file.size() - at, 1 + rng() % 64);
                    std::fill_n(file.begin() + static_cast<long>(at), n,
                                static_cast<uint8_t>(rng()));
                    break;
                }
            }
            PicturePtr pic = load(file);
            if (!pic) continue;
            ++loaded;
            ASSERT_GE(pic->width, 1);
            ASSERT_LE(pic->width, 2048);
            ASSERT_GE(pic->height, 1);
            ASSERT_LE(pic->height, 2048);
            // Any picture that loads must keep the size limits, and its set sizes must match its
            // own dimensions.
            size_t set_size = static_cast<size_t>(pic->row_bytes) * pic->depth * pic->height;
            ASSERT_EQ(pic->planes[0].size(), set_size);
            ASSERT_EQ(pic->planes[1].size(), set_size);
            ASSERT_EQ(pic->frame_count, static_cast<int>(pic->frames.size()));
            for (const AnimFrame& f : pic->frames) {
                // Every recorded delta and frame palette must lie inside the loaded file; the
                // 64-bit sum cannot overflow.
                ASSERT_LE(uint64_t{f.delta_offset} + f.delta_length, pic->file_size);
                ASSERT_LE(uint64_t{f.frame_palette_offset} + f.frame_palette_length,
                          pic->file_size);
            }
            picture_rewind(pic.get());
            // Frame numbers -1 and frame_count are out of range and are included on purpose. Each
            // apply is followed by a flip and both kinds of draw.
            for (int n = -1; n <= pic->frame_count; ++n) {
                picture_apply_frame(pic.get(), n);
                picture_flip(pic.get());
                picture_draw(pic.get(), frame.get());
                picture_draw_keyed(pic.get(), frame.get());
            }
        }
    }
    // There are 800 damaged loads in all, and more than 100 must still give a picture.
    EXPECT_GT(loaded, 100);  // most damage still leaves a picture to show
}

}  // namespace
