// The authoring library's synthesiser: note names and melodies, the pitch of a note, loops that
// carry a note's tail round to their start, and the sample conversions the sound writers use.
#include "author/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

TEST(Synth, NoteNames) {
    const std::pair<const char*, int> cases[] = {{"C4", 60}, {"A4", 69},  {"F#3", 54}, {"Bb2", 46},
                                                 {"C-1", 0}, {"B9", 131}, {"H4", -1},  {"C", -1},
                                                 {"C#", -1}, {"E4x", -1}, {"", -1}};
    for (const auto& [name, number] : cases)
        EXPECT_EQ(note_number(name), number) << name;
    EXPECT_DOUBLE_EQ(midi_hz(69), 440.0);
    EXPECT_NEAR(midi_hz(60), 261.626, 0.001);
}

TEST(Synth, MelodiesFollowOneAnother) {
    // A chord, a rest, an unknown name (silent, but it takes its time), a bad length (skipped).
    const std::vector<Note> notes = melody("C4+E4/2 -/1 G4/0.5 X9/1 A4/0 A4/1", 4, 0.5, 12);
    struct Expected {
        double beat, length;
        int pitch;
    };
    const Expected expected[] = {{4, 2, 72}, {4, 2, 76}, {7, 0.5, 79}, {8.5, 1, 81}};
    ASSERT_EQ(notes.size(), std::size(expected));
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_DOUBLE_EQ(notes[i].beat, expected[i].beat) << i;
        EXPECT_DOUBLE_EQ(notes[i].length, expected[i].length) << i;
        EXPECT_EQ(notes[i].pitch, expected[i].pitch) << i;
        EXPECT_DOUBLE_EQ(notes[i].velocity, 0.5) << i;
    }
}

// The period of a signal in samples: the lag, between `shortest` and `longest`, at which it is
// most like itself.
int period_of(const std::vector<float>& x, size_t from, size_t count, int shortest, int longest) {
    int best = 0;
    double best_score = -1e300;
    for (int lag = shortest; lag <= longest; ++lag) {
        double score = 0;
        for (size_t i = from; i < from + count; ++i)
            score += static_cast<double>(x[i]) * x[i + static_cast<size_t>(lag)];
        if (score > best_score) {
            best_score = score;
            best = lag;
        }
    }
    return best;
}

TEST(Synth, NotesSoundAtTheirPitch) {
    const Timbre timbres[] = {Timbre::SINE, Timbre::SAW,   Timbre::SQUARE,
                              Timbre::BELL, Timbre::PLUCK, Timbre::ORGAN};
    for (Timbre timbre : timbres) {
        for (double hz : {220.0, 441.0}) {
            Signal s(44100, 1, 0.6);
            Instrument in;
            in.timbre = timbre;
            in.cutoff = 3000;
            in.fm_ratio = 2;  // a harmonic bell, so that it has a period
            add_note(s, 0, 0.6, hz, 0.8, in);
            const double expected = 44100 / hz;
            const int period = period_of(s.samples, 4410, 4410, static_cast<int>(expected * 0.7),
                                         static_cast<int>(expected * 1.4));
            EXPECT_NEAR(period, expected, 1.0) << static_cast<int>(timbre) << " at " << hz;
        }
    }
}

TEST(Synth, LoopsCarryATailToTheirStart) {
    for (bool wrap : {false, true}) {
        Signal s(8000, 2, 1.0);
        Instrument in;
        in.release = 0.5;
        add_note(s, 0.8, 0.2, 400, 1.0, in, 0.5, wrap);
        double start = 0;
        for (size_t i = 0; i < 2 * 800; ++i)
            start += std::fabs(s.samples[i]);
        EXPECT_EQ(start > 1.0, wrap);
    }
}

TEST(Synth, SampleConversions) {
    Signal s(8000, 1, 0);
    s.samples = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f};
    EXPECT_EQ(to_u8(s), Bytes({128, 255, 1, 192, 255, 1}));
    EXPECT_EQ(to_s8(s), Bytes({0, 127, 0x81, 64, 127, 0x81}));
    EXPECT_EQ(to_pcm16(s), (std::vector<int16_t>{0, 32767, -32767, 16384, 32767, -32767}));
    EXPECT_EQ(to_pcm16_bytes(s).size(), 12u);
    EXPECT_EQ(to_pcm16_bytes(s)[2], 0xFF);
    EXPECT_EQ(to_pcm16_bytes(s)[3], 0x7F);
}

}  // namespace
