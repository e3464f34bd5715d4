/*
 * Decodes IFF ILBM pictures and ANIM animations from a whole file buffer into a Picture, and steps
 * animations through their delta frames. decode_file checks the FORM header, clips reads to the
 * FORM's end and picks the decoder: an ILBM has its chunks scanned by scan_chunks and is decoded
 * by decode_ilbm, while an ANIM has its first frame FORM decoded the same way and every later FORM
 * with a DLTA recorded as an AnimFrame of offsets into the file data. The Picture keeps that data,
 * so picture_apply_frame can read deltas and palettes later. It writes into the plane set not
 * shown, and picture_flip then shows that set and marks the colour indices stale.
 */
#include "picture/picture.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/chunks.h"

namespace {

// A recorded chunk: where its data starts in the file and its clipped length.
struct ChunkRef {
    bool present = false;
    size_t offset = 0;
    size_t length = 0;
};

// The chunks recognised in one FORM body.
struct FormChunks {
    ChunkRef bmhd, cmap, camg, body, dlta;
    // Stays 1 when the FORM has no usable ANHD; otherwise it is the big-endian 32-bit value at
    // byte 14 of the ANHD, later stored as the frame's delay.
    uint32_t reltime = 1;
};

// Scans the chunks of one FORM body between `start` and `end`. ANHD and DLTA count only
// inside an animation frame.
void scan_chunks(const ByteCursor& file, size_t start, size_t end, bool anim_frame,
                 FormChunks* out) {
    auto walk = walk_chunks(file, ChunkStyle::iff, start, end);
    Chunk chunk;
    while (walk.next(chunk)) {
        const size_t data = static_cast<size_t>(chunk.data);
        const size_t length = static_cast<size_t>(chunk.length);
        // A later chunk with the same tag replaces an earlier one, as long as it passes its length
        // check, so the last valid one wins.
        ChunkRef ref{true, data, length};
        switch (chunk.tag) {
            case chunk_tag("BMHD"):
                // A BMHD shorter than 20 bytes is ignored, and decode_ilbm then reports it as
                // missing; 20 bytes covers every field read, up to offset 10.
                if (length >= 20) out->bmhd = ref;
                break;
            case chunk_tag("CMAP"):
                out->cmap = ref;
                break;
            case chunk_tag("CAMG"):
                if (length >= 4) out->camg = ref;
                break;
            case chunk_tag("BODY"):
                out->body = ref;
                break;
            case chunk_tag("ANHD"):
                // 18 bytes are needed so the 32-bit value at offset 14 lies inside the chunk.
                if (anim_frame && length >= 18) out->reltime = file.be32_at(data + 14);
                break;
            case chunk_tag("DLTA"):
                if (anim_frame) out->dlta = ref;
                break;
            default:
                break;
        }
    }
}

// Applies CMAP data to the palette from entry 0 on. Values whose low nibbles are all zero
// are 4-bit values and are widened (0xF0 becomes 0xFF).
void apply_palette_chunk(uint32_t* palette, ByteCursor cmap) {
    // A trailing partial triple is dropped and at most 256 entries are used: a 50-byte CMAP gives
    // 16 entries.
    size_t entries = std::min<size_t>(cmap.size / 3, 256);
    if (entries == 0) return;
    // The whole CMAP is treated as 4-bit only when every byte has a zero low nibble; a single byte
    // with low bits set keeps all values as they are.
    bool four_bit = true;
    for (size_t i = 0; i < entries * 3; ++i) {
        if (cmap.u8_at(i) & 0x0F) {
            four_bit = false;
            break;
        }
    }
    for (size_t i = 0; i < entries; ++i) {
        uint32_t c[3];
        for (int k = 0; k < 3; ++k) {
            c[k] = cmap.u8_at(3 * i + k);
            // Copying the high nibble into the low one widens each value, so 0xA0 becomes 0xAA.
            if (four_bit) c[k] |= c[k] >> 4;
        }
        palette[i] = (c[0] << 16) | (c[1] << 8) | c[2];
    }
}

// Fills `row` (row_bytes bytes) from ByteRun1 data. Stops early when the data is used up,
// leaving the rest of the row as it was. False when the data ran out before the row was
// whole (a repeat run without its value byte counts as running out).
bool unpack_byterun1_row(ByteCursor* body, uint8_t* row, size_t row_bytes) {
    size_t filled = 0;
    bool whole = true;
    while (filled < row_bytes && !body->at_end()) {
        // The control byte is read as signed: 0..127 copies n + 1 literal bytes, -1..-127 repeats
        // the next byte 1 - n times (n = -3 gives 4 copies), and -128 does nothing.
        int n = static_cast<int8_t>(body->u8());
        if (n >= 0) {
            size_t count = static_cast<size_t>(n) + 1;
            // The copy is limited by both the data left and the room left in the row.
            size_t take = std::min({count, body->left(), row_bytes - filled});
            std::memcpy(row + filled, body->here(), take);
            filled += take;
            body->skip(count);  // bytes past the row end are read and dropped
        } else if (n != -128) {
            size_t count = static_cast<size_t>(1 - n);
            whole = whole && !body->at_end();
            uint8_t value = body->u8();
            // A repeat run longer than the row is clipped, and its excess is dropped instead of
            // carried into the next row.
            size_t take = std::min(count, row_bytes - filled);
            std::memset(row + filled, value, take);
            filled += take;
        }
    }
    // The result is false when the data ran out, or when the row has fewer than row_bytes bytes
    // written.
    return whole && filled == row_bytes;
}

// Decodes one FORM as an ILBM into `pic`. False when BMHD or BODY is missing or the size or
// plane count is out of range.
bool decode_ilbm(const ByteCursor& file, const FormChunks& chunks, Picture* pic, std::string* why,
                 std::string* damage) {
    if (!chunks.bmhd.present) {
        set_reason(why, "no BMHD chunk of 20 bytes");
        return false;
    }
    if (!chunks.body.present) {
        set_reason(why, "no BODY chunk");
        return false;
    }
    ByteCursor bmhd = file.window(chunks.bmhd.offset, chunks.bmhd.length);
    int32_t w = bmhd.be16_at(0);
    int32_t h = bmhd.be16_at(2);
    int32_t planes = bmhd.u8_at(8);
    uint8_t masking = bmhd.u8_at(9);
    uint8_t compression = bmhd.u8_at(10);
    // Width and height come from unsigned 16-bit fields, so they can't be negative; only 0 or a
    // size past PICTURE_MAX_SIZE is rejected.
    if (w == 0 || w > PICTURE_MAX_SIZE || h == 0 || h > PICTURE_MAX_SIZE) {
        set_reason(why, "size %d x %d out of range", w, h);
        return false;
    }
    if (planes == 0 || planes > PICTURE_MAX_DEPTH) {
        set_reason(why, "%d bit planes", planes);
        return false;
    }
    pic->width = w;
    pic->height = h;
    pic->depth = planes;
    // Rows are padded to a whole number of 16-bit words: width 320 gives 40 bytes, width 321 gives
    // 42, and width 1 gives 2.
    pic->row_bytes = ((w + 15) >> 3) & ~1;

    if (chunks.camg.present) {
        uint32_t camg = file.be32_at(chunks.camg.offset);
        // HAM and half-brite both need exactly 6 planes, and the HAM bit excludes half-brite.
        // Interlace and hires are also set by size alone.
        pic->ham = (camg & 0x800) && planes == 6;
        pic->half_brite = (camg & 0x80) && !(camg & 0x800) && planes == 6;
        pic->interlaced = (camg & 0x4) || h >= 400;
        pic->hires = (camg & 0x8000) || w >= 640;
    } else {
        pic->ham = false;
        pic->half_brite = false;
        pic->interlaced = h >= 400;
        pic->hires = w >= 640;
    }

    // A default palette of alternating black and white fills the entries, and CMAP then overwrites
    // only the entries it covers.
    for (int i = 0; i < 256; ++i)
        pic->palette[i] = (i & 1) ? 0xFFFFFFu : 0x000000u;
    if (chunks.cmap.present && chunks.cmap.length >= 3) {
        apply_palette_chunk(pic->palette, file.window(chunks.cmap.offset, chunks.cmap.length));
    }
    // Runs after CMAP, so entries 32 to 63 always become the first 32 at half brightness (0xFF8040
    // gives 0x7F4020), whatever CMAP held there.
    if (pic->half_brite) {
        for (int i = 32; i < 64; ++i)
            pic->palette[i] = (pic->palette[i - 32] >> 1) & 0x7F7F7F;
    }

    size_t row_bytes = static_cast<size_t>(pic->row_bytes);
    size_t height = static_cast<size_t>(h);
    // Planes are stored plane after plane: row y of plane p starts at (p × height + y) ×
    // row_bytes, which is the layout rebuild_pixels reads.
    size_t set_size = row_bytes * static_cast<size_t>(planes) * height;
    pic->planes[0].assign(set_size, 0);
    pic->pixels.assign(static_cast<size_t>(w) * height, 0);
    pic->pixels_valid = false;
    // Allocated once and kept between rows: a row cut short by the end of ByteRun1 data
    // keeps the bytes of the row decoded before it.
    std::vector<uint8_t> row(row_bytes, 0);

    ByteCursor body = file.window(chunks.body.offset, chunks.body.length);
    // With masking 1 each row carries one more plane. It is decoded to keep the BODY stream in
    // step, then dropped by the p < planes check.
    int stored_planes = planes + (masking == 1 ? 1 : 0);
    for (size_t y = 0; y < height; ++y) {
        for (int p = 0; p < stored_planes; ++p) {
            bool whole = true;
            if (compression == 1) {
                whole = unpack_byterun1_row(&body, row.data(), row_bytes);
            } else {
                whole = body.has(row_bytes);
                body.bytes(row.data(), row_bytes);
            }
            // A short row adds a damage note but decoding goes on; the row buffer still holds the
            // earlier bytes for the part that is missing.
            if (!whole) note_damage(damage, "truncated (BODY ends at row %zu of %d)", y, h);
            if (p < planes) {
                std::memcpy(&pic->planes[0][(static_cast<size_t>(p) * height + y) * row_bytes],
                            row.data(), row_bytes);
            }
        }
    }
    // Set 1 starts as a copy of set 0, so the first delta written to the back set builds on the
    // first frame's image.
    pic->planes[1] = pic->planes[0];
    pic->shown = 0;
    return true;
}

bool decode_anim(const ByteCursor& file, Picture* pic, std::string* why, std::string* damage) {
    size_t end = file.size;
    if (end < 20) {
        set_reason(why, "ANIM shorter than 20 bytes");
        return false;
    }

    // A first pass counts the FORMs only to reserve room for frames; a second pass decodes them.
    size_t form_count = 0;
    Chunk chunk;
    for (auto walk = walk_chunks(file, ChunkStyle::iff, 12, end); walk.next(chunk);)
        if (chunk.tag == chunk_tag("FORM")) ++form_count;
    if (form_count == 0) {
        set_reason(why, "ANIM without frames");
        return false;
    }
    pic->frames.reserve(form_count);

    bool have_first = false;
    for (auto walk = walk_chunks(file, ChunkStyle::iff, 12, end); walk.next(chunk);) {
        // A FORM needs 12 bytes from its start, for its header and type, before its inner chunks
        // are scanned.
        if (chunk.tag == chunk_tag("FORM") && end - chunk.start >= 12) {
            const size_t form_end = static_cast<size_t>(chunk.data + chunk.length);
            FormChunks chunks;
            scan_chunks(file, static_cast<size_t>(chunk.start) + 12, form_end, true, &chunks);
            if (!have_first) {
                if (!decode_ilbm(file, chunks, pic, why, damage)) return false;
                have_first = true;
            } else if (chunks.dlta.present) {
                AnimFrame frame;
                frame.delta_offset = static_cast<uint32_t>(chunks.dlta.offset);
                frame.delta_length = static_cast<uint32_t>(chunks.dlta.length);
                frame.delay_jiffies = chunks.reltime;
                if (chunks.cmap.present) {
                    frame.has_frame_palette = true;
                    frame.frame_palette_offset = static_cast<uint32_t>(chunks.cmap.offset);
                    frame.frame_palette_length = static_cast<uint32_t>(chunks.cmap.length);
                }
                pic->frames.push_back(frame);
            }
        }
    }
    // Frame FORMs whose header is cut off by the end of the file leave nothing to show.
    if (!have_first) {
        set_reason(why, "first frame cut off");
        return false;
    }
    // Counts the delta frames only; the first frame, decoded into the planes, is not among them.
    pic->frame_count = static_cast<int32_t>(pic->frames.size());
    return true;
}

PicturePtr decode_file(FileBuffer data, uint64_t size, std::string* why, std::string* damage) {
    ByteCursor whole(data.get(), static_cast<size_t>(size));
    if (size < 12 || !whole.tag_at(0, "FORM")) {
        set_reason(why, "not an IFF file");
        return nullptr;
    }
    // The declared FORM end is clipped to the real size: a FORM declaring 1000 bytes in a 600-byte
    // file gives end 600, and the note reports 408 bytes.
    uint64_t form_end = 8 + uint64_t{whole.be32_at(4)};
    size_t end = static_cast<size_t>(std::min<uint64_t>(form_end, size));

    auto pic = std::make_unique<Picture>();
    pic->file_data = std::move(data);
    pic->file_size = size;
    // The file cursor stops at the clipped FORM end, while the type tag is read through `whole`,
    // which spans the full size.
    ByteCursor file(pic->file_data.get(), end);
    if (whole.tag_at(8, "ILBM")) {
        FormChunks chunks;
        scan_chunks(file, 12, end, false, &chunks);
        if (!decode_ilbm(file, chunks, pic.get(), why, damage)) return nullptr;
    } else if (whole.tag_at(8, "ANIM")) {
        if (!decode_anim(file, pic.get(), why, damage)) return nullptr;
    } else {
        set_reason(why, "IFF FORM of type '%s', not ILBM or ANIM", tag_text(whole.be32_at(8)).text);
        return nullptr;
    }
    if (form_end > size)
        note_damage(damage, "truncated (the file ends %llu bytes before its FORM does)",
                    static_cast<unsigned long long>(form_end - size));
    return pic;
}

}  // namespace

