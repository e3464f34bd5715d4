/*
 * Turns index images into IFF ILBM and ANIM bytes. planar_planes splits indices into one bit plane
 * per depth bit. ilbm_body writes those rows scan line by scan line, each row ByteRun1-packed or
 * raw, and ilbm_chunks wraps them in chunks through iff_chunk. anim_file writes the first frame as
 * a whole ILBM, then one Byte Vertical Delta per step against the planes its target buffer still
 * holds.
 */
#include "author/ilbm.h"

#include <algorithm>

int ilbm_row_bytes(int width) {
    // Width 320 gives 40 bytes and width 17 gives 4, so every row has an even byte count.
    return ((width + 15) / 16) * 2;
}

Bytes planar_planes(const IndexedImage& image, int depth) {
    const size_t rb = static_cast<size_t>(ilbm_row_bytes(image.width));
    const size_t h = static_cast<size_t>(image.height);
    Bytes planes(rb * h * static_cast<size_t>(depth), 0);
    for (int p = 0; p < depth; ++p) {
        for (int y = 0; y < image.height; ++y) {
            uint8_t* row = &planes[(static_cast<size_t>(p) * h + static_cast<size_t>(y)) * rb];
            for (int x = 0; x < image.width; ++x) {
                // Bit p of the index goes to plane p, with the leftmost pixel in the high bit: x =
                // 10 sets 0x20 in byte 1.
                if ((image.at(x, y) >> p) & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return planes;
}

Bytes byterun1_pack(const uint8_t* row, size_t n) {
    ByteWriter w;
    size_t i = 0;
    while (i < n) {
        size_t same = 1;
        while (i + same < n && same < 128 && row[i + same] == row[i])
            ++same;
        if (same >= 3) {
            // A repeat of n bytes gets count 257 − n: 254 for three bytes, down to 129 for 128.
            // Runs of two are left to literals.
            w.u8(static_cast<uint32_t>(257 - same)).u8(row[i]);
            i += same;
            continue;
        }
        // Literal run up to the next run of three equal bytes.
        size_t start = i;
        // The first byte never starts a run of three, since the check above failed. So each
        // literal holds 1 to 128 bytes, with a count byte of 0..127.
        while (i < n && i - start < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        w.u8(static_cast<uint32_t>(i - start - 1)).raw(row + start, i - start);
    }
    return w.out;
}

Bytes ilbm_bmhd(int width, int height, int depth, uint8_t masking, uint8_t compression) {
    ByteWriter w;
    w.be16(static_cast<uint32_t>(width)).be16(static_cast<uint32_t>(height));
    w.be16(0).be16(0);  // position
    w.u8(static_cast<uint32_t>(depth)).u8(masking).u8(compression).u8(0);
    w.be16(0);        // transparent colour
    w.u8(10).u8(11);  // pixel width : height
    // Page size.
    w.be16(static_cast<uint32_t>(width)).be16(static_cast<uint32_t>(height));
    return w.out;
}

Bytes ilbm_cmap(const std::vector<uint32_t>& colours, bool four_bit) {
    ByteWriter w;
    // four_bit keeps the upper nibbles: 0x12AB34 is written as 10 A0 30.
    uint32_t keep = four_bit ? 0xF0 : 0xFF;
    for (uint32_t c : colours)
        w.u8((c >> 16) & keep).u8((c >> 8) & keep).u8(c & keep);
    return w.out;
}

Bytes ilbm_body(const IlbmContent& content) {
    const IndexedImage& image = content.image;
    const size_t rb = static_cast<size_t>(ilbm_row_bytes(image.width));
    const size_t h = static_cast<size_t>(image.height);
    Bytes planes = planar_planes(image, content.depth);
    Bytes mask;
    if (content.masking == 1) {
        IndexedImage opaque(image.width, image.height);
        for (size_t i = 0; i < image.pixels.size(); ++i)
            opaque.pixels[i] = image.pixels[i] != 0;
        mask = planar_planes(opaque, 1);
    }
    ByteWriter w;
    auto put_row = [&](const uint8_t* row) {
        if (content.compression == 1) {
            w.raw(byterun1_pack(row, rb));
        } else {
            w.raw(row, rb);
        }
    };
    // Planes 0..depth-1 and then the mask follow for each scan line. Each row is packed on its
    // own, so no ByteRun1 run crosses a row.
    for (size_t y = 0; y < h; ++y) {
        for (int p = 0; p < content.depth; ++p)
            put_row(&planes[(static_cast<size_t>(p) * h + y) * rb]);
        if (content.masking == 1) put_row(&mask[y * rb]);
    }
    return w.out;
}

Bytes ilbm_chunks(const IlbmContent& content) {
    Bytes out = iff_chunk("BMHD", ilbm_bmhd(content.image.width, content.image.height,
                                            content.depth, content.masking, content.compression));
    if (content.palette)
        out = concat({out, iff_chunk("CMAP", ilbm_cmap(*content.palette, content.cmap_4bit))});
    if (content.camg) out = concat({out, iff_chunk("CAMG", ByteWriter().be32(*content.camg).out)});
    return concat({out, iff_chunk("BODY", ilbm_body(content))});
}

Bytes ilbm_file(const IlbmContent& content) {
    return iff_form("ILBM", ilbm_chunks(content));
}

Bytes white_screen_ilbm() {
    IlbmContent white;
    white.image = IndexedImage(320, 200, 1);
    white.depth = 1;
    white.palette = std::vector<uint32_t>{0x000000, 0xFFFFFF};
    return ilbm_file(white);
}

namespace {

// The ops of one column of one plane; false when they need more than 255 ops.
bool encode_column(const uint8_t* from, const uint8_t* to, size_t stride, int height,
                   ByteWriter* ops_out, int* op_count) {
    auto changed = [&](int r) { return from[r * stride] != to[r * stride]; };
    auto value = [&](int r) { return to[r * stride]; };
    ByteWriter w;
    int ops = 0;
    int pos = 0;
    // Ops: a byte 1..127 skips that many rows; 0, n, v writes v into n rows; 0x80 | n and then n
    // bytes writes n rows. For example, from 0 0 0 5 5 5 5 0 to 0 0 0 7 7 7 7 0 gives 03 00 04 07:
    // skip 3, then four 7s, and the unchanged last row ends the column.
    while (true) {
        int next = pos;
        while (next < height && !changed(next))
            ++next;
        if (next == height) break;
        while (next - pos > 0) {
            int skip = std::min(next - pos, 127);
            w.u8(static_cast<uint32_t>(skip));
            ++ops;
            pos += skip;
        }
        int same = 1;
        while (pos + same < height && same < 255 && value(pos + same) == value(pos))
            ++same;
        if (same >= 4) {
            w.u8(0).u8(static_cast<uint32_t>(same)).u8(value(pos));
            ++ops;
            pos += same;
            continue;
        }
        // Unique run: up to a run of four equal bytes or two unchanged rows.
        int start = pos;
        // On entry pos is a changed row, so the first pass always advances and each unique op
        // covers 1..127 rows.
        while (pos < height && pos - start < 127) {
            int run = 1;
            while (pos + run < height && run < 4 && value(pos + run) == value(pos))
                ++run;
            if (pos > start && run >= 4) break;
            // Two unchanged rows end the run, because a skip op costs one byte where copying them
            // would cost two.
            if (!changed(pos) && pos + 1 < height && !changed(pos + 1)) break;
            if (!changed(pos) && pos + 1 == height) break;
            ++pos;
        }
        w.u8(0x80u | static_cast<uint32_t>(pos - start));
        for (int r = start; r < pos; ++r)
            w.u8(value(r));
        ++ops;
    }
    *op_count = ops;
    ops_out->raw(w.out);
    // The op count is stored in one byte, so more than 255 ops fails. The ops are still appended,
    // and the caller drops them.
    return ops <= 255;
}

}  // namespace

Bytes anim_delta(const Bytes& from, const Bytes& to, int width, int height, int depth) {
    const size_t rb = static_cast<size_t>(ilbm_row_bytes(width));
    const size_t h = static_cast<size_t>(height);
    ByteWriter w;
    // A header of 16 big-endian offsets from the start of the delta data. Only planes 0..7 get
    // one, and an offset left at 0 marks the plane as unchanged.
    w.fill(64);
    for (int p = 0; p < depth && p < 8; ++p) {
        const size_t base = static_cast<size_t>(p) * h * rb;
        if (std::equal(from.begin() + static_cast<long>(base),
                       from.begin() + static_cast<long>(base + h * rb),
                       to.begin() + static_cast<long>(base))) {
            continue;
        }
        w.put_be32_at(4 * static_cast<size_t>(p), static_cast<uint32_t>(w.size()));
        for (size_t c = 0; c < rb; ++c) {
            ByteWriter ops;
            int count = 0;
            if (encode_column(&from[base + c], &to[base + c], rb, height, &ops, &count)) {
                w.u8(static_cast<uint32_t>(count)).raw(ops.out);
                continue;
            }
            // Too many ops: the whole column as unique runs.
            ByteWriter all;
            int n = 0;
            // At height 200 this gives runs of 127 and 73, so n = 2.
            for (int r = 0; r < height; r += 127, ++n) {
                int len = std::min(127, height - r);
                all.u8(0x80u | static_cast<uint32_t>(len));
                for (int k = r; k < r + len; ++k)
                    all.u8(to[base + static_cast<size_t>(k) * rb + c]);
            }
            w.u8(static_cast<uint32_t>(n)).raw(all.out);
        }
    }
    return w.out;
}

Bytes anim_anhd(int width, int height, uint32_t reltime) {
    ByteWriter w;
    w.u8(5).u8(0);  // operation: Byte Vertical Delta; mask
    w.be16(static_cast<uint32_t>(width)).be16(static_cast<uint32_t>(height));
    w.be16(0).be16(0);        // position
    w.be32(0).be32(reltime);  // abstime, reltime
    w.u8(0).u8(0);            // interleave (0: two frames back), pad
    w.be32(0);                // bits
    w.fill(16);
    return w.out;
}

Bytes anim_frame_form(const Bytes& delta, uint32_t reltime,
                      const std::optional<std::vector<uint32_t>>& palette, int width, int height) {
    Bytes body = iff_chunk("ANHD", anim_anhd(width, height, reltime));
    if (palette) body = concat({body, iff_chunk("CMAP", ilbm_cmap(*palette))});
    return iff_form("ILBM", concat({body, iff_chunk("DLTA", delta)}));
}

Bytes anim_file(const AnimContent& content) {
    const IlbmContent& first = content.first;
    const int w = first.image.width;
    const int h = first.image.height;
    Bytes body = iff_form("ILBM", ilbm_chunks(first));
    // What each of the two buffers holds; the delta goes into the one not shown.
    Bytes buffers[2] = {planar_planes(first.image, first.depth),
                        planar_planes(first.image, first.depth)};
    int back = 1;
    for (const AnimStep& step : content.steps) {
        // Every step image must match the first frame's width and height, because the deltas index
        // both buffers with its sizes.
        Bytes target = planar_planes(step.image, first.depth);
        Bytes delta = anim_delta(buffers[back], target, w, h, first.depth);
        body = concat({body, anim_frame_form(delta, step.reltime, step.palette, w, h)});
        buffers[back] = target;
        // Both buffers start as the first frame. With double buffering, each delta is taken
        // against the frame two before it, and the first two against the first frame. Otherwise
        // both buffers take the target, so each delta is taken against the frame just before it.
        if (content.double_buffered) {
            back = 1 - back;
        } else {
            buffers[1 - back] = target;
        }
    }
    return iff_form("ANIM", body);
}
