#include "picture/compose.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define VORNEX_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr int POINTER_SIZE = 11;
// K black, W white, G grey, . transparent; the hot spot is the top-left cell.
constexpr const char* POINTER_SHAPE[POINTER_SIZE] = {
    "KKKKKK.....", "KGGGGGK....", "KWWWWGK....", "KWWWGK.....", "KWWWWGK....", "KWWKWWGK...",
    ".KK.KWWGK..", ".....KWWGK.", "......KWWGK", ".......KWWK", "........K..",
};

uint32_t pointer_colour(char cell) {
    switch (cell) {
        case 'W':
            return 0xFFFFFF;
        case 'G':
            return 0xA0A0A0;
        default:
            return 0x000000;
    }
}

// Columns of the FrameBuffer a picture row covers: hires pictures pair their pixels.
int32_t drawn_width(const Picture& pic) {
    return std::min(FRAME_WIDTH, pic.hires ? pic.width / 2 : pic.width);
}

// Picture rows that reach the FrameBuffer.
int32_t drawn_rows(const Picture& pic) {
    return std::min(pic.height, pic.interlaced ? FRAME_HEIGHT : FRAME_HEIGHT / 2);
}

uint32_t average(uint32_t a, uint32_t b) {
    return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
}

#if VORNEX_SSE2
// Swaps the `shift`-bit blocks selected by `mask` between a (upper) and b (lower) in every
// byte lane: one stage of an 8 × 8 bit transpose.
inline void swap_bit_blocks(__m128i& a, __m128i& b, int shift, __m128i mask) {
    __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(a, shift), b), mask);
    b = _mm_xor_si128(b, t);
    a = _mm_xor_si128(a, _mm_slli_epi16(t, shift));
}

// Turns 16 bytes of each of 8 planes (128 pixels) into 128 colour indices. First an 8 × 8
// bit transpose inside every byte lane (register r then holds pixel 8k + 7 - r in lane k),
// then the lanes are interleaved into pixel order.
inline void planes_to_indices(__m128i v0, __m128i v1, __m128i v2, __m128i v3, __m128i v4,
                              __m128i v5, __m128i v6, __m128i v7, uint8_t* out) {
    const __m128i m4 = _mm_set1_epi8(0x0F), m2 = _mm_set1_epi8(0x33), m1 = _mm_set1_epi8(0x55);
    swap_bit_blocks(v0, v4, 4, m4);
    swap_bit_blocks(v1, v5, 4, m4);
    swap_bit_blocks(v2, v6, 4, m4);
    swap_bit_blocks(v3, v7, 4, m4);
    swap_bit_blocks(v0, v2, 2, m2);
    swap_bit_blocks(v1, v3, 2, m2);
    swap_bit_blocks(v4, v6, 2, m2);
    swap_bit_blocks(v5, v7, 2, m2);
    swap_bit_blocks(v0, v1, 1, m1);
    swap_bit_blocks(v2, v3, 1, m1);
    swap_bit_blocks(v4, v5, 1, m1);
    swap_bit_blocks(v6, v7, 1, m1);

    __m128i* dst = reinterpret_cast<__m128i*>(out);
    auto interleave = [&](__m128i a, __m128i b, __m128i c, __m128i d, int at) {
        __m128i ab_lo = _mm_unpacklo_epi16(a, b), ab_hi = _mm_unpackhi_epi16(a, b);
        __m128i cd_lo = _mm_unpacklo_epi16(c, d), cd_hi = _mm_unpackhi_epi16(c, d);
        _mm_storeu_si128(dst + at + 0, _mm_unpacklo_epi32(ab_lo, cd_lo));
        _mm_storeu_si128(dst + at + 1, _mm_unpackhi_epi32(ab_lo, cd_lo));
        _mm_storeu_si128(dst + at + 2, _mm_unpacklo_epi32(ab_hi, cd_hi));
        _mm_storeu_si128(dst + at + 3, _mm_unpackhi_epi32(ab_hi, cd_hi));
    };
    interleave(_mm_unpacklo_epi8(v7, v6), _mm_unpacklo_epi8(v5, v4), _mm_unpacklo_epi8(v3, v2),
               _mm_unpacklo_epi8(v1, v0), 0);
    interleave(_mm_unpackhi_epi8(v7, v6), _mm_unpackhi_epi8(v5, v4), _mm_unpackhi_epi8(v3, v2),
               _mm_unpackhi_epi8(v1, v0), 4);
}

