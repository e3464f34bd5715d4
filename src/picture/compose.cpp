#include "picture/compose.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"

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
// Turns 16 bytes of each of 8 planes (128 pixels) into 128 colour indices. First an 8 × 8
// bit transpose inside every byte lane (register r then holds pixel 8k + 7 - r in lane k),
// then the lanes are interleaved into pixel order.
void planes_to_indices(__m128i v[8], uint8_t* out) {
    auto swap_blocks = [&](int a, int b, int shift, char mask) {
        __m128i m = _mm_set1_epi8(mask);
        __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(v[a], shift), v[b]), m);
        v[b] = _mm_xor_si128(v[b], t);
        v[a] = _mm_xor_si128(v[a], _mm_slli_epi16(t, shift));
    };
    for (int a = 0; a < 4; ++a)
        swap_blocks(a, a + 4, 4, 0x0F);
    for (int a : {0, 1, 4, 5})
        swap_blocks(a, a + 2, 2, 0x33);
    for (int a : {0, 2, 4, 6})
        swap_blocks(a, a + 1, 1, 0x55);

    __m128i bytes[2][4] = {
        {_mm_unpacklo_epi8(v[7], v[6]), _mm_unpacklo_epi8(v[5], v[4]),
         _mm_unpacklo_epi8(v[3], v[2]), _mm_unpacklo_epi8(v[1], v[0])},
        {_mm_unpackhi_epi8(v[7], v[6]), _mm_unpackhi_epi8(v[5], v[4]),
         _mm_unpackhi_epi8(v[3], v[2]), _mm_unpackhi_epi8(v[1], v[0])},
    };
    for (int half = 0; half < 2; ++half) {
        const __m128i* q = bytes[half];
        __m128i ab_lo = _mm_unpacklo_epi16(q[0], q[1]);
        __m128i ab_hi = _mm_unpackhi_epi16(q[0], q[1]);
        __m128i cd_lo = _mm_unpacklo_epi16(q[2], q[3]);
        __m128i cd_hi = _mm_unpackhi_epi16(q[2], q[3]);
        __m128i* dst = reinterpret_cast<__m128i*>(out + 64 * half);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi32(ab_lo, cd_lo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi32(ab_lo, cd_lo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi32(ab_hi, cd_hi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi32(ab_hi, cd_hi));
    }
}
#endif

// Rebuilds `pixels` from the shown plane set.
void rebuild_pixels(Picture* pic) {
    const size_t width = static_cast<size_t>(pic->width);
    const size_t height = static_cast<size_t>(pic->height);
    const size_t row_bytes = static_cast<size_t>(pic->row_bytes);
    const int depth = pic->depth;
    const uint8_t* set = pic->planes[pic->shown].data();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* out = &pic->pixels[y * width];
#if VORNEX_SSE2
        for (size_t b = 0; b < row_bytes && b * 8 < width; b += 16) {
            size_t have = std::min<size_t>(16, row_bytes - b);
            __m128i v[8];
            for (int p = 0; p < 8; ++p) {
                if (p >= depth) {
                    v[p] = _mm_setzero_si128();
                    continue;
                }
                const uint8_t* src = set + (static_cast<size_t>(p) * height + y) * row_bytes + b;
                if (have == 16) {
                    v[p] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
                } else {
                    alignas(16) uint8_t part[16] = {};
                    std::memcpy(part, src, have);
                    v[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(part));
                }
            }
            size_t first = b * 8;
            size_t count = std::min<size_t>(128, width - first);
            if (count == 128) {
                planes_to_indices(v, out + first);
            } else {
                alignas(16) uint8_t block[128];
                planes_to_indices(v, block);
                std::memcpy(out + first, block, count);
            }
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

// Works out the colours of every drawn row with the current palette.
void build_colours(Picture* pic) {
    const int32_t dw = drawn_width(*pic);
    const int32_t rows = drawn_rows(*pic);
    const size_t width = static_cast<size_t>(pic->width);
    const uint32_t* pal = pic->palette;
    pic->drawn_colours.resize(static_cast<size_t>(rows) * static_cast<size_t>(dw));
    uint32_t ham_row[2 * FRAME_WIDTH];
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* idx = &pic->pixels[static_cast<size_t>(y) * width];
        uint32_t* out = &pic->drawn_colours[static_cast<size_t>(y) * static_cast<size_t>(dw)];
        if (pic->ham) {
            int32_t need = pic->hires ? 2 * dw : dw;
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
                ham_row[x] = colour;
            }
            if (pic->hires) {
                for (int32_t k = 0; k < dw; ++k)
                    out[k] = average(ham_row[2 * k], ham_row[2 * k + 1]);
            } else {
                std::memcpy(out, ham_row, static_cast<size_t>(dw) * sizeof(uint32_t));
            }
        } else if (pic->hires) {
            for (int32_t k = 0; k < dw; ++k)
                out[k] = average(pal[idx[2 * k]], pal[idx[2 * k + 1]]);
        } else {
            for (int32_t k = 0; k < dw; ++k)
                out[k] = pal[idx[k]];
        }
    }
    std::memcpy(pic->drawn_palette, pic->palette, sizeof pic->palette);
    pic->drawn_colours_valid = true;
}

// Finds, row by row, the runs of columns that keyed drawing writes.
void build_runs(Picture* pic) {
    const int32_t dw = drawn_width(*pic);
    const int32_t rows = drawn_rows(*pic);
    const size_t width = static_cast<size_t>(pic->width);
    pic->drawn_runs.clear();
    pic->drawn_run_starts.resize(static_cast<size_t>(rows) + 1);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* idx = &pic->pixels[static_cast<size_t>(y) * width];
        pic->drawn_run_starts[static_cast<size_t>(y)] =
            static_cast<uint32_t>(pic->drawn_runs.size());
        auto drawn = [&](int32_t k) {
            return pic->hires ? (idx[2 * k] | idx[2 * k + 1]) != 0 : idx[k] != 0;
        };
        int32_t k = 0;
        while (k < dw) {
            while (k < dw && !drawn(k))
                ++k;
            if (k == dw) break;
            int32_t start = k;
            while (k < dw && drawn(k))
                ++k;
            pic->drawn_runs.push_back(static_cast<uint16_t>(start));
            pic->drawn_runs.push_back(static_cast<uint16_t>(k));
        }
    }
    pic->drawn_run_starts[static_cast<size_t>(rows)] =
        static_cast<uint32_t>(pic->drawn_runs.size());
    pic->drawn_runs_valid = true;
}

