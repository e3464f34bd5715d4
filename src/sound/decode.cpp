/*
 * Turns Creative Voice Files and 8SVX or headerless sample files into 16-bit mono SoundSegments
 * for the mixer. voc_load walks the file's blocks and passes each one to voc_block, which works on
 * one VocState. Samples gather in a single SampleBuffer through buffer_extend. finish_segment
 * closes that buffer into a playlist segment when the rate changes, a repeat section starts or
 * ends, or the file ends. Creative ADPCM is decoded a byte at a time through tables that are built
 * and checked at compile time. sample_file_load builds its single segment directly, scaling signed
 * bytes by the 8SVX volume.
 */
#include "sound/decode.h"

#include <array>
#include <cstring>
#include <utility>

#include "base/bytes.h"
#include "base/chunks.h"
#include "base/runtime.h"

namespace {

// Used by finish_segment when no block has set a rate, or when a type 9 block gave a rate beyond
// the signed 32-bit range.
constexpr int32_t DEFAULT_RATE = 8000;
constexpr size_t FIRST_CAPACITY = 65536;
// The cap keeps every segment's sample count within the int32_t frames field of SoundSegment.
constexpr size_t MAX_SAMPLES = INT32_MAX;

// Room for `n` more samples at the end of the buffer; returns where they go.
int16_t* buffer_extend(SampleBuffer& buffer, size_t n) {
    std::vector<int16_t>& v = buffer.samples;
    const size_t old = v.size();
    // Growth past MAX_SAMPLES is rejected before anything is added, so old + n cannot overflow;
    // the message reports the bytes asked for.
    if (n > MAX_SAMPLES - old)
        fatal_error("out of memory (%zu bytes)", (old + n) * sizeof(int16_t));
    // Capacity grows geometrically: from 65536 it doubles until the new size fits, and it is held
    // at MAX_SAMPLES rather than doubled past it. E.g. 65536 samples held at capacity 65536 plus
    // 100000 more: 131072 is too small, so 262144 is reserved.
    if (old + n > v.capacity()) {
        size_t cap = v.capacity() ? v.capacity() : FIRST_CAPACITY;
        while (cap < old + n)
            cap = cap > MAX_SAMPLES / 2 ? MAX_SAMPLES : cap * 2;
        v.reserve(cap);
    }
    // resize zero-fills the new samples. The returned pointer is valid only until the next extend,
    // because growth may move the data.
    v.resize(old + n);
    return v.data() + old;
}

// Unsigned 8-bit to signed 16-bit: flipping the top bit centres 0x80 on 0, and the shift scales
// the value, so 0xFF gives 32512.
inline int16_t from_u8(uint8_t b) {
    return static_cast<int16_t>((b ^ 0x80) << 8);
}

// Creative ADPCM tables: a code plus the running step selects a delta for the reference value
// and an adjustment of the step (negative adjustments wrap modulo 256).
constexpr int8_t ADPCM4_DELTA[64] = {0,  1,  2,  3,   4,   5,   6,   7,   0,   -1,  -2,  -3, -4,
                                     -5, -6, -7, 1,   3,   5,   7,   9,   11,  13,  15,  -1, -3,
                                     -5, -7, -9, -11, -13, -15, 2,   6,   10,  14,  18,  22, 26,
                                     30, -2, -6, -10, -14, -18, -22, -26, -30, 4,   12,  20, 28,
                                     36, 44, 52, 60,  -4,  -12, -20, -28, -36, -44, -52, -60};
constexpr int8_t ADPCM4_ADJUST[64] = {0,   0, 0, 0, 0, 16, 16, 16, 0,   0, 0, 0, 0, 16, 16, 16,
                                      -16, 0, 0, 0, 0, 16, 16, 16, -16, 0, 0, 0, 0, 16, 16, 16,
                                      -16, 0, 0, 0, 0, 16, 16, 16, -16, 0, 0, 0, 0, 16, 16, 16,
                                      -16, 0, 0, 0, 0, 0,  0,  0,  -16, 0, 0, 0, 0, 0,  0,  0};
// Each table is indexed by code plus step. The highest index passed to the builders (63, 39, 23)
// is its last entry, and larger indices are held there.
constexpr int8_t ADPCM26_DELTA[40] = {0,  1,   2,   3,   0,  -1, -2, -3, 1,   3,   5,   7,  -1, -3,
                                      -5, -7,  2,   6,   10, 14, -2, -6, -10, -14, 4,   12, 20, 28,
                                      -4, -12, -20, -28, 5,  15, 25, 35, -5,  -15, -25, -35};
constexpr int8_t ADPCM26_ADJUST[40] = {0,  0, 0,  8, 0,  0, 0,  8, -8, 0, 0,  8, -8, 0,
                                       0,  8, -8, 0, 0,  8, -8, 0, 0,  8, -8, 0, 0,  8,
                                       -8, 0, 0,  8, -8, 0, 0,  0, -8, 0, 0,  0};
constexpr int8_t ADPCM2_DELTA[24] = {0, 1,  0,  -1,  1, 3,  -1, -3,  2,  6,  -2,  -6,
                                     4, 12, -4, -12, 8, 24, -8, -24, 16, 48, -16, -48};
constexpr int8_t ADPCM2_ADJUST[24] = {0,  4, 0,  4, -4, 4, -4, 4, -4, 4, -4, 4,
                                      -4, 4, -4, 4, -4, 4, -4, 4, -4, 0, -4, 0};

// The step value depends only on the codes, never on the reference value, so a whole data
// byte is decoded with one look-up: for each step value and byte, the deltas of its codes and
// the step value that follows. Starting from 0, the step values stay multiples of `Unit`
// below `Unit * States` (checked when the tables are built), so a state is step / Unit.
template <int Codes>
struct AdpcmByte {
    // Deltas of this byte's codes, first code first.
    int8_t delta[Codes];
    // Row of the state in which the next data byte starts.
    uint8_t next_state;
};

// Indexed [state][data byte].
template <int Codes, size_t States>
using AdpcmByteTable = std::array<std::array<AdpcmByte<Codes>, 256>, States>;

// Returns code `n` of byte `b`, high bits first. With two codes they are 4-bit; with four they are
// 2-bit. With three, the last is the low two bits shifted left, so it is always even. E.g. 0xB4
// with three codes gives 5, 5, 0.
constexpr uint32_t adpcm_byte_code(int codes, uint32_t b, int n) {
    if (codes == 2) return n == 0 ? b >> 4 : b & 15;
    if (codes == 3) return n == 0 ? b >> 5 : (n == 1 ? (b >> 2) & 7 : (b & 3) << 1);
    return (b >> (6 - 2 * n)) & 3;
}

// Walks every byte from every state; true when each step value that follows is again a
// state's step value.
template <int Codes, size_t States, uint32_t Unit>
constexpr bool adpcm_states_closed(const int8_t* adjust, uint32_t highest) {
    for (uint32_t state = 0; state < States; ++state) {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t step = state * Unit;
            for (int n = 0; n < Codes; ++n) {
                uint32_t index = adpcm_byte_code(Codes, b, n) + step;
                // Indices past the table's end are held at its last entry.
                if (index > highest) index = highest;
                // The adjustment is added as an unsigned byte and masked, so -16 becomes +240 and
                // subtracts 16 modulo 256; starting from step 0 it would give 240, which the
                // closure check rejects.
                step = (step + static_cast<uint8_t>(adjust[index])) & 0xFF;
            }
            // A step that is not a multiple of Unit, or that reaches Unit * States, would have no
            // table row.
            if (step % Unit != 0 || step / Unit >= States) return false;
        }
    }
    return true;
}

