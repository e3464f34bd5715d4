// Writers for IFF ILBM pictures and ANIM animations (Byte Vertical Delta frames). Besides
// whole files they give their parts (chunk data, plane rows, delta streams) so that damaged
// files can be put together from them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "author/bytes.h"

// An image of colour indices, row by row.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    IndexedImage() = default;
    IndexedImage(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void set(int x, int y, uint8_t v) { pixels[static_cast<size_t>(y) * width + x] = v; }
};

// Bytes in one plane row: the width rounded up to 16 pixels.
int ilbm_row_bytes(int width);

// The image as bit planes: plane p, row y starts at byte (p × height + y) × row_bytes; the
// index bits from `depth` on are dropped.
Bytes planar_planes(const IndexedImage& image, int depth);

// One row of ByteRun1 data: literal runs and repeat runs of up to 128 bytes.
Bytes byterun1_pack(const uint8_t* row, size_t n);

// BMHD chunk data (20 bytes).
Bytes ilbm_bmhd(int width, int height, int depth, uint8_t masking, uint8_t compression);

// CMAP chunk data: three bytes per 0x00RRGGBB colour; `four_bit` keeps the upper nibbles only.
Bytes ilbm_cmap(const std::vector<uint32_t>& colours, bool four_bit = false);

struct IlbmContent {
    IndexedImage image;
    int depth = 8;                                 // planes written, 1..8
    std::optional<std::vector<uint32_t>> palette;  // CMAP entries; none: no CMAP chunk
    bool cmap_4bit = false;
    uint8_t compression = 1;  // 1: ByteRun1; any other value: plain rows
    uint8_t masking = 0;      // 1: a mask plane row (pixels not 0) follows each row's planes
    std::optional<uint32_t> camg;
};

// BODY chunk data as its compression and masking say.
Bytes ilbm_body(const IlbmContent& content);

// The chunks of the ILBM FORM body: BMHD, CMAP, CAMG, BODY (those that apply).
Bytes ilbm_chunks(const IlbmContent& content);

// A whole ILBM file.
Bytes ilbm_file(const IlbmContent& content);

// A 320 × 200 picture of one plane, every pixel white.
Bytes white_screen_ilbm();

// Byte Vertical Delta (DLTA chunk data) turning planes `from` into planes `to` (both in the
// planar_planes layout). Unchanged planes get a 0 pointer; columns use skip, unique and same
// runs.
Bytes anim_delta(const Bytes& from, const Bytes& to, int width, int height, int depth);

// ANHD chunk data (40 bytes) for a Byte Vertical Delta frame.
Bytes anim_anhd(int width, int height, uint32_t reltime);

struct AnimStep {
    IndexedImage image;  // the frame this step shows
    uint32_t reltime = 1;
    std::optional<std::vector<uint32_t>> palette;  // CMAP of the frame's FORM
};

struct AnimContent {
    IlbmContent first;            // the first frame
    std::vector<AnimStep> steps;  // one delta frame each
    // Each delta changes the frame two before it (the usual double buffering); otherwise
    // the frame just before it.
    bool double_buffered = true;
};

// One delta frame FORM (type ILBM): ANHD, optional CMAP, DLTA.
Bytes anim_frame_form(const Bytes& delta, uint32_t reltime,
                      const std::optional<std::vector<uint32_t>>& palette, int width, int height);

// A whole ANIM file: the first frame as an ILBM FORM, then one FORM per step.
Bytes anim_file(const AnimContent& content);
