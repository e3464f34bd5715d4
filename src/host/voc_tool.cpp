/*
 * Converts a VOC sound file to a 16-bit mono WAV: the loaded playlist's segments are concatenated
 * as little-endian samples behind a 44-byte RIFF header whose sample rate comes from the first
 * segment. Returns 0 on success and 1 when loading, opening or writing fails.
 */
#include "host/voc_tool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/runtime.h"
#include "sound/decode.h"

namespace {

void put_le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put_le32(uint8_t* p, uint32_t v) {
    put_le16(p, v);
    put_le16(p + 2, v >> 16);
}

}  // namespace

int run_decode_voc_tool(const char* in_path, const char* out_path) {
    Playlist playlist = voc_load(in_path);
    if (playlist.empty()) return 1;
    uint64_t total = 0;
    for (const SoundSegment& s : playlist)
        total += static_cast<uint64_t>(s.frames);
    const uint32_t rate = static_cast<uint32_t>(playlist.front().rate);

    // The samples in playlist order, each segment once; repeat counts are ignored.
    const uint64_t data_bytes = 2 * total;
    // At least two bytes are allocated, so the buffer is never empty even when every segment is.
    std::vector<uint8_t> data(static_cast<size_t>(data_bytes ? data_bytes : 2));
    uint8_t* p = data.data();
    for (SoundSegment& s : playlist) {
        for (int32_t k = 0; k < s.frames; ++k) {
            const uint16_t v = static_cast<uint16_t>(s.samples[static_cast<size_t>(k)]);
            *p++ = static_cast<uint8_t>(v);
            *p++ = static_cast<uint8_t>(v >> 8);
        }
        s.samples = {};
    }
    playlist.clear();

    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the data.
    // Example: 1000 frames give 2000 data bytes and 2036.
    put_le32(h + 4, static_cast<uint32_t>(36 + data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le32(h + 16, 16);
    put_le16(h + 20, 1);
    put_le16(h + 22, 1);
    put_le32(h + 24, rate);
    // Byte rate and block align follow from one channel of 2-byte samples.
    put_le32(h + 28, 2 * rate);
    put_le16(h + 32, 2);
    put_le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, static_cast<uint32_t>(data_bytes));

    std::FILE* f = std::fopen(out_path, "wb");
    if (!f) return 1;
    const size_t length = static_cast<size_t>(data_bytes);
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    ok = ok && (length == 0 || std::fwrite(data.data(), 1, length, f) == length);
    // A write that did not reach the disk is a failure, not a conversion.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}
