/*
 * Appends integers, text and fixed-width fields to a growing byte vector, and builds IFF chunks
 * and FORMs on top of it. Each append returns the writer, so calls chain.
 */
#include "author/bytes.h"

#include <cstring>

ByteWriter& ByteWriter::u8(uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    return *this;
}
ByteWriter& ByteWriter::be16(uint32_t v) {
    return u8(v >> 8).u8(v);
}
// Made of two be16 calls: 0x11223344 becomes 11 22 33 44.
ByteWriter& ByteWriter::be32(uint32_t v) {
    return be16(v >> 16).be16(v);
}
ByteWriter& ByteWriter::le16(uint32_t v) {
    return u8(v).u8(v >> 8);
}
// Writes the low three bytes, lowest first: 0x123456 becomes 56 34 12.
ByteWriter& ByteWriter::le24(uint32_t v) {
    return le16(v).u8(v >> 16);
}
ByteWriter& ByteWriter::le32(uint32_t v) {
    return le16(v).le16(v >> 16);
}

ByteWriter& ByteWriter::raw(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + n);
    return *this;
}

ByteWriter& ByteWriter::text(std::string_view s) {
    return raw(s.data(), s.size());
}

// Example: field("AB", 4, ' ') writes 'A', 'B', ' ', ' '; a longer string is cut to the width.
ByteWriter& ByteWriter::field(std::string_view s, size_t width, uint8_t pad) {
    size_t n = s.size() < width ? s.size() : width;
    raw(s.data(), n);
    return fill(width - n, pad);
}

ByteWriter& ByteWriter::fill(size_t n, uint8_t value) {
    out.insert(out.end(), n, value);
    return *this;
}

// Overwrites bytes already written, such as a size known only later. at() throws std::out_of_range
// past the end.
void ByteWriter::put_be32_at(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.at(offset + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

void ByteWriter::put_le32_at(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

Bytes iff_chunk_declared(std::string_view tag, const Bytes& data, uint32_t declared_size,
                         bool pad) {
    ByteWriter w;
    // The tag is space-padded to four bytes. The pad byte after odd-sized data is not counted in
    // the size field.
    w.field(tag, 4, ' ').be32(declared_size).raw(data);
    if (pad && (data.size() & 1)) w.u8(0);
    return w.out;
}

Bytes iff_chunk(std::string_view tag, const Bytes& data, bool pad) {
    return iff_chunk_declared(tag, data, static_cast<uint32_t>(data.size()), pad);
}

Bytes iff_form(std::string_view type, const Bytes& body) {
    ByteWriter w;
    // The size covers the four-byte form type plus the body: a 10-byte body gives 14.
    w.text("FORM").be32(static_cast<uint32_t>(body.size() + 4)).field(type, 4, ' ').raw(body);
    return w.out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