template <int Codes, size_t States, uint32_t Unit>
constexpr AdpcmByteTable<Codes, States> adpcm_byte_table(const int8_t* delta, const int8_t* adjust,
                                                         uint32_t highest) {
    // Zero-initialised so the table can be built in a constant expression.
    AdpcmByteTable<Codes, States> table{};
    for (uint32_t state = 0; state < States; ++state) {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t step = state * Unit;
            AdpcmByte<Codes>& entry = table[state][b];
            for (int n = 0; n < Codes; ++n) {
                uint32_t index = adpcm_byte_code(Codes, b, n) + step;
                if (index > highest) index = highest;
                entry.delta[n] = delta[index];
                step = (step + static_cast<uint8_t>(adjust[index])) & 0xFF;
            }
            // The closure check guarantees step / Unit is a valid row, and the division loses
            // nothing because step is a multiple of Unit.
            entry.next_state = static_cast<uint8_t>(step / Unit);
        }
    }
    return table;
}

// Building fails at compile time if any table's states are not closed.
static_assert(adpcm_states_closed<2, 4, 16>(ADPCM4_ADJUST, 63));
static_assert(adpcm_states_closed<3, 5, 8>(ADPCM26_ADJUST, 39));
static_assert(adpcm_states_closed<4, 6, 4>(ADPCM2_ADJUST, 23));
constexpr auto ADPCM4_BYTES = adpcm_byte_table<2, 4, 16>(ADPCM4_DELTA, ADPCM4_ADJUST, 63);
constexpr auto ADPCM26_BYTES = adpcm_byte_table<3, 5, 8>(ADPCM26_DELTA, ADPCM26_ADJUST, 39);
constexpr auto ADPCM2_BYTES = adpcm_byte_table<4, 6, 4>(ADPCM2_DELTA, ADPCM2_ADJUST, 23);