// 16 bytes of a plane row from `src`, of which `have` exist; the rest reads as 0.
inline __m128i load_plane_bytes(const uint8_t* src, size_t have) {
    if (have == 16) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    if (have == 8) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src));
    alignas(16) uint8_t part[16] = {};
    std::memcpy(part, src, have);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(part));
}
#endif

// Rebuilds `pixels` from the shown plane set.
void rebuild_pixels(Picture* pic) {
    const size_t width = static_cast<size_t>(pic->width);
    const size_t height = static_cast<size_t>(pic->height);
    const size_t row_bytes = static_cast<size_t>(pic->row_bytes);
    const int depth = pic->depth;
    const uint8_t* set = pic->planes[pic->shown].data();
#if VORNEX_SSE2
    // Planes past the depth read from a row of zeros.
    alignas(16) static const uint8_t no_plane[PICTURE_MAX_SIZE / 8] = {};
    const size_t plane_size = height * row_bytes;
    const uint8_t* plane[8];
    for (int p = 0; p < 8; ++p)
        plane[p] = p < depth ? set + p * plane_size : no_plane;
#endif
    for (size_t y = 0; y < height; ++y) {
        uint8_t* out = pic->pixels.data() + y * width;
#if VORNEX_SSE2
        const size_t at = y * row_bytes;
        auto row_of = [&](int p) { return plane[p] == no_plane ? no_plane : plane[p] + at; };
        const uint8_t* r0 = row_of(0);
        const uint8_t* r1 = row_of(1);
        const uint8_t* r2 = row_of(2);
        const uint8_t* r3 = row_of(3);
        const uint8_t* r4 = row_of(4);
        const uint8_t* r5 = row_of(5);
        const uint8_t* r6 = row_of(6);
        const uint8_t* r7 = row_of(7);
        for (size_t b = 0; b < row_bytes && b * 8 < width; b += 16) {
            const size_t have = std::min<size_t>(16, row_bytes - b);
            const size_t first = b * 8;
            const size_t count = std::min<size_t>(128, width - first);
            alignas(16) uint8_t block[128];
            uint8_t* dst = count == 128 ? out + first : block;
            auto load = [&](const uint8_t* r) {
                return have == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + b))
                                  : load_plane_bytes(r + b, have);
            };
            planes_to_indices(load(r0), load(r1), load(r2), load(r3), load(r4), load(r5), load(r6),
                              load(r7), dst);
            if (count < 128) std::memcpy(out + first, block, count);
        }
#else
        std::memset(out, 0, width);
        for (int p = 0; p < depth; ++p) {
            const uint8_t* src = set + (static_cast<size_t>(p) * height + y) * row_bytes;
            for (size_t x = 0; x < width; ++x) {
                if (src[x >> 3] & (0x80 >> (x & 7))) out[x] |= static_cast<uint8_t>(1 << p);
            }
        }
#endif
    }
}

// out[k] = pal[idx[k]] for k < n, eight at a time.
void look_up_colours(const uint32_t* pal, const uint8_t* idx, uint32_t* out, int32_t n) {
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint32_t c0 = pal[idx[k]], c1 = pal[idx[k + 1]], c2 = pal[idx[k + 2]], c3 = pal[idx[k + 3]],
                 c4 = pal[idx[k + 4]], c5 = pal[idx[k + 5]], c6 = pal[idx[k + 6]],
                 c7 = pal[idx[k + 7]];
        out[k] = c0;
        out[k + 1] = c1;
        out[k + 2] = c2;
        out[k + 3] = c3;
        out[k + 4] = c4;
        out[k + 5] = c5;
        out[k + 6] = c6;
        out[k + 7] = c7;
    }
    for (; k < n; ++k)
        out[k] = pal[idx[k]];
}