// Brings `pixels` and the drawing cache up to date.
void prepare(Picture* pic, bool keyed) {
    if (!pic->pixels_valid) {
        rebuild_pixels(pic);
        pic->pixels_valid = true;
        pic->drawn_colours_valid = false;
        pic->drawn_runs_valid = false;
    }
    if (!pic->drawn_colours_valid ||
        std::memcmp(pic->drawn_palette, pic->palette, sizeof pic->palette) != 0) {
        build_colours(pic);
    }
    if (keyed && !pic->drawn_runs_valid) build_runs(pic);
}

// Writes drawn row y of a prepared picture into a FrameBuffer row.
void put_row(const Picture& pic, int32_t y, bool keyed, uint32_t* dst) {
    const size_t dw = static_cast<size_t>(drawn_width(pic));
    const uint32_t* src = &pic.drawn_colours[static_cast<size_t>(y) * dw];
    if (!keyed) {
        std::memcpy(dst, src, dw * sizeof(uint32_t));
        return;
    }
    const uint16_t* run = &pic.drawn_runs[pic.drawn_run_starts[static_cast<size_t>(y)]];
    const uint16_t* end = pic.drawn_runs.data() + pic.drawn_run_starts[static_cast<size_t>(y) + 1];
    for (; run < end; run += 2) {
        std::memcpy(dst + run[0], src + run[0], (run[1] - run[0]) * sizeof(uint32_t));
    }
}

void draw(Picture* pic, FrameBuffer* frame, bool keyed) {
    if (!pic || !frame) return;
    prepare(pic, keyed);
    const int32_t rows = drawn_rows(*pic);
    for (int32_t y = 0; y < rows; ++y) {
        if (pic->interlaced) {
            put_row(*pic, y, keyed, frame->pixels + y * FRAME_WIDTH);
        } else {
            put_row(*pic, y, keyed, frame->pixels + 2 * y * FRAME_WIDTH);
            put_row(*pic, y, keyed, frame->pixels + (2 * y + 1) * FRAME_WIDTH);
        }
    }
}

#if !VORNEX_SSE2
// One colour channel of the fade: 6-bit level v = max(0, c / 4 - level), then v × 255 / 63.
uint32_t fade_channel(uint32_t c, int32_t level) {
    int32_t v = static_cast<int32_t>(c >> 2) - level;
    return v > 0 ? static_cast<uint32_t>(v) * 255 / 63 : 0;
}
#endif