template <int Codes, size_t States>
void decode_adpcm_bytes(const AdpcmByteTable<Codes, States>& table, const uint8_t* data,
                        size_t size, int16_t* out) {
    // The first data byte is an unsigned 8-bit reference sample, output as it is; every later byte
    // holds Codes codes. size must be at least 1.
    int32_t ref = data[0];
    uint32_t state = 0;
    *out++ = from_u8(data[0]);
    for (size_t k = 1; k < size; ++k) {
        const AdpcmByte<Codes>& m = table[state][data[k]];
        for (int n = 0; n < Codes; ++n) {
            // The reference is held within 0..255 after each code, so a large delta saturates
            // instead of wrapping.
            int32_t r = ref + m.delta[n];
            r = r < 0 ? 0 : r;
            ref = r > 255 ? 255 : r;
            *out++ = from_u8(static_cast<uint8_t>(ref));
        }
        // The next byte's row depends only on this byte's codes, which are already folded into
        // next_state.
        state = m.next_state;
    }
}

void decode_adpcm(SampleBuffer& buffer, const uint8_t* data, size_t size, int32_t packing) {
    // Packing 1 gives two samples per byte, 2 gives three, and any other value four. E.g. 5 bytes
    // of ADPCM4 give the reference sample plus 4 × 2, so 9 samples.
    const size_t per_byte = packing == VOC_PACK_ADPCM4 ? 2 : (packing == VOC_PACK_ADPCM26 ? 3 : 4);
    // size is at least 1 here because voc_decode_data returns on 0, so size - 1 cannot wrap.
    int16_t* out = buffer_extend(buffer, 1 + (size - 1) * per_byte);
    if (packing == VOC_PACK_ADPCM4)
        decode_adpcm_bytes(ADPCM4_BYTES, data, size, out);
    else if (packing == VOC_PACK_ADPCM26)
        decode_adpcm_bytes(ADPCM26_BYTES, data, size, out);
    else
        decode_adpcm_bytes(ADPCM2_BYTES, data, size, out);
}

// Decoder state for one Creative Voice File.
struct VocState {
    SampleBuffer buffer;
    int32_t rate = 0;  // 0: not yet known
    // Set by a type 6 block and cleared by type 7; inside a repeat section a rate change does not
    // split the segment.
    bool repeat_section = false;
    // The repeat count given to the next segment that finish_segment closes.
    int32_t next_repeat = 1;  // 0: without end
    // Rate, packing and stereo flag from a type 8 block, used by the next type 1 block in place of
    // its own header bytes.
    int32_t pending_rate = 0;
    int32_t pending_packing = -1;  // -1: no extended block pending
    bool pending_stereo = false;
    // Read by type 2 blocks, which carry no header of their own.
    bool stereo = false;  // the last sound block held interleaved stereo
    // Closed segments in file order.
    Playlist playlist;
};

void finish_segment(VocState& st) {
    std::vector<int16_t>& v = st.buffer.samples;
    // An empty buffer yields no segment, so adjacent repeat markers, or a file ending right after
    // one, add nothing.
    if (v.empty()) {
        st.buffer = SampleBuffer{};
        return;
    }
    SoundSegment seg;
    // frames fits int32_t because buffer_extend caps the buffer at INT32_MAX samples.
    seg.rate = st.rate != 0 ? st.rate : DEFAULT_RATE;
    seg.frames = static_cast<int32_t>(v.size());
    // dc_block runs over the whole segment, so its first sample comes out as 0.
    dc_block(v.data(), seg.frames, seg.rate);
    seg.samples = std::move(v);
    seg.channels = 1;
    seg.repeat = st.next_repeat;
    st.playlist.push_back(std::move(seg));
    // A fresh buffer for the next segment; rate and next_repeat carry over unchanged.
    st.buffer = SampleBuffer{};
}

