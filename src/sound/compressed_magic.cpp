/*
 * Recognises compressed audio from a file's first bytes and finds where its audio begins after an
 * ID3v2 tag. compressed_magic accepts a FLAC or Ogg signature or an ID3v2 tag outright. Otherwise
 * it requires two MPEG audio frame headers in a row with the same version, layer and rate, using
 * the frame length from frame_header to find the second one. compressed_audio_start decodes the
 * tag's size field to skip the tag.
 */
#include "sound/compressed.h"

#include <cstring>

namespace {

// Kilobits per second by version (0: MPEG-1, 1: MPEG-2 and 2.5), layer (0: I, 1: II, 2: III)
// and index; 0 marks the free and the bad index.
constexpr int BITRATES[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Frames per second by version bits (00: 2.5, 10: 2, 11: 1) and index.
constexpr int MPEG_RATES[4][3] = {
    {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

struct FrameHeader {
    int version_bits;
    int layer_bits;
    int rate;
    size_t length;  // bytes, header included
};

// The MPEG audio frame header at p (4 bytes), if it is one with a known bit rate.
bool frame_header(const uint8_t* p, FrameHeader* h) {
    // Requires the frame sync (0xFF, then the three high bits of the next byte) and rejects the
    // reserved version, layer and sample-rate codes.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version_bits = (p[1] >> 3) & 3;
    const int layer_bits = (p[1] >> 1) & 3;
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    if (version_bits == 1 || layer_bits == 0 || rate_index == 3) return false;
    const int layer = 3 - layer_bits;  // 0: I, 1: II, 2: III
    const int kbps = BITRATES[version_bits == 3 ? 0 : 1][layer][bitrate_index];
    const int rate = MPEG_RATES[version_bits][rate_index];
    if (kbps == 0) return false;
    const int padding = (p[2] >> 1) & 1;
    size_t length;
    // Frame length in bytes from the bit rate and sample rate with truncating division, e.g.
    // MPEG-1 layer III at 128 kbps and 44100 Hz gives 144*128000/44100 = 417, plus one byte of
    // padding when the bit is set.
    if (layer == 0)
        length = static_cast<size_t>((12 * kbps * 1000 / rate + padding) * 4);
    else if (layer == 2 && version_bits != 3)
        length = static_cast<size_t>(72 * kbps * 1000 / rate + padding);
    else
        length = static_cast<size_t>(144 * kbps * 1000 / rate + padding);
    *h = {version_bits, layer_bits, rate, length};
    return true;
}

bool id3v2_tag(const uint8_t* p, size_t size) {
    if (size < 10 || std::memcmp(p, "ID3", 3) != 0) return false;
    // Accepts tag versions 2 to 4 and requires each of the four size bytes to fit in 7 bits.
    if (p[3] < 2 || p[3] > 4 || p[4] == 0xFF) return false;
    for (int k = 6; k < 10; ++k)
        if (p[k] & 0x80) return false;
    return true;
}

}  // namespace

size_t compressed_audio_start(const uint8_t* head, size_t size) {
    if (!id3v2_tag(head, size)) return 0;
    // Each size byte carries 7 bits, e.g. 00 00 02 01 gives 2*128+1 = 257 body bytes, so the audio
    // starts at 267, or at 277 when flag 0x10 announces a footer.
    const size_t body = (size_t{head[6]} << 21) | (size_t{head[7]} << 14) | (size_t{head[8]} << 7) |
                        size_t{head[9]};
    return 10 + body + ((head[5] & 0x10) ? 10 : 0);
}

bool compressed_magic(const uint8_t* head, size_t size) {
    if (size >= 4 && (std::memcmp(head, "fLaC", 4) == 0 || std::memcmp(head, "OggS", 4) == 0))
        return true;
    if (id3v2_tag(head, size)) return true;
    FrameHeader first, second;
    if (size < 4 || !frame_header(head, &first)) return false;
    // The second header must lie inside the buffer: its four bytes start at first.length.
    if (first.length + 4 > size || !frame_header(head + first.length, &second)) return false;
    return second.version_bits == first.version_bits && second.layer_bits == first.layer_bits &&
           second.rate == first.rate;
}
