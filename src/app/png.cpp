#include "app/png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/runtime.h"

namespace {

constexpr size_t kRowBytes = 1 + 3 * PNG_WIDTH;         // filter byte + RGB
constexpr size_t kImageBytes = kRowBytes * PNG_HEIGHT;  // 384400
constexpr size_t kBlock = 65535;                        // largest stored deflate block
constexpr size_t kFullBlocks = kImageBytes / kBlock;    // 5
constexpr size_t kStreamBytes = 2 + (kFullBlocks + 1) * 5 + kImageBytes + 4;  // 384436
constexpr size_t kIhdrAt = 8;                                                 // after the signature
constexpr size_t kIdatAt = kIhdrAt + 12 + 13;                                 // 33
constexpr size_t kIendAt = kIdatAt + 12 + kStreamBytes;
constexpr size_t kFileBytes = kIendAt + 12;

// CRC-32 tables for eight bytes at a time: table k gives the CRC of a byte followed by k zero
// bytes.
struct CrcTables {
    uint32_t t[8][256];
};

const CrcTables& crc_tables() {
    static const CrcTables tables = [] {
        CrcTables c{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t v = n;
            for (int k = 0; k < 8; ++k)
                v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
            c.t[0][n] = v;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k)
                c.t[k][n] = (c.t[k - 1][n] >> 8) ^ c.t[0][c.t[k - 1][n] & 0xFF];
        return c;
    }();
    return tables;
}

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Fills in a chunk whose data is already in place at p + 8: length, type and CRC.
void seal_chunk(uint8_t* p, const char* type, size_t length) {
    put_be32(p, static_cast<uint32_t>(length));
    std::memcpy(p + 4, type, 4);
    put_be32(p + 8 + length, png_crc32(0, p + 4, 4 + length));
}

uint32_t adler32(const uint8_t* data, size_t length) {
    uint32_t s1 = 1, s2 = 0;
    while (length > 0) {
        // 5552 bytes is the most that can be summed before the sums may pass 32 bits.
        size_t n = length < 5552 ? length : 5552;
        length -= n;
        while (n--) {
            s1 += *data++;
            s2 += s1;
        }
        s1 %= 65521;
        s2 %= 65521;
    }
    return (s2 << 16) | s1;
}

}  // namespace

uint32_t png_crc32(uint32_t crc, const uint8_t* data, size_t length) {
    const CrcTables& c = crc_tables();
    uint32_t v = ~crc;
    for (; length >= 8; data += 8, length -= 8) {
        uint32_t lo = v ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                           uint32_t{data[3]} << 24);
        v = c.t[7][lo & 0xFF] ^ c.t[6][(lo >> 8) & 0xFF] ^ c.t[5][(lo >> 16) & 0xFF] ^
            c.t[4][lo >> 24] ^ c.t[3][data[4]] ^ c.t[2][data[5]] ^ c.t[1][data[6]] ^
            c.t[0][data[7]];
    }
    while (length--)
        v = c.t[0][(v ^ *data++) & 0xFF] ^ (v >> 8);
    return ~v;
}

bool write_png(const uint32_t* pixels, const char* path, std::string* why) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        set_reason(why, "%s", std::strerror(errno));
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
            out[0] = static_cast<uint8_t>(p >> 16);
            out[1] = static_cast<uint8_t>(p >> 8);
            out[2] = static_cast<uint8_t>(p);
            out += 3;
        }
    }

    // The whole file in one buffer: signature, IHDR, IDAT (the zlib stream of stored deflate
    // blocks), IEND.
    std::vector<uint8_t> file(kFileBytes);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(file.data(), kSignature, 8);
    uint8_t* header = file.data() + kIhdrAt + 8;
    put_be32(header, PNG_WIDTH);
    put_be32(header + 4, PNG_HEIGHT);
    header[8] = 8;   // bit depth
    header[9] = 2;   // truecolour
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering
    header[12] = 0;  // no interlace
    seal_chunk(file.data() + kIhdrAt, "IHDR", 13);

    uint8_t* s = file.data() + kIdatAt + 8;
    *s++ = 0x78;  // deflate, 32 KiB window
    *s++ = 0x01;  // no dictionary, fastest level
    for (size_t k = 0, pos = 0; k <= kFullBlocks; ++k) {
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
    put_be32(s, adler32(image.data(), kImageBytes));
    seal_chunk(file.data() + kIdatAt, "IDAT", kStreamBytes);
    seal_chunk(file.data() + kIendAt, "IEND", 0);

    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    int error = ok ? 0 : errno;
    if (std::fclose(f) != 0) {
        if (ok) error = errno;
        ok = false;
    }
    if (!ok) {
        set_reason(why, "%s", std::strerror(error));
        // Remove what was written, unless the path names something other than a plain file.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) std::remove(path);
        log_line("screenshot: cannot write %s", path);
        return false;
    }
    log_line("screenshot: %s", path);
    return true;
}
