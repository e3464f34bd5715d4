/*
 * Converts a voice file to WAVE. voc_load decodes the file into sound segments. A 44-byte header
 * is built from the total frame count and the first segment's rate. Each segment's samples then
 * follow, made little-endian in place.
 */
#include "app/voc_tool.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/runtime.h"
#include "sound/decode.h"

namespace {

// Writes the value least significant byte first, whatever the host's byte order.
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
    std::string why;
    Playlist playlist = voc_load(in_path, &why);
    if (playlist.empty()) {
        // The message is chosen by matching voc_load's reason text; any other reason is shown in
        // brackets.
        if (why == "cannot be read")
            log_line("decode-voc: cannot read %s", in_path);
        else if (why == "not a Creative Voice File")
            log_line("decode-voc: %s is not a Creative Voice File", in_path);
        else
            log_line("decode-voc: %s holds no sound (%s)", in_path, why.c_str());
        return 1;
    }
    uint64_t total = 0;
    for (const SoundSegment& s : playlist)
        total += static_cast<uint64_t>(s.frames);
    // Only the first segment's rate goes into the header.
    const uint32_t rate = static_cast<uint32_t>(playlist.front().rate);
    // 16-bit mono takes two bytes per frame: 22050 frames give 44100 data bytes and a RIFF size of
    // 44136.
    const uint64_t data_bytes = 2 * total;

    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    put_le32(h + 4, static_cast<uint32_t>(36 + data_bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    // fmt chunk of 16 bytes: PCM format 1, one channel, the rate, 2×rate bytes per second, 2-byte
    // blocks and 16 bits per sample.
    put_le32(h + 16, 16);
    put_le16(h + 20, 1);
    put_le16(h + 22, 1);
    put_le32(h + 24, rate);
    put_le32(h + 28, 2 * rate);
    put_le16(h + 32, 2);
    put_le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, static_cast<uint32_t>(data_bytes));

    std::FILE* f = std::fopen(out_path, "wb");
    if (!f) {
        log_line("decode-voc: cannot write %s", out_path);
        return 1;
    }
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    // The samples of every segment in playlist order, each once: repeat counts are ignored.
    for (SoundSegment& s : playlist) {
        if (!ok) break;
        const size_t n = static_cast<size_t>(s.frames);
        // Swapping in place makes the samples little-endian for the file; the playlist is not used
        // afterwards.
        swap_le16_samples(s.samples.data(), n);
        // An empty segment writes nothing and is not a failure.
        ok = n == 0 || std::fwrite(s.samples.data(), sizeof(int16_t), n, f) == n;
    }
    // A write that did not reach the disk is a failure, not a conversion.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) log_line("decode-voc: cannot write %s", out_path);
    return ok ? 0 : 1;
}
