// Writers for sound files: Creative Voice Files (every block type, Creative ADPCM encoding),
// IFF 8SVX, plain sample files and RIFF WAVE.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "author/bytes.h"

// A Creative Voice File built block by block. The header is written by the constructor.
struct VocWriter {
    ByteWriter w;

    // `first_block` is the offset stored at bytes 20-21; the gap up to it is zero-filled
    // (an offset below 26 is stored as given, the blocks still follow the 26-byte header).
    explicit VocWriter(uint16_t first_block = 26);

    VocWriter& sound(uint8_t time_constant, uint8_t packing, const Bytes& data);  // type 1
    VocWriter& continuation(const Bytes& data);                                   // type 2
    VocWriter& silence(uint16_t length_minus_1, uint8_t time_constant);           // type 3
    VocWriter& marker(uint16_t id);                                               // type 4
    VocWriter& text(std::string_view s);                                          // type 5
    VocWriter& repeat_start(uint16_t count);                                      // type 6
    VocWriter& repeat_end();                                                      // type 7
    VocWriter& extended(uint16_t time_constant, uint8_t packing, uint8_t mode);   // type 8
    VocWriter& new_format(uint32_t rate, uint8_t bits, uint8_t channels, uint16_t codec,
                          const Bytes& data);  // type 9
    // Any block; `declared` overrides the 24-bit length field (for damaged files).
    VocWriter& block(uint8_t type, const Bytes& data, std::optional<uint32_t> declared = {});
    VocWriter& terminator();  // type 0

    const Bytes& bytes() const { return w.out; }
};

// The type 1 time constant for a sample rate: 256 - 1000000 / rate.
uint8_t voc_time_constant(int32_t rate);
// The type 8 time constant for a rate and channel count: 65536 - 256000000 / (channels*rate).
uint16_t voc_extended_time_constant(int32_t rate, int32_t channels);

// Creative ADPCM: `packing` 1 (4-bit), 2 (2.6-bit) or 3 (2-bit). The first unsigned 8-bit
// sample becomes the reference byte; the rest are encoded greedily, and a last partial byte
// is padded by repeating the last sample.
Bytes creative_adpcm_encode(const Bytes& pcm_u8, int32_t packing);
// Samples one encoded byte yields for a packing.
int32_t creative_adpcm_codes_per_byte(int32_t packing);

// Little-endian 16-bit samples as bytes.
Bytes pcm16_bytes(const std::vector<int16_t>& samples);

// The 20-byte VHDR data of an 8SVX file.
Bytes svx_vhdr(uint16_t rate, uint32_t volume);
// FORM 8SVX with a VHDR and a BODY chunk.
Bytes svx_file(uint16_t rate, uint32_t volume, const Bytes& body);

// A plain sample file: big-endian count, rate field, signed 8-bit samples.
Bytes plain_sample_file(uint32_t count, uint16_t rate, const Bytes& data);

// A little-endian RIFF chunk (padded to an even length).
Bytes riff_chunk(std::string_view tag, const Bytes& data);
// A PCM RIFF WAVE file; `between` (already made of chunks) goes between "fmt " and "data".
Bytes wave_file(int32_t channels, int32_t rate, int32_t bits, const Bytes& data,
                const Bytes& between = {});
