// Pictures: IFF ILBM still pictures and ANIM animations (Byte Vertical Delta frames), held in
// the planar form of the file with their palette, display flags and delta frame table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/runtime.h"

constexpr int32_t PICTURE_MAX_SIZE = 2048;  // largest width and height
constexpr int32_t PICTURE_MAX_DEPTH = 8;    // most bit planes

// One delta frame of an animation. The data stays in the picture's `file_data`; the frame
// keeps offsets into it, already clipped to the file.
struct AnimFrame {
    uint32_t delta_offset = 0;  // first byte of the DLTA chunk data
    uint32_t delta_length = 0;
    uint32_t delay_jiffies = 1;  // ANHD reltime in 1/60 s; 1 without a usable ANHD
    bool has_frame_palette = false;
    uint32_t frame_palette_offset = 0;  // CMAP data of the frame's FORM
    uint32_t frame_palette_length = 0;
};

struct Picture {
    int32_t width = 0;   // 1..2048
    int32_t height = 0;  // 1..2048
    int32_t depth = 0;   // bit planes, 1..8
    // Bytes in one row of one plane: ((width + 15) >> 3) with bit 0 cleared.
    int32_t row_bytes = 0;
    bool ham = false;            // hold-and-modify display
    bool half_brite = false;     // entries 32..63 were built at half brightness
    bool interlaced = false;     // a picture row fills one FrameBuffer row instead of two
    bool hires = false;          // pixel pairs are averaged into one FrameBuffer pixel
    uint32_t palette[256] = {};  // 0x00RRGGBB

    int32_t frame_count = 0;  // delta frames; 0 for a still picture
    std::vector<AnimFrame> frames;
    FileBuffer file_data;  // the whole file; `frames` refer into it
    uint64_t file_size = 0;

    // Plane sets 0 and 1, row_bytes × depth × height bytes each: row y of plane p starts at
    // byte (p × height + y) × row_bytes. Pixel x is bit 7 - (x mod 8) of byte x / 8.
    std::vector<uint8_t> planes[2];
    int32_t shown = 0;            // the plane set on display; the other is the back set
    std::vector<uint8_t> pixels;  // width × height colour indices of the shown set
    bool pixels_valid = false;    // `pixels` matches the shown set

    // Kept by the compose module. `drawn_serial` changes whenever what the picture draws may
    // have changed (new `pixels`, another palette); `drawn_palette` is the palette it was
    // last drawn with. For keyed drawing: the colours of every drawn row (hires pairs
    // averaged) and the runs of columns whose colour index is not 0, made at `keyed_serial`.
    uint64_t drawn_serial = 0;
    uint32_t drawn_palette[256] = {};
    uint64_t keyed_serial = 0;
    std::vector<uint32_t> keyed_colours;
    std::vector<uint16_t> keyed_runs;        // [start, end) column pairs, row after row
    std::vector<uint32_t> keyed_run_starts;  // index into keyed_runs of each row; one extra
};

using PicturePtr = std::unique_ptr<Picture>;

// Reads an ILBM or ANIM file. None when it cannot be read or decoded; nothing is logged, and
// *why (when given) gets the reason. *damage (when given) gets a note of damage the decoder
// read around (a BODY that ends early, a file shorter than its FORM); the picture is the same
// whether or not a note is asked for.
PicturePtr picture_load(const char* path, std::string* why = nullptr,
                        std::string* damage = nullptr);

// Decodes an ILBM or ANIM file held in memory (the bytes are copied).
PicturePtr picture_load_bytes(const uint8_t* data, size_t size, std::string* why = nullptr,
                              std::string* damage = nullptr);

// Releases the picture and everything it owns; none is ignored.
void picture_free(PicturePtr& picture);

// Decodes delta frame n into the back plane set and takes its palette. n outside
// 0..frame_count - 1 does nothing. *damage (when given) gets a note when the frame's delta
// data ends early or points past itself.
void picture_apply_frame(Picture* picture, int32_t n, std::string* damage = nullptr);

// Shows the other plane set.
void picture_flip(Picture* picture);

// Plane set 1 becomes a copy of plane set 0, which is shown.
void picture_rewind(Picture* picture);