PicturePtr picture_load(const char* path, std::string* why, std::string* damage) {
    uint64_t size = 0;
    FileBuffer data = load_whole_file(path, &size);
    if (!data) {
        set_reason(why, "cannot be read");
        return nullptr;
    }
    return decode_file(std::move(data), size, why, damage);
}

PicturePtr picture_load_bytes(const uint8_t* bytes, size_t size, std::string* why,
                              std::string* damage) {
    // The buffer is zeroed and 16 bytes longer than the data copied into it.
    FileBuffer data(static_cast<uint8_t*>(calloc_or_die(size + 16, 1)));
    if (size) std::memcpy(data.get(), bytes, size);
    return decode_file(std::move(data), size, why, damage);
}

void picture_free(PicturePtr& picture) {
    picture.reset();
}

void picture_apply_frame(Picture* pic, int32_t n, std::string* damage) {
    if (!pic || n < 0 || n >= pic->frame_count) return;
    const AnimFrame& frame = pic->frames[static_cast<size_t>(n)];
    ByteCursor whole(pic->file_data.get(), static_cast<size_t>(pic->file_size));
    ByteCursor delta = whole.window(frame.delta_offset, frame.delta_length);

    // The delta needs at least 64 bytes. The 32-bit big-endian value at 4p is where plane p's data
    // starts, and 0 leaves that plane unchanged.
    if (delta.size >= 64) {
        const size_t height = static_cast<size_t>(pic->height);
        const size_t row_bytes = static_cast<size_t>(pic->row_bytes);
        // Writes go to the set that is not shown, so they appear only after picture_flip.
        uint8_t* back = pic->planes[1 - pic->shown].data();
        int planes = std::min(pic->depth, 8);
        bool stopped = false;
        bool cut = false;  // the data ended before the plane was whole
        for (int p = 0; p < planes && !stopped; ++p) {
            size_t start = delta.be32_at(4 * static_cast<size_t>(p));
            if (start != 0 && start >= delta.size)
                note_damage(damage, "damaged (delta frame %d of %d points past its data)", n + 1,
                            pic->frame_count);
            if (start == 0 || start >= delta.size) continue;
            delta.seek(start);
            uint8_t* plane = back + static_cast<size_t>(p) * height * row_bytes;
            size_t col = 0;
            // Each column byte has an op count and then its ops: 0 takes a count and a value to
            // fill down the column, 1 to 127 skips that many rows, and 0x80 or more copies the
            // next op & 0x7F bytes down the column. With 0x83 a b c, three rows get a, b and c.
            for (; col < row_bytes && !delta.at_end() && !stopped; ++col) {
                unsigned ops = delta.u8();
                size_t row = 0;
                unsigned i = 0;
                for (; i < ops && !delta.at_end(); ++i) {
                    unsigned op = delta.u8();
                    if (op == 0) {
                        if (!delta.has(2)) {
                            stopped = true;  // a cut same-run ends the whole frame
                            break;
                        }
                        size_t count = delta.u8();
                        uint8_t value = delta.u8();
                        for (size_t k = 0; k < count; ++k, ++row) {
                            // Rows past the height still use up their data, but nothing is written
                            // for them.
                            if (row < height) plane[row * row_bytes + col] = value;
                        }
                    } else if (op < 0x80) {
                        row += op;
                    } else {
                        size_t count = op & 0x7F;
                        size_t k = 0;
                        for (; k < count && !delta.at_end(); ++k, ++row) {
                            uint8_t value = delta.u8();
                            if (row < height) plane[row * row_bytes + col] = value;
                        }
                        cut = cut || k < count;
                    }
                }
                cut = cut || i < ops;
            }
            // Fewer columns than row_bytes means the plane's data ended early.
            cut = cut || col < row_bytes;
        }
        if (cut)
            note_damage(damage, "truncated (delta frame %d of %d ends early)", n + 1,
                        pic->frame_count);
    }

    // The frame's palette changes pic->palette at once, not at the flip; compose's refresh notices
    // the change by comparing it with drawn_palette.
    if (frame.has_frame_palette && frame.frame_palette_length >= 3) {
        apply_palette_chunk(pic->palette,
                            whole.window(frame.frame_palette_offset, frame.frame_palette_length));
    }
}

void picture_flip(Picture* pic) {
    if (!pic) return;
    // The flag is cleared so the next draw or refresh rebuilds the colour indices from the newly
    // shown set.
    pic->shown = 1 - pic->shown;
    pic->pixels_valid = false;
}

void picture_rewind(Picture* pic) {
    if (!pic) return;
    // Copies the current set 0 over set 1 and shows set 0; the palette is left as the last frame
    // set it.
    pic->planes[1] = pic->planes[0];
    pic->shown = 0;
    pic->pixels_valid = false;
}