// The colours of drawn row y: one per FrameBuffer column the row covers.
void row_colours(const Picture& pic, int32_t y, uint32_t* out) {
    const int32_t dw = drawn_width(pic);
    const uint8_t* idx =
        pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.width);
    const uint32_t* pal = pic.palette;
    if (pic.ham) {
        uint32_t held[2 * FRAME_WIDTH];
        const int32_t need = pic.hires ? 2 * dw : dw;
        uint32_t colour = pal[0];
        for (int32_t x = 0; x < need; ++x) {
            uint32_t v = idx[x];
            uint32_t level = (v & 15) * 0x11;
            switch (v >> 4) {
                case 0:
                    colour = pal[v];
                    break;
                case 1:
                    colour = (colour & 0xFFFF00) | level;
                    break;
                case 2:
                    colour = (colour & 0x00FFFF) | (level << 16);
                    break;
                default:
                    colour = (colour & 0xFF00FF) | (level << 8);
                    break;
            }
            held[x] = colour;
        }
        if (pic.hires) {
            for (int32_t k = 0; k < dw; ++k)
                out[k] = average(held[2 * k], held[2 * k + 1]);
        } else {
            std::memcpy(out, held, static_cast<size_t>(dw) * sizeof(uint32_t));
        }
    } else if (pic.hires) {
        for (int32_t k = 0; k < dw; ++k)
            out[k] = average(pal[idx[2 * k]], pal[idx[2 * k + 1]]);
    } else {
        look_up_colours(pal, idx, out, dw);
    }
}

// The compose module's state: what was composed for the last frame, kept while its
// pictures draw the same. Rows are 320 pixels, one per FrameBuffer row pair, or one per
// FrameBuffer row when a layer is interlaced.
struct ComposeState {
    uint64_t last_serial = 0;  // the last `drawn_serial` handed out
    // Overlays 1 to 3 composed together (black where none is drawn), and for every row the
    // runs of columns that one of them covers.
    std::vector<uint32_t> overlay_rows;
    std::vector<uint16_t> overlay_runs;  // [start, end) column pairs, row after row
    std::vector<uint32_t> overlay_run_starts;
    const Picture* overlays[3] = {};
    uint64_t overlay_serials[3] = {};
    bool overlay_pairs = true;
    bool overlays_valid = false;
    // All layers composed, without pointer and fade.
    std::vector<uint32_t> rows;
    std::vector<int32_t> extents;  // columns from extents[row] on are black
    const Picture* main = nullptr;
    uint64_t main_serial = 0;
    bool pairs = true;
    bool valid = false;
};

// Constant-initialised where the standard library's std::vector allows it (libc++ before
// version 15 does not).
#if defined(__cpp_lib_constexpr_vector)
constinit
#endif
    ComposeState compose;

// Brings `pixels` up to date and gives the picture a new serial when what it draws may have
// changed.
void refresh(Picture* pic) {
    bool changed = pic->drawn_serial == 0;
    if (!pic->pixels_valid) {
        rebuild_pixels(pic);
        pic->pixels_valid = true;
        changed = true;
    }
    if (std::memcmp(pic->drawn_palette, pic->palette, sizeof pic->palette) != 0) {
        std::memcpy(pic->drawn_palette, pic->palette, sizeof pic->palette);
        changed = true;
    }
    if (changed) pic->drawn_serial = ++compose.last_serial;
}

// Makes the colours and runs of keyed drawing for the picture's current serial.
void prepare_keyed(Picture* pic) {
    if (pic->keyed_serial == pic->drawn_serial) return;
    const int32_t dw = drawn_width(*pic);
    const int32_t rows = drawn_rows(*pic);
    const size_t width = static_cast<size_t>(pic->width);
    pic->keyed_colours.resize(static_cast<size_t>(rows) * static_cast<size_t>(dw));
    pic->keyed_runs.clear();
    pic->keyed_run_starts.resize(static_cast<size_t>(rows) + 1);
    for (int32_t y = 0; y < rows; ++y) {
        row_colours(*pic, y,
                    pic->keyed_colours.data() + static_cast<size_t>(y) * static_cast<size_t>(dw));
        const uint8_t* idx = pic->pixels.data() + static_cast<size_t>(y) * width;
        auto drawn = [&](int32_t k) {
            return pic->hires ? (idx[2 * k] | idx[2 * k + 1]) != 0 : idx[k] != 0;
        };
        pic->keyed_run_starts[static_cast<size_t>(y)] =
            static_cast<uint32_t>(pic->keyed_runs.size());
        int32_t k = 0;
        while (k < dw) {
            while (k < dw && !drawn(k))
                ++k;
            if (k == dw) break;
            int32_t start = k;
            while (k < dw && drawn(k))
                ++k;
            pic->keyed_runs.push_back(static_cast<uint16_t>(start));
            pic->keyed_runs.push_back(static_cast<uint16_t>(k));
        }
    }
    pic->keyed_run_starts[static_cast<size_t>(rows)] =
        static_cast<uint32_t>(pic->keyed_runs.size());
    pic->keyed_serial = pic->drawn_serial;
}