// A sound block's rate: a change splits the segment, except inside a repeat section.
void apply_rate(VocState& st, int32_t new_rate) {
    const bool holds = !st.buffer.samples.empty();
    // Outside a repeat section, a new rate while samples are held closes the segment first. Inside
    // one, the held samples keep the old rate and the new one is ignored. With nothing held, the
    // rate is simply taken. E.g. 11025 Hz samples followed by a 22050 Hz block give two segments,
    // or one at 11025 inside a repeat section.
    if (!st.repeat_section && holds && new_rate != st.rate) {
        finish_segment(st);
        st.rate = new_rate;
    } else if (!holds) {
        st.rate = new_rate;
    }
}

// Stereo data joins the mono segment as the mean of each left/right pair, at the rate of one
// channel; an unpaired last sample is dropped.
void downmix_from(SampleBuffer& buffer, size_t start) {
    std::vector<int16_t>& v = buffer.samples;
    // Reads run ahead of writes (index start + 2k against start + k), so the pairs can be folded
    // in place. E.g. 100, 300, -50, 50, 7 become 200, 0.
    const size_t pairs = (v.size() - start) / 2;
    for (size_t k = 0; k < pairs; ++k) {
        const int32_t sum = v[start + 2 * k] + v[start + 2 * k + 1];
        // Division truncates toward zero, so the pair -1, -2 gives -1.
        v[start + k] = static_cast<int16_t>(sum / 2);
    }
    v.resize(start + pairs);
}

void decode_sound(VocState& st, ByteCursor data, int32_t packing, bool is16, bool stereo) {
    // Only the samples this block decodes are downmixed; earlier ones are already mono.
    const size_t start = st.buffer.samples.size();
    voc_decode_data(st.buffer, data.here(), data.left(), packing, is16);
    st.stereo = stereo;
    if (stereo) downmix_from(st.buffer, start);
}

