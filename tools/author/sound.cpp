/*
 * Builds the bytes of several sound formats. VocWriter writes the Creative Voice header in its
 * constructor, then appends blocks in call order to its one ByteWriter. Each typed method packs
 * its fields into a scratch writer and hands them to block, which adds the type byte and a 24-bit
 * little-endian length. creative_adpcm_encode feeds samples one at a time through an Encoder,
 * whose reference and step carry over from each code to the next. The 8SVX, plain-sample and RIFF
 * WAVE writers each build one complete file from the given fields and data.
 */
#include "author/sound.h"

#include <cstdlib>

VocWriter::VocWriter(uint16_t first_block) {
    // The fixed header is 19 text bytes, 0x1A and three 16-bit words, 26 bytes in all. An offset
    // beyond 26 is reached with zeros, so 32 adds 6 zero bytes before the first block.
    w.text("Creative Voice File").u8(0x1A).le16(first_block).le16(0x010A).le16(0x1129);
    if (first_block > 26) w.fill(first_block - 26u);
}

VocWriter& VocWriter::block(uint8_t type, const Bytes& data, std::optional<uint32_t> declared) {
    // The length field counts only the payload, not the four bytes of type and length. When
    // `declared` is set, the field may disagree with the data actually written.
    w.u8(type).le24(declared ? *declared : static_cast<uint32_t>(data.size())).raw(data);
    return *this;
}

VocWriter& VocWriter::sound(uint8_t time_constant, uint8_t packing, const Bytes& data) {
    ByteWriter b;
    // The two parameter bytes are part of the payload, so 100 sample bytes give a length of 102.
    b.u8(time_constant).u8(packing).raw(data);
    return block(1, b.out);
}

VocWriter& VocWriter::continuation(const Bytes& data) {
    return block(2, data);
}

VocWriter& VocWriter::silence(uint16_t length_minus_1, uint8_t time_constant) {
    ByteWriter b;
    b.le16(length_minus_1).u8(time_constant);
    return block(3, b.out);
}

VocWriter& VocWriter::marker(uint16_t id) {
    ByteWriter b;
    b.le16(id);
    return block(4, b.out);
}

VocWriter& VocWriter::text(std::string_view s) {
    ByteWriter b;
    // The string is NUL-terminated and the terminator is counted in the length, so "ab" gives 3.
    b.text(s).u8(0);
    return block(5, b.out);
}

VocWriter& VocWriter::repeat_start(uint16_t count) {
    ByteWriter b;
    b.le16(count);
    return block(6, b.out);
}

VocWriter& VocWriter::repeat_end() {
    // A type 7 block still carries a length field, here 0.
    return block(7, {});
}

VocWriter& VocWriter::extended(uint16_t time_constant, uint8_t packing, uint8_t mode) {
    ByteWriter b;
    b.le16(time_constant).u8(packing).u8(mode);
    return block(8, b.out);
}

VocWriter& VocWriter::new_format(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec,
                                 const Bytes& data) {
    ByteWriter b;
    // A 12-byte parameter part (rate, bits, channels, codec, four zero bytes) comes before the
    // data and is counted in the length.
    b.le32(rate).u8(bits).u8(channels).le16(codec).le32(0).raw(data);
    return block(9, b.out);
}

VocWriter& VocWriter::terminator() {
    // Only the type byte is written, with no length field.
    w.u8(0);
    return *this;
}

uint8_t voc_time_constant(int32_t rate) {
    // Uses integer division: 8000 Hz gives 256 - 125 = 131.
    return static_cast<uint8_t>(256 - 1000000 / rate);
}

uint16_t voc_extended_time_constant(int32_t rate, int32_t channels) {
    // For 22050 Hz stereo, 256000000 / 44100 is 5804 by integer division, so the result is 59732.
    return static_cast<uint16_t>(65536 - 256000000 / (channels * rate));
}