// Writes the non-key pixels of drawn row y into a FrameBuffer row; returns the column after
// the last one written (0 when none).
int32_t put_keyed_row(const Picture& pic, int32_t y, uint32_t* dst) {
    const size_t dw = static_cast<size_t>(drawn_width(pic));
    const uint32_t* src = pic.keyed_colours.data() + static_cast<size_t>(y) * dw;
    const uint16_t* run = pic.keyed_runs.data() + pic.keyed_run_starts[static_cast<size_t>(y)];
    const uint16_t* end = pic.keyed_runs.data() + pic.keyed_run_starts[static_cast<size_t>(y) + 1];
    int32_t last = 0;
    for (; run < end; run += 2) {
        std::memcpy(dst + run[0], src + run[0], (run[1] - run[0]) * sizeof(uint32_t));
        last = run[1];
    }
    return last;
}

void draw(Picture* pic, FrameBuffer* frame, bool keyed) {
    if (!pic || !frame) return;
    refresh(pic);
    if (keyed) prepare_keyed(pic);
    const int32_t rows = drawn_rows(*pic);
    const size_t row_size = static_cast<size_t>(drawn_width(*pic)) * sizeof(uint32_t);
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* first = frame->pixels + (pic->interlaced ? y : 2 * y) * FRAME_WIDTH;
        uint32_t* second = pic->interlaced ? nullptr : first + FRAME_WIDTH;
        if (keyed) {
            put_keyed_row(*pic, y, first);
            if (second) put_keyed_row(*pic, y, second);
        } else {
            row_colours(*pic, y, first);
            if (second) std::memcpy(second, first, row_size);
        }
    }
}

// Composes overlays 1 to 3 of `set` (already prepared for keyed drawing).
void build_overlays(Picture* const* set, bool pairs) {
    const int32_t count = pairs ? FRAME_HEIGHT / 2 : FRAME_HEIGHT;
    compose.overlay_rows.assign(static_cast<size_t>(count) * FRAME_WIDTH, 0);
    compose.overlay_runs.clear();
    compose.overlay_run_starts.resize(static_cast<size_t>(count) + 1);
    for (int32_t row = 0; row < count; ++row) {
        uint32_t* out = compose.overlay_rows.data() + static_cast<size_t>(row) * FRAME_WIDTH;
        const int32_t r = pairs ? 2 * row : row;
        uint8_t covered[FRAME_WIDTH + 1] = {};
        for (int i = 1; i < 4; ++i) {
            const Picture* pic = set[i];
            if (!pic) continue;
            const int32_t y = pic->interlaced ? r : r / 2;
            if (y >= drawn_rows(*pic)) continue;
            put_keyed_row(*pic, y, out);
            const uint16_t* run =
                pic->keyed_runs.data() + pic->keyed_run_starts[static_cast<size_t>(y)];
            const uint16_t* end =
                pic->keyed_runs.data() + pic->keyed_run_starts[static_cast<size_t>(y) + 1];
            for (; run < end; run += 2)
                std::memset(covered + run[0], 1, run[1] - run[0]);
        }
        compose.overlay_run_starts[static_cast<size_t>(row)] =
            static_cast<uint32_t>(compose.overlay_runs.size());
        for (int32_t k = 0; k < FRAME_WIDTH;) {
            if (!covered[k]) {
                ++k;
                continue;
            }
            int32_t start = k;
            while (covered[k])
                ++k;  // covered[FRAME_WIDTH] is 0
            compose.overlay_runs.push_back(static_cast<uint16_t>(start));
            compose.overlay_runs.push_back(static_cast<uint16_t>(k));
        }
    }
    compose.overlay_run_starts[static_cast<size_t>(count)] =
        static_cast<uint32_t>(compose.overlay_runs.size());
}

