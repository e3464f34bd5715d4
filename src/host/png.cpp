/*
 * Writes a fixed-size RGB screenshot as a PNG without a compression library. Pixels become
 * unfiltered rows, wrapped in a zlib stream of stored deflate blocks with an Adler-32 trailer,
 * then written as IHDR, IDAT and IEND chunks, each checked by CRC-32. The CRC table is built once,
 * on first use. On any failed write the partial file is removed.
 */
#include "host/png.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/runtime.h"

namespace {

constexpr size_t kRowBytes = 1 + 3 * PNG_WIDTH;         // filter byte + RGB
constexpr size_t kImageBytes = kRowBytes * PNG_HEIGHT;  // 384400
constexpr size_t kBlock = 65535;                        // largest stored deflate block
constexpr size_t kFullBlocks = kImageBytes / kBlock;    // 5
// Two zlib header bytes, a 5-byte header for each of the 6 blocks, the image, and a 4-byte
// Adler-32.
constexpr size_t kStreamBytes = 2 + (kFullBlocks + 1) * 5 + kImageBytes + 4;  // 384436

const uint32_t* crc_table() {
    static const auto table = [] {
        struct Table {
            uint32_t entry[256];
        } t;
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entry[n] = c;
        }
        return t;
    }();
    return table.entry;
}

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Writes one chunk: length, type, data, CRC of type and data. False when a write fails.
bool write_chunk(std::FILE* f, const char* type, const uint8_t* data, size_t length) {
    uint8_t head[8];
    put_be32(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    // The CRC covers type and data but not the length field.
    uint32_t crc = png_crc32(0, head + 4, 4);
    crc = png_crc32(crc, data, length);
    uint8_t tail[4];
    put_be32(tail, crc);
    return std::fwrite(head, 1, 8, f) == 8 &&
           (length == 0 || std::fwrite(data, 1, length, f) == length) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

}  // namespace

uint32_t png_crc32(uint32_t crc, const uint8_t* data, size_t length) {
    const uint32_t* table = crc_table();
    // Inverting on entry and exit lets calls chain: passing a previous result continues the CRC,
    // as write_chunk does.
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

bool write_png(const uint32_t* pixels, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        log_line("screenshot: cannot write %s", path);
        return false;
    }

    std::vector<uint8_t> image(kImageBytes);
    uint8_t* out = image.data();
    for (int y = 0; y < PNG_HEIGHT; ++y) {
        *out++ = 0;  // filter type: none
        const uint32_t* row = pixels + y * PNG_WIDTH;
        for (int x = 0; x < PNG_WIDTH; ++x) {
            uint32_t p = row[x];
            *out++ = static_cast<uint8_t>(p >> 16);
            *out++ = static_cast<uint8_t>(p >> 8);
            *out++ = static_cast<uint8_t>(p);
        }
    }

    std::vector<uint8_t> stream(kStreamBytes);
    uint8_t* s = stream.data();
    *s++ = 0x78;  // deflate, 32 KiB window
    *s++ = 0x01;  // no dictionary, fastest level
    for (size_t k = 0, pos = 0; k <= kFullBlocks; ++k) {
        // Every block but the last is full; the last takes the remainder, 56725 bytes here.
        size_t len = k < kFullBlocks ? kBlock : kImageBytes - pos;
        *s++ = k < kFullBlocks ? 0x00 : 0x01;  // stored block, final flag on the last
        *s++ = static_cast<uint8_t>(len);
        *s++ = static_cast<uint8_t>(len >> 8);
        *s++ = static_cast<uint8_t>(~len);
        *s++ = static_cast<uint8_t>(~len >> 8);
        std::memcpy(s, image.data() + pos, len);
        s += len;
        pos += len;
    }
    // Adler-32 of the uncompressed bytes, stored big-endian after the blocks; reducing every byte
    // keeps both sums within 32 bits.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t byte : image) {
        s1 = (s1 + byte) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    put_be32(s, (s2 << 16) | s1);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t header[13];
    put_be32(header, PNG_WIDTH);
    put_be32(header + 4, PNG_HEIGHT);
    header[8] = 8;   // bit depth
    header[9] = 2;   // truecolour
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // no interlace
    bool ok = std::fwrite(kSignature, 1, 8, f) == 8 && write_chunk(f, "IHDR", header, 13) &&
              write_chunk(f, "IDAT", stream.data(), stream.size()) &&
              write_chunk(f, "IEND", nullptr, 0);
    // fclose runs even after a failed write so the file is always closed, and its failure also
    // counts.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        // Remove what was written, unless the path names something other than a plain file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) std::remove(path);
        log_line("screenshot: cannot write %s", path);
        return false;
    }
    log_line("screenshot: %s", path);
    return true;
}
