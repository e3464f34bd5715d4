// A bounded byte cursor: every parser reads its data through one. Reads past the end of the
// window yield zeros and leave the position at the end, so damaged data can be misread but
// never overrun.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteCursor {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    ByteCursor() = default;
    ByteCursor(const uint8_t* bytes, size_t length) : data(bytes), size(length) {}

    size_t left() const { return pos < size ? size - pos : 0; }
    bool has(size_t n) const { return left() >= n; }
    bool at_end() const { return pos >= size; }
    void seek(size_t p) { pos = p < size ? p : size; }
    void skip(size_t n) { seek(n < left() ? pos + n : size); }
    // Pointer to the current position; only `left()` bytes may be read through it.
    const uint8_t* here() const { return data + (pos < size ? pos : size); }

    uint8_t u8() { return pos < size ? data[pos++] : (pos = size, 0); }
    // Multi-byte reads take their bytes in separate statements: operand order is unspecified.
    uint16_t be16() {
        uint16_t hi = u8();
        return static_cast<uint16_t>((hi << 8) | u8());
    }
    uint32_t be32() {
        uint32_t hi = be16();
        return (hi << 16) | be16();
    }
    uint16_t le16() {
        uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    uint32_t le24() {
        uint32_t lo = le16();
        return lo | (uint32_t{u8()} << 16);
    }
    uint32_t le32() {
        uint32_t lo = le16();
        return lo | (uint32_t{le16()} << 16);
    }
    // Copies up to n bytes; the part past the end is zero-filled.
    void bytes(void* out, size_t n) {
        size_t have = n < left() ? n : left();
        if (have) std::memcpy(out, data + pos, have);
        if (have < n) std::memset(static_cast<uint8_t*>(out) + have, 0, n - have);
        skip(n);
    }

    // Reads at an absolute offset without moving the position.
    uint8_t u8_at(size_t off) const { return off < size ? data[off] : 0; }
    uint16_t be16_at(size_t off) const {
        return static_cast<uint16_t>((u8_at(off) << 8) | u8_at(off + 1));
    }
    uint32_t be32_at(size_t off) const { return (uint32_t{be16_at(off)} << 16) | be16_at(off + 2); }
    uint16_t le16_at(size_t off) const {
        return static_cast<uint16_t>(u8_at(off) | (u8_at(off + 1) << 8));
    }
    uint32_t le32_at(size_t off) const { return le16_at(off) | (uint32_t{le16_at(off + 2)} << 16); }
    // True when the four bytes at `off` lie inside the window and equal `tag`.
    bool tag_at(size_t off, const char* tag) const {
        return off <= size && size - off >= 4 && std::memcmp(data + off, tag, 4) == 0;
    }
    // Copies n bytes at an absolute offset; false (and nothing copied) when fewer exist.
    bool read_at(uint64_t off, void* out, size_t n) const {
        if (off > size || size - off < n) return false;
        if (n) std::memcpy(out, data + off, n);
        return true;
    }
    // A cursor over [off, off + length), clipped to this window.
    ByteCursor window(size_t off, size_t length) const {
        if (off > size) off = size;
        if (length > size - off) length = size - off;
        return ByteCursor(data + off, length);
    }
};

// Turns 16-bit samples between the host's byte order and little-endian order, in place; on a
// little-endian host there is nothing to do.
inline void swap_le16_samples(int16_t* samples, size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t k = 0; k < count; ++k) {
            const uint16_t v = static_cast<uint16_t>(samples[k]);
            samples[k] = static_cast<int16_t>((v >> 8) | (v << 8));
        }
    }
}