void voc_block(VocState& st, uint8_t type, ByteCursor block) {
    const size_t length = block.size;
    switch (type) {
        case 1: {
            if (length < 2) break;
            // Rate from the time constant: 1000000 / (256 - byte), so 156 gives 10000 Hz. The
            // divisor is always at least 1.
            int32_t rate = 1000000 / (256 - block.u8_at(0));
            int32_t packing = block.u8_at(1);
            bool stereo = false;
            // A pending type 8 block overrides this block's own rate and packing, and is used up
            // here.
            if (st.pending_packing >= 0) {
                rate = st.pending_rate;
                packing = st.pending_packing;
                stereo = st.pending_stereo;
            }
            apply_rate(st, rate);
            decode_sound(st, block.window(2, length - 2), packing, false, stereo);
            st.pending_packing = -1;
            st.pending_stereo = false;
            break;
        }
        case 2:
            if (length == 0) break;
            // A continuation block has no header: its bytes are decoded as unsigned 8-bit, with
            // the stereo flag of the last sound block.
            decode_sound(st, block, VOC_PACK_PCM8, false, st.stereo);
            break;
        case 3: {
            if (length < 3) break;
            // Silence. The count field is one less than the sample count, so 0x00FF gives 256 zero
            // samples. The rate byte counts only when nothing is held, and never splits a segment.
            if (st.buffer.samples.empty()) st.rate = 1000000 / (256 - block.u8_at(2));
            const size_t count = size_t{block.le16_at(0)} + 1;
            std::memset(buffer_extend(st.buffer, count), 0, count * sizeof(int16_t));
            break;
        }
        case 6:
            // Repeat start. The samples before it close with the old repeat count before the new
            // one is set. 0xFFFF means without end; any other n means n + 1 plays, so 2 gives 3.
            finish_segment(st);
            if (length >= 2) {
                const uint32_t n = block.le16_at(0);
                st.next_repeat = n == 0xFFFF ? 0 : static_cast<int32_t>(n + 1);
                st.repeat_section = true;
            }
            break;
        case 7:
            // Repeat end. The section's samples close with its count, and later segments play
            // once.
            finish_segment(st);
            st.next_repeat = 1;
            st.repeat_section = false;
            break;
        case 8: {
            if (length < 4) break;
            const bool stereo = block.u8_at(3) != 0;
            // Rate from the 16-bit time constant: 256000000 / (65536 - value), so 40536 gives
            // 10240 Hz. Stereo halves this to 5120, the rate of one channel, which matches the
            // downmix.
            int32_t rate = 256000000 / (65536 - static_cast<int32_t>(block.le16_at(0)));
            if (stereo) rate >>= 1;
            st.pending_rate = rate;
            // Nothing is decoded here; the values wait for the next type 1 block.
            st.pending_packing = block.u8_at(2);
            st.pending_stereo = stereo;
            break;
        }
        case 9: {
            if (length < 12) break;
            // A rate beyond the signed 32-bit range counts as unknown, like a rate of 0:
            // the segment then plays at the default rate.
            const uint32_t field = block.le32_at(0);
            // The rate is applied before the codec test, so a block with an unsupported codec can
            // still close the held segment.
            apply_rate(st, field > INT32_MAX ? 0 : static_cast<int32_t>(field));
            const uint32_t codec = block.le16_at(6);
            // Only codec values 0 and 4 are decoded. 16 bits per sample selects little-endian
            // 16-bit and anything else unsigned 8-bit; a channel count of 2 selects the downmix.
            if ((codec & ~4u) == 0)
                decode_sound(st, block.window(12, length - 12), VOC_PACK_PCM8, block.u8_at(4) == 16,
                             block.u8_at(5) == 2);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void voc_decode_data(SampleBuffer& buffer, const uint8_t* data, size_t size, int32_t packing,
                     bool is16) {
    // packing is not used for 16-bit data, and an odd last byte is dropped.
    if (is16) {
        const size_t n = size / 2;
        if (n == 0) return;
        int16_t* out = buffer_extend(buffer, n);
        for (size_t k = 0; k < n; ++k)
            out[k] = static_cast<int16_t>(data[2 * k] | (data[2 * k + 1] << 8));
        return;
    }
    // Zero bytes add nothing, and ADPCM needs at least its reference byte.
    if (size == 0) return;
    if (packing == VOC_PACK_PCM8) {
        int16_t* out = buffer_extend(buffer, size);
        for (size_t k = 0; k < size; ++k)
            out[k] = from_u8(data[k]);
        return;
    }
    decode_adpcm(buffer, data, size, packing);
}

void dc_block(int16_t* samples, int64_t count, int32_t rate) {
    if (count <= 0) return;
    // Pole coefficient from the rate. At 8000 Hz a ≈ 0.99372, so each output keeps about 99.4% of
    // the last one and adds the input's change; a steady input decays toward 0. Below about 25 Hz,
    // a falls under -1.
    const double a = 1.0 + (-50.2654824 / rate);
    double y = 0.0;
    // prev starts at the first sample, so the first output is always 0 and the filter starts
    // without a step.
    double prev = samples[0];
    for (int64_t k = 0; k < count; ++k) {
        const double x = samples[k];
        y = y * a + (x - prev);
        prev = x;
        // At very low rates the filter is unstable and y may grow without bound: saturate,
        // and never convert NaN or infinity to an integer.
        int16_t v;
        if (y >= 32767.0)
            v = 32767;
        else if (y <= -32768.0)
            v = -32768;
        else if (y == y)
            v = static_cast<int16_t>(y);
        else
            v = 0;
        samples[k] = v;
    }
}

Playlist voc_load(const char* path, std::string* why, std::string* damage) {
    uint64_t size = 0;
    FileBuffer file = load_whole_file(path, &size);
    if (!file) {
        set_reason(why, "cannot be read");
        return {};
    }
    ByteCursor in(file.get(), static_cast<size_t>(size));
    // The 20-byte signature is followed at offset 20 by the offset of the first block, which is
    // where the walk starts.
    if (size < 26 || std::memcmp(file.get(), "Creative Voice File\x1A", 20) != 0) {
        set_reason(why, "not a Creative Voice File");
        return {};
    }
    VocState st;
    Chunk block;
    for (auto walk = walk_chunks(in, ChunkStyle::voc, in.le16_at(20), in.size); walk.next(block);) {
        // A block cut short by the end of the file is still decoded from the bytes present; only
        // the note records the cut.
        if (block.length < block.declared)
            note_damage(damage, "truncated (a block of type %u is cut short)", block.tag);
        // Block tags above 9 are skipped here, and unknown tags at or below 9 are ignored in
        // voc_block.
        if (block.tag <= 9) voc_block(st, static_cast<uint8_t>(block.tag), chunk_data(in, block));
    }
    // Closes whatever samples the last blocks left in the buffer.
    finish_segment(st);
    if (st.playlist.empty()) set_reason(why, "no sound data");
    return std::move(st.playlist);
}

std::optional<SoundSegment> sample_file_load(const char* path, int32_t repeat, std::string* why,
                                             std::string* damage) {
    uint64_t file_size = 0;
    FileBuffer file = load_whole_file(path, &file_size);
    if (!file) {
        set_reason(why, "cannot be read");
        return std::nullopt;
    }
    // 7 bytes are the least a headerless file can hold: a 6-byte header and one sample.
    if (file_size < 7) {
        set_reason(why, "sound file shorter than 7 bytes");
        return std::nullopt;
    }
    const ByteCursor in(file.get(), static_cast<size_t>(file_size));
    ByteCursor body;
    bool have_body = false;
    bool svx_without_header = false;
    uint32_t rate = 0;
    double scale = 1.0;
    // An IFF FORM of type 8SVX; anything else is read as a headerless file.
    if (in.size >= 12 && in.tag_at(0, "FORM") && in.tag_at(8, "8SVX")) {
        if (in.size < 20) {
            set_reason(why, "8SVX file shorter than 20 bytes");
            return std::nullopt;
        }
        // Stays set until a VHDR chunk of at least 20 bytes is seen; without one the file is
        // refused.
        svx_without_header = true;
        Chunk chunk;
        for (auto walk = walk_chunks(in, ChunkStyle::iff, 12, in.size); walk.next(chunk);) {
            const ByteCursor data = chunk_data(in, chunk);
            if (chunk.tag == chunk_tag("VHDR") && data.size >= 20) {
                // In VHDR, the rate is the 16-bit field at 12 and the volume the 32-bit field at
                // 16. A volume of 65536 is full scale and 32768 halves; an out-of-range volume
                // leaves scale at 1. A later VHDR or BODY replaces an earlier one.
                rate = data.be16_at(12);
                const uint32_t volume = data.be32_at(16);
                if (volume >= 1 && volume <= 65536) scale = volume / 65536.0;
                svx_without_header = false;
            } else if (chunk.tag == chunk_tag("BODY")) {
                body = data;
                have_body = true;
                // A truncated BODY is kept with the bytes present.
                if (chunk.length < chunk.declared)
                    note_damage(damage, "truncated (BODY holds %llu of %llu samples)",
                                static_cast<unsigned long long>(chunk.length),
                                static_cast<unsigned long long>(chunk.declared));
            }
        }
    } else {
        // The count field is unsigned: a huge value is cut to the file, never negative.
        size_t count = in.be32_at(0);
        // in.size is at least 7, so in.size - 6 cannot wrap. E.g. a 1006-byte file whose count
        // says 5000 keeps 1000 samples and notes the damage.
        if (count > in.size - 6) {
            note_damage(damage, "truncated (%zu of %zu samples)", in.size - 6, count);
            count = in.size - 6;
        }
        const uint32_t field = in.be16_at(4);
        // Rates under 100 are read as kHz, so 22 gives 22000 Hz.
        rate = field < 100 ? field * 1000 : field;
        body = in.window(6, count);
        have_body = true;
    }
    // The checks run in this order, so an 8SVX file with neither chunk is reported for its missing
    // BODY.
    if (!have_body) {
        set_reason(why, "8SVX file without a BODY chunk");
        return std::nullopt;
    }
    if (svx_without_header) {
        set_reason(why, "8SVX file without a VHDR chunk of 20 bytes");
        return std::nullopt;
    }
    if (rate == 0) {
        set_reason(why, "sample rate 0");
        return std::nullopt;
    }
    SoundSegment seg;
    const size_t count = body.size;
    // At least one sample is allocated even for an empty body. frames stays 0, which the mixer
    // plays as one silent frame per play.
    seg.samples.resize(count ? count : 1);
    for (size_t k = 0; k < count; ++k) {
        // Samples are signed 8-bit: they are multiplied by 256 to reach 16-bit, then scaled and
        // truncated toward zero, so -128 at volume 32768 gives -16384.
        const int32_t c = static_cast<int8_t>(body.data[k]);
        seg.samples[k] = static_cast<int16_t>(static_cast<double>(c * 256) * scale);
    }
    seg.frames = static_cast<int32_t>(count);
    seg.channels = 1;
    seg.rate = static_cast<int32_t>(rate);
    seg.repeat = repeat;
    return seg;
}