namespace {

// The Creative ADPCM tables (delta, step adjustment) of the three packings.
struct AdpcmTables {
    const int8_t* delta;
    const int8_t* adjust;
    uint32_t highest;
};

constexpr int8_t DELTA4[64] = {0,  1,  2,  3,   4,   5,   6,   7,   0,   -1,  -2,  -3, -4,
                               -5, -6, -7, 1,   3,   5,   7,   9,   11,  13,  15,  -1, -3,
                               -5, -7, -9, -11, -13, -15, 2,   6,   10,  14,  18,  22, 26,
                               30, -2, -6, -10, -14, -18, -22, -26, -30, 4,   12,  20, 28,
                               36, 44, 52, 60,  -4,  -12, -20, -28, -36, -44, -52, -60};
constexpr int8_t ADJUST4[64] = {0,   0, 0, 0, 0, 16, 16, 16, 0,   0, 0, 0, 0, 16, 16, 16,
                                -16, 0, 0, 0, 0, 16, 16, 16, -16, 0, 0, 0, 0, 16, 16, 16,
                                -16, 0, 0, 0, 0, 16, 16, 16, -16, 0, 0, 0, 0, 16, 16, 16,
                                -16, 0, 0, 0, 0, 0,  0,  0,  -16, 0, 0, 0, 0, 0,  0,  0};
constexpr int8_t DELTA26[40] = {0,  1,   2,   3,   0,  -1, -2, -3, 1,   3,   5,   7,  -1, -3,
                                -5, -7,  2,   6,   10, 14, -2, -6, -10, -14, 4,   12, 20, 28,
                                -4, -12, -20, -28, 5,  15, 25, 35, -5,  -15, -25, -35};
constexpr int8_t ADJUST26[40] = {0,  0, 0, 8, 0,  0, 0, 8, -8, 0, 0, 8, -8, 0, 0, 8, -8, 0, 0, 8,
                                 -8, 0, 0, 8, -8, 0, 0, 8, -8, 0, 0, 8, -8, 0, 0, 0, -8, 0, 0, 0};
constexpr int8_t DELTA2[24] = {0, 1,  0,  -1,  1, 3,  -1, -3,  2,  6,  -2,  -6,
                               4, 12, -4, -12, 8, 24, -8, -24, 16, 48, -16, -48};
constexpr int8_t ADJUST2[24] = {0,  4, 0,  4, -4, 4, -4, 4, -4, 4, -4, 4,
                                -4, 4, -4, 4, -4, 4, -4, 4, -4, 0, -4, 0};

AdpcmTables tables_for(int32_t packing) {
    // Any packing other than 1 or 2 gets the 2-bit tables.
    if (packing == 1) return {DELTA4, ADJUST4, 63};
    if (packing == 2) return {DELTA26, ADJUST26, 39};
    return {DELTA2, ADJUST2, 23};
}

// The reference and step change only when a code is committed, so encode can try every candidate
// against the same state.
struct Encoder {
    AdpcmTables t;
    int32_t ref;
    uint32_t step = 0;

    // Applies code `c` and returns the new reference value.
    int32_t apply(uint32_t c, bool commit) {
        uint32_t index = c + step;
        // With packing 1, step 16 and code 15 give index 31, and step 48 with code 15 reaches the
        // cap of 63.
        if (index > t.highest) index = t.highest;
        int32_t r = ref + t.delta[index];
        // The predicted sample is clamped to the unsigned 8-bit range.
        r = r < 0 ? 0 : (r > 255 ? 255 : r);
        if (commit) {
            ref = r;
            // The adjustment is added as an unsigned byte modulo 256, so -16 adds 240, which
            // lowers a step of 16 or more by 16.
            step = (step + static_cast<uint8_t>(t.adjust[index])) & 0xFF;
        }
        return r;
    }

    // The code among `first`, `first + stride` ... `last` that comes closest to `target`.
    uint32_t encode(int32_t target, uint32_t last, uint32_t stride) {
        uint32_t best = 0;
        int32_t best_error = 1 << 30;
        // Ties keep the earlier, smaller code, because only a strictly smaller error replaces the
        // best.
        for (uint32_t c = 0; c <= last; c += stride) {
            int32_t e = std::abs(apply(c, false) - target);
            if (e < best_error) {
                best_error = e;
                best = c;
            }
        }
        // Only the chosen code is applied for real, which updates reference and step for the next
        // sample.
        apply(best, true);
        return best;
    }
};

}  // namespace

int32_t creative_adpcm_codes_per_byte(int32_t packing) {
    return packing == 1 ? 2 : (packing == 2 ? 3 : 4);
}