// Composes row `row` of compose.rows from the main picture and the composed overlays. Main
// picture colours are worked out only where no overlay covers them.
void build_row(const Picture* main, int32_t row, bool pairs) {
    uint32_t* out = compose.rows.data() + static_cast<size_t>(row) * FRAME_WIDTH;
    const uint32_t* over = compose.overlay_rows.data() + static_cast<size_t>(row) * FRAME_WIDTH;
    const uint16_t* run =
        compose.overlay_runs.data() + compose.overlay_run_starts[static_cast<size_t>(row)];
    const uint16_t* end =
        compose.overlay_runs.data() + compose.overlay_run_starts[static_cast<size_t>(row) + 1];
    const int32_t over_extent = run < end ? end[-1] : 0;
    const int32_t r = pairs ? 2 * row : row;
    const int32_t y = main ? (main->interlaced ? r : r / 2) : 0;
    if (!main || y >= drawn_rows(*main)) {
        std::memcpy(out, over, FRAME_WIDTH * sizeof(uint32_t));
        compose.extents[static_cast<size_t>(row)] = over_extent;
        return;
    }
    const int32_t dw = drawn_width(*main);
    auto copy_runs = [&] {
        for (const uint16_t* k = run; k < end; k += 2) {
            std::memcpy(out + k[0], over + k[0], (k[1] - k[0]) * sizeof(uint32_t));
        }
    };
    if (main->ham || main->hires) {
        row_colours(*main, y, out);
        std::memset(out + dw, 0, static_cast<size_t>(FRAME_WIDTH - dw) * sizeof(uint32_t));
        copy_runs();
    } else {
        const uint8_t* idx =
            main->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(main->width);
        // Columns [from, to) that no overlay covers: the main picture's colours, black past it.
        auto fill = [&](int32_t from, int32_t to) {
            int32_t split = std::clamp(dw, from, to);
            look_up_colours(main->palette, idx + from, out + from, split - from);
            std::memset(out + split, 0, static_cast<size_t>(to - split) * sizeof(uint32_t));
        };
        int32_t pos = 0;
        for (const uint16_t* k = run; k < end; k += 2) {
            fill(pos, k[0]);
            std::memcpy(out + k[0], over + k[0], (k[1] - k[0]) * sizeof(uint32_t));
            pos = k[1];
        }
        fill(pos, FRAME_WIDTH);
    }
    compose.extents[static_cast<size_t>(row)] = std::max(dw, over_extent);
}

// Copies a composed row whose columns from `extent` on are black.
void store_row(const uint32_t* src, int32_t extent, uint32_t* dst) {
    std::memcpy(dst, src, static_cast<size_t>(extent) * sizeof(uint32_t));
    std::memset(dst + extent, 0, static_cast<size_t>(FRAME_WIDTH - extent) * sizeof(uint32_t));
}

#if !VORNEX_SSE2
// One colour channel of the fade: 6-bit level v = max(0, c / 4 - level), then v × 255 / 63.
uint32_t fade_channel(uint32_t c, int32_t level) {
    int32_t v = static_cast<int32_t>(c >> 2) - level;
    return v > 0 ? static_cast<uint32_t>(v) * 255 / 63 : 0;
}
#endif

// Writes a composed row darkened by `level` (1..63) 6-bit steps to one FrameBuffer row, or
// to two when `second` is given.
void store_faded_row(const uint32_t* src, uint32_t* first, uint32_t* second, int32_t level) {
#if VORNEX_SSE2
    // Per byte, with d = c - 4 × level saturated at 0: the 6-bit level is v = d >> 2 and
    // v × 255 / 63 = 4v + v / 21 = (d AND 0xFC) + (d ≥ 84) + (d ≥ 168); v = 63 needs level 0.
    // Bytes compare as signed, so d is compared with its top bit flipped. The zero top byte
    // stays 0.
    const __m128i sub = _mm_set1_epi8(static_cast<char>(4 * level));
    const __m128i high6 = _mm_set1_epi8(static_cast<char>(0xFC));
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i t84 = _mm_set1_epi8(static_cast<char>(83 ^ 0x80));
    const __m128i t168 = _mm_set1_epi8(static_cast<char>(167 ^ 0x80));
    for (int32_t i = 0; i < FRAME_WIDTH; i += 4) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_subs_epu8(c, sub);
        __m128i ds = _mm_xor_si128(d, flip);
        __m128i out = _mm_and_si128(d, high6);
        out = _mm_sub_epi8(out, _mm_cmpgt_epi8(ds, t84));
        out = _mm_sub_epi8(out, _mm_cmpgt_epi8(ds, t168));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + i), out);
        if (second) _mm_storeu_si128(reinterpret_cast<__m128i*>(second + i), out);
    }