// Darkens one FrameBuffer row by `level` (1..63) 6-bit steps.
void fade_row(const uint32_t* src, uint32_t* dst, int32_t level) {
#if VORNEX_SSE2
    // Per byte: v = saturating (c >> 2) - level; v × 255 / 63 = 4v + v / 21, and v / 21 is
    // the number of the thresholds 21, 42 and 63 that v reaches. The zero top byte stays 0.
    const __m128i lv = _mm_set1_epi8(static_cast<char>(level));
    const __m128i low6 = _mm_set1_epi8(0x3F);
    const __m128i t21 = _mm_set1_epi8(20), t42 = _mm_set1_epi8(41), t63 = _mm_set1_epi8(62);
    for (int32_t i = 0; i < FRAME_WIDTH; i += 4) {
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i v = _mm_subs_epu8(_mm_and_si128(_mm_srli_epi16(c, 2), low6), lv);
        __m128i out = _mm_slli_epi16(v, 2);
        out = _mm_sub_epi8(out, _mm_cmpgt_epi8(v, t21));
        out = _mm_sub_epi8(out, _mm_cmpgt_epi8(v, t42));
        out = _mm_sub_epi8(out, _mm_cmpgt_epi8(v, t63));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#else
    for (int32_t i = 0; i < FRAME_WIDTH; ++i) {
        uint32_t c = src[i];
        dst[i] = (fade_channel((c >> 16) & 0xFF, level) << 16) |
                 (fade_channel((c >> 8) & 0xFF, level) << 8) | fade_channel(c & 0xFF, level);
    }
#endif
}

struct Layer {
    const Picture* pic;
    bool keyed;
};

}  // namespace

void picture_draw(Picture* picture, FrameBuffer* frame) {
    draw(picture, frame, false);
}

void picture_draw_keyed(Picture* picture, FrameBuffer* frame) {
    draw(picture, frame, true);
}

void frame_compose(FrameBuffer* frame, int32_t pointer_x, int32_t pointer_y) {
    PicturePtr* set = engine.fade_phase == FADE_OUT ? engine.old_pictures : engine.pictures;
    Layer layers[4];
    int layer_count = 0;
    bool pairs = true;  // no interlaced layer: rows 2y and 2y + 1 are the same
    for (int i = 0; i < 4; ++i) {
        Picture* pic = set[i].get();
        if (!pic) continue;
        prepare(pic, i > 0);
        layers[layer_count++] = {pic, i > 0};
        if (pic->interlaced) pairs = false;
    }
    const bool pointer = engine.fade_phase == FADE_NONE && engine.current_shot &&
                         engine.current_shot->input_mode == 0;
    const int32_t level = engine.fade_phase != FADE_NONE && engine.fade_level > 0
                              ? std::min(engine.fade_level, 63)
                              : 0;

    alignas(16) uint32_t line[FRAME_WIDTH];
    const int32_t step = pairs ? 2 : 1;
    for (int32_t r = 0; r < FRAME_HEIGHT; r += step) {
        uint32_t* dst = frame->pixels + r * FRAME_WIDTH;
        uint32_t* row = level ? line : dst;
        int32_t covered = 0;  // leading columns already written
        for (int i = 0; i < layer_count; ++i) {
            const Picture& pic = *layers[i].pic;
            int32_t y = pic.interlaced ? r : r / 2;
            if (y >= drawn_rows(pic)) continue;
            if (covered == 0 && !layers[i].keyed) {
                covered = drawn_width(pic);
                std::memset(row + covered, 0, (FRAME_WIDTH - covered) * sizeof(uint32_t));
            } else if (covered == 0) {
                std::memset(row, 0, sizeof line);
                covered = FRAME_WIDTH;
            }
            put_row(pic, y, layers[i].keyed, row);
        }
        if (covered == 0) std::memset(row, 0, sizeof line);

        int64_t j = int64_t{r / 2} - pointer_y;
        if (pointer && j >= 0 && j < POINTER_SIZE) {
            for (int64_t i = 0; i < POINTER_SIZE; ++i) {
                int64_t x = pointer_x + i;
                char cell = POINTER_SHAPE[j][i];
                if (x >= 0 && x < FRAME_WIDTH && cell != '.') row[x] = pointer_colour(cell);
            }
        }
        if (level) fade_row(line, dst, level);
        if (pairs) std::memcpy(dst + FRAME_WIDTH, dst, sizeof line);
    }
}