Bytes creative_adpcm_encode(const Bytes& pcm_u8, int32_t packing) {
    if (pcm_u8.empty()) return {};
    // The first sample is copied as the reference byte and also seeds the encoder.
    Bytes out{pcm_u8[0]};
    Encoder enc{tables_for(packing), pcm_u8[0]};
    const size_t per = static_cast<size_t>(creative_adpcm_codes_per_byte(packing));
    size_t k = 1;
    auto next = [&]() -> int32_t {
        // Past the end the last sample is repeated to pad a final partial byte. With packing 1 and
        // 4 samples, the second byte encodes sample 3 twice.
        int32_t v = pcm_u8[k < pcm_u8.size() ? k : pcm_u8.size() - 1];
        ++k;
        return v;
    };
    // Each output byte uses codes_per_byte samples, so 5 samples with packing 1 give the reference
    // plus 2 bytes.
    while (k < pcm_u8.size()) {
        uint32_t b = 0;
        if (packing == 1) {
            // The first code goes in the high nibble and the second in the low nibble.
            b = enc.encode(next(), 15, 1) << 4;
            b |= enc.encode(next(), 15, 1);
        } else if (packing == 2) {
            b = enc.encode(next(), 7, 1) << 5;
            b |= enc.encode(next(), 7, 1) << 2;
            // The third code tries only the even codes 0, 2, 4 and 6, and the shift stores it in
            // the low two bits. Bits 7-5, 4-2 and 1-0 then hold the three codes.
            b |= enc.encode(next(), 6, 2) >> 1;
        } else {
            // Four 2-bit codes go in, with the earliest sample in the top bits.
            for (size_t n = 0; n < per; ++n)
                b = (b << 2) | enc.encode(next(), 3, 1);
        }
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

Bytes pcm16_bytes(const std::vector<int16_t>& samples) {
    ByteWriter w;
    for (int16_t s : samples)
        w.le16(static_cast<uint16_t>(s));
    return w.out;
}

Bytes svx_vhdr(uint16_t rate, uint32_t volume) {
    ByteWriter w;
    // The sizes add up as 3×4 + 2 + 1 + 1 + 4 = 20 bytes; the three leading fields are always
    // zero.
    w.be32(0).be32(0).be32(0).be16(rate).u8(1).u8(0).be32(volume);
    return w.out;
}

Bytes svx_file(uint16_t rate, uint32_t volume, const Bytes& body) {
    return iff_form("8SVX",
                    concat({iff_chunk("VHDR", svx_vhdr(rate, volume)), iff_chunk("BODY", body)}));
}

Bytes plain_sample_file(uint32_t count, uint16_t rate, const Bytes& data) {
    ByteWriter w;
    // The count is written as given and is not checked against the size of the data.
    w.be32(count).be16(rate).raw(data);
    return w.out;
}

Bytes riff_chunk(std::string_view tag, const Bytes& data) {
    ByteWriter w;
    // The size field holds the unpadded length. An odd length gets a zero pad byte that the size
    // does not count, so 3 data bytes make a 12-byte chunk.
    w.field(tag, 4, ' ').le32(static_cast<uint32_t>(data.size())).raw(data);
    if (data.size() & 1) w.u8(0);
    return w.out;
}

Bytes wave_file(int32_t channels, int32_t rate, int32_t bits, const Bytes& data,
                const Bytes& between) {
    // For example, 2 channels of 16 bits give a 4-byte block and, at 44100 Hz, a byte rate of
    // 176400.
    const uint32_t block_align = static_cast<uint32_t>(channels * bits / 8);
    ByteWriter fmt;
    // Writes format 1 (PCM) with a 16-byte fmt payload.
    fmt.le16(1)
        .le16(static_cast<uint32_t>(channels))
        .le32(static_cast<uint32_t>(rate))
        .le32(static_cast<uint32_t>(rate) * block_align)
        .le16(block_align)
        .le16(static_cast<uint32_t>(bits));
    // `between` is inserted as it is, with no chunk framing added.
    Bytes body = concat({riff_chunk("fmt ", fmt.out), between, riff_chunk("data", data)});
    ByteWriter w;
    // The RIFF size covers "WAVE" plus the chunks, hence the + 4.
    w.text("RIFF").le32(static_cast<uint32_t>(body.size() + 4)).text("WAVE").raw(body);
    return w.out;
}
