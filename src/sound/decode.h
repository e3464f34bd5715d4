// Sound file decoders: Creative Voice Files, IFF 8SVX and plain sample files to 16-bit mono
// segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/mixer.h"

// Growable buffer of decoded samples; grows to 65536 samples, then by doubling.
struct SampleBuffer {
    std::vector<int16_t> samples;  // size() is the count of samples held
};

// Creative ADPCM packings (any packing code above 2 is the 2-bit one).
constexpr int32_t VOC_PACK_PCM8 = 0;
constexpr int32_t VOC_PACK_ADPCM4 = 1;
constexpr int32_t VOC_PACK_ADPCM26 = 2;
constexpr int32_t VOC_PACK_ADPCM2 = 3;

// Decodes a Creative Voice File into a playlist of mono segments, each filtered by dc_block.
// Empty when the file cannot be read, is refused or holds no samples; *why (when given) then
// gets the reason. *damage (when given) gets a note when a block is cut short by the end of
// the file; the playlist is the same either way.
Playlist voc_load(const char* path, std::string* why = nullptr, std::string* damage = nullptr);

// Appends the samples of `size` data bytes: 16-bit little-endian when `is16` is set, else
// unsigned 8-bit (packing 0) or Creative ADPCM.
void voc_decode_data(SampleBuffer& buffer, const uint8_t* data, size_t size, int32_t packing,
                     bool is16);

// One-pole DC-blocking high-pass filter, in place; outputs saturate to the 16-bit range.
void dc_block(int16_t* samples, int64_t count, int32_t rate);

// Decodes an IFF 8SVX file or a plain sample file into one mono segment with `repeat`. None
// when it cannot be read or has no samples or rate; *why (when given) then gets the reason.
// *damage (when given) gets a note when the samples are cut short by the end of the file.
std::optional<SoundSegment> sample_file_load(const char* path, int32_t repeat,
                                             std::string* why = nullptr,
                                             std::string* damage = nullptr);
