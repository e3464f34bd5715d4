/*
 * Turns sounds, notes and a song description into ProTracker module bytes. mod_sample_data makes
 * signed 8-bit sample data at a whole rate near MOD_C2_RATE; mod_place_notes writes periods into
 * pattern cells, growing the patterns and the order list together; mod_file writes the header, the
 * order table, the patterns and then the sample bytes. Sample lengths are capped at
 * MAX_SAMPLE_BYTES and made even both when the data is made and when it is written, so each
 * descriptor's word count matches the bytes that follow.
 */
#include "author/mod.h"

#include <algorithm>
#include <cmath>

namespace {

// ProTracker's period table at finetune 0, C-1 to B-3.
constexpr int PERIODS[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                             428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                             214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int LOWEST_NOTE = 48;
// The largest even byte count whose word count, 65535, fits the 16-bit length field.
constexpr size_t MAX_SAMPLE_BYTES = 131070;

// Sample 17 (0x11), period 428 (0x1AC), effect 0xC and param 32 pack as 11 AC 1C 20: the sample's
// high nibble with the period's top bits, the period's low byte, the sample's low nibble with the
// effect, then the param.
void put_cell(ByteWriter& w, const ModCell& c) {
    const int sample = std::clamp(c.sample, 0, 31);
    const int period = std::clamp(c.period, 0, 0xFFF);
    w.u8(static_cast<uint32_t>((sample & 0xF0) | (period >> 8)));
    w.u8(static_cast<uint32_t>(period & 0xFF));
    w.u8(static_cast<uint32_t>(((sample & 0x0F) << 4) | (c.effect & 0x0F)));
    w.u8(static_cast<uint32_t>(c.param & 0xFF));
}

}  // namespace

int mod_period(int midi_note) {
    // MIDI 60 gives k = 12 and period 428; notes outside 48..83 give 0, which means no note.
    const int k = midi_note - LOWEST_NOTE;
    return k >= 0 && k < 36 ? PERIODS[k] : 0;
}

Bytes mod_sample_data(const Signal& signal) {
    Signal mono = signal;
    if (mono.channels == 2) {
        Signal m(mono.rate, 1, 0);
        m.samples.resize(static_cast<size_t>(mono.frames()));
        for (size_t i = 0; i < m.samples.size(); ++i)
            m.samples[i] = 0.5f * (mono.samples[2 * i] + mono.samples[2 * i + 1]);
        mono = std::move(m);
    }
    // resample gets 8287, the whole rate nearest MOD_C2_RATE (about 8287.14 Hz), and the low-pass
    // at 0.45 × 8287, about 3729 Hz, runs only when downsampling.
    const double rate = std::round(MOD_C2_RATE);
    if (mono.rate > rate) low_pass(mono, 0.45 * rate);
    // The nearest whole rate is 0.03 cents off the period's rate.
    Bytes data = to_s8(resample(mono, static_cast<int32_t>(rate)));
    if (data.size() > MAX_SAMPLE_BYTES) data.resize(MAX_SAMPLE_BYTES);
    // Odd lengths get one zero byte; after the cap this never passes 131070.
    if (data.size() % 2) data.push_back(0);
    return data;
}

int mod_place_notes(ModSong& song, const std::vector<Note>& notes, int channel, int sample,
                    int rows_per_beat) {
    if (channel < 0 || channel >= MOD_CHANNELS || rows_per_beat < 1) return 0;
    int placed = 0;
    for (const Note& n : notes) {
        const int period = mod_period(n.pitch);
        if (period == 0 || n.beat < 0) continue;
        // Beat 17.5 at 4 rows per beat gives row 70, which is pattern 1, row 6.
        const long row = std::lround(n.beat * rows_per_beat);
        const size_t pattern = static_cast<size_t>(row / MOD_ROWS);
        if (pattern >= 128) continue;
        while (song.patterns.size() <= pattern) {
            song.order.push_back(static_cast<uint8_t>(song.patterns.size()));
            song.patterns.push_back(ModPattern{});
        }
        ModCell& cell = song.patterns[pattern][static_cast<size_t>(row % MOD_ROWS)]
                                     [static_cast<size_t>(channel)];
        // The first note on a cell wins; later ones are skipped and not counted.
        if (cell.period != 0) continue;
        cell.sample = sample;
        cell.period = period;
        // Velocity 0.5 sets volume 32, but only when the cell carries no effect yet.
        if (n.velocity < 1 && cell.effect == 0 && cell.param == 0) {
            cell.effect = 0xC;
            cell.param = static_cast<int>(std::lround(std::clamp(n.velocity, 0.0, 1.0) * 64));
        }
        ++placed;
    }
    return placed;
}

Bytes mod_file(const ModSong& song) {
    ByteWriter w;
    w.field(song.title, 20);
    for (size_t i = 0; i < 31; ++i) {
        if (i < song.samples.size()) {
            const ModSample& s = song.samples[i];
            const size_t bytes = std::min(s.data.size(), MAX_SAMPLE_BYTES) & ~size_t{1};
            w.field(s.name, 22);
            w.be16(static_cast<uint32_t>(bytes / 2));
            // The low nibble holds finetune as four-bit two's complement, so -1 becomes 15.
            w.u8(static_cast<uint32_t>(s.finetune & 0x0F));
            w.u8(static_cast<uint32_t>(std::clamp(s.volume, 0, 64)));
            // Loops under 2 bytes are written as start 0, length 1 word.
            if (s.loop_length >= 2) {
                w.be16(s.loop_start / 2);
                w.be16(s.loop_length / 2);
            } else {
                w.be16(0);
                w.be16(1);
            }
        } else {
            w.fill(22).be16(0).u8(0).u8(0).be16(0).be16(1);
        }
    }
    // An empty order still gives one position, which reads pattern 0 from the zero-filled table.
    const size_t positions = std::clamp<size_t>(song.order.size(), 1, 128);
    w.u8(static_cast<uint32_t>(positions));
    w.u8(static_cast<uint32_t>(song.restart & 0x7F));
    uint8_t highest = 0;
    for (size_t p = 0; p < 128; ++p) {
        const uint8_t pattern = p < song.order.size() ? song.order[p] : 0;
        w.u8(pattern);
        // Only positions inside the song length decide how many patterns are written.
        if (p < positions) highest = std::max(highest, pattern);
    }
    w.text("M.K.");
    // Each pattern is 1024 bytes; indices past song.patterns are written empty, so every played
    // pattern exists in the file.
    for (size_t p = 0; p <= highest; ++p) {
        const ModPattern empty{};
        const ModPattern& pattern = p < song.patterns.size() ? song.patterns[p] : empty;
        for (const ModRow& row : pattern)
            for (const ModCell& cell : row)
                put_cell(w, cell);
    }
    for (const ModSample& s : song.samples) {
        const size_t bytes = std::min(s.data.size(), MAX_SAMPLE_BYTES) & ~size_t{1};
        w.raw(s.data.data(), bytes);
    }
    return w.out;
}
