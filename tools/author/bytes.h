// Byte writer shared by every file writer of the authoring library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ByteWriter {
    Bytes out;

    size_t size() const { return out.size(); }
    ByteWriter& u8(uint32_t v);
    ByteWriter& be16(uint32_t v);
    ByteWriter& be32(uint32_t v);
    ByteWriter& le16(uint32_t v);
    ByteWriter& le24(uint32_t v);
    ByteWriter& le32(uint32_t v);
    ByteWriter& raw(const void* data, size_t n);
    ByteWriter& raw(const Bytes& data) { return raw(data.data(), data.size()); }
    // The characters of `s`, without a terminator.
    ByteWriter& text(std::string_view s);
    // `s` in a field of `width` bytes: cut to the field, padded with `pad`.
    ByteWriter& field(std::string_view s, size_t width, uint8_t pad = 0);
    ByteWriter& fill(size_t n, uint8_t value = 0);
    void put_be32_at(size_t offset, uint32_t v);
    void put_le32_at(size_t offset, uint32_t v);
};

// An IFF chunk: 4-byte tag, big-endian 32-bit size, the data, and a pad byte after odd-sized
// data when `pad` is set. `declared_size` overrides the size field (for damaged files).
Bytes iff_chunk(std::string_view tag, const Bytes& data, bool pad = true);
Bytes iff_chunk_declared(std::string_view tag, const Bytes& data, uint32_t declared_size,
                         bool pad = true);

// "FORM", the size of what follows, the form type, then `body` (already made of chunks).
Bytes iff_form(std::string_view type, const Bytes& body);

// Concatenation of byte strings.
Bytes concat(std::initializer_list<Bytes> parts);