#else
    for (int32_t i = 0; i < FRAME_WIDTH; ++i) {
        uint32_t c = src[i];
        first[i] = (fade_channel((c >> 16) & 0xFF, level) << 16) |
                   (fade_channel((c >> 8) & 0xFF, level) << 8) | fade_channel(c & 0xFF, level);
    }
    if (second) std::memcpy(second, first, FRAME_WIDTH * sizeof(uint32_t));
#endif
}

}  // namespace

void picture_update_pixels(Picture* picture) {
    if (picture) refresh(picture);
}

void picture_draw(Picture* picture, FrameBuffer* frame) {
    draw(picture, frame, false);
}

void picture_draw_keyed(Picture* picture, FrameBuffer* frame) {
    draw(picture, frame, true);
}

PointerColumns pointer_columns(int32_t pointer_x) {
    const int64_t first = std::max<int64_t>(0, -int64_t{pointer_x});
    const int64_t last = std::min<int64_t>(POINTER_SIZE, int64_t{FRAME_WIDTH} - pointer_x);
    if (last <= first) return {0, 0};
    return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

void compose_layers(FrameBuffer* frame, const FrameLayers& layers) {
    Picture* const* set = layers.pictures;
    const int32_t pointer_x = layers.pointer_x;
    const int32_t pointer_y = layers.pointer_y;
    bool pairs = true;  // no interlaced layer: FrameBuffer rows 2y and 2y + 1 are the same
    for (int i = 0; i < 4; ++i) {
        Picture* pic = set[i];
        if (!pic) continue;
        refresh(pic);
        if (i > 0) prepare_keyed(pic);
        if (pic->interlaced) pairs = false;
    }
    bool overlays_same = compose.overlays_valid && compose.overlay_pairs == pairs;
    for (int i = 1; i < 4; ++i) {
        const Picture* pic = set[i];
        overlays_same = overlays_same && compose.overlays[i - 1] == pic &&
                        (!pic || compose.overlay_serials[i - 1] == pic->drawn_serial);
    }
    if (!overlays_same) {
        build_overlays(set, pairs);
        for (int i = 1; i < 4; ++i) {
            compose.overlays[i - 1] = set[i];
            compose.overlay_serials[i - 1] = set[i] ? set[i]->drawn_serial : 0;
        }
        compose.overlay_pairs = pairs;
        compose.overlays_valid = true;
    }
    const Picture* main = set[0];
    const bool rebuild = !overlays_same || !compose.valid || compose.pairs != pairs ||
                         compose.main != main ||
                         (main && compose.main_serial != main->drawn_serial);
    const int32_t count = pairs ? FRAME_HEIGHT / 2 : FRAME_HEIGHT;
    if (rebuild) {
        compose.rows.resize(static_cast<size_t>(count) * FRAME_WIDTH);
        compose.extents.resize(static_cast<size_t>(count));
        compose.main = main;
        compose.main_serial = main ? main->drawn_serial : 0;
        compose.pairs = pairs;
        compose.valid = true;
    }

    const bool pointer = layers.pointer_shown;
    const int32_t level = std::clamp(layers.fade_level, 0, 63);
    const PointerColumns columns = pointer_columns(pointer_x);
    alignas(16) uint32_t line[FRAME_WIDTH];
    for (int32_t row = 0; row < count; ++row) {
        if (rebuild) build_row(main, row, pairs);
        const int32_t r = pairs ? 2 * row : row;
        const uint32_t* src = compose.rows.data() + static_cast<size_t>(row) * FRAME_WIDTH;
        int32_t extent = compose.extents[static_cast<size_t>(row)];
        int64_t j = int64_t{r / 2} - pointer_y;
        if (pointer && j >= 0 && j < POINTER_SIZE) {
            std::memcpy(line, src, sizeof line);
            for (int32_t i = columns.first; i < columns.last; ++i) {
                char cell = POINTER_SHAPE[j][i];
                if (cell != '.') line[pointer_x + i] = pointer_colour(cell);
            }
            src = line;
            extent = FRAME_WIDTH;
        }
        uint32_t* dst = frame->pixels + r * FRAME_WIDTH;
        uint32_t* second = pairs ? dst + FRAME_WIDTH : nullptr;
        if (level) {
            store_faded_row(src, dst, second, level);
        } else {
            store_row(src, extent, dst);
            if (second) store_row(src, extent, second);
        }
    }
}
