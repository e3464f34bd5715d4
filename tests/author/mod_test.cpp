// The authoring library's ProTracker writer: its layout byte by byte, notes placed from the
// sequencer, and libopenmpt (an independent reader) reading what it wrote.
#include "author/mod.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <string>

namespace {

uint32_t be16_at(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}

TEST(Mod, Periods) {
    const std::pair<int, int> cases[] = {{48, 856}, {60, 428}, {69, 254}, {72, 214},
                                         {83, 113}, {47, 0},   {84, 0},   {-5, 0}};
    for (const auto& [note, period] : cases)
        EXPECT_EQ(mod_period(note), period) << note;
}

TEST(Mod, Layout) {
    ModSong song;
    song.title = "a title longer than twenty";
    ModSample a;
    a.name = "first";
    a.data = Bytes(10, 0x40);
    a.volume = 40;
    a.finetune = -1;
    ModSample b;
    b.name = "looped";
    b.data = Bytes(7, 0x7F);  // an odd byte is dropped
    b.loop_start = 2;
    b.loop_length = 4;
    song.samples = {a, b};
    song.patterns.resize(2);
    song.patterns[1][63][3] = ModCell{17, 0x1AC, 0xC, 0x20};
    song.order = {1, 0, 1};
    song.restart = 1;
    const Bytes f = mod_file(song);
    ASSERT_EQ(f.size(), 1084u + 2 * 1024 + 10 + 6);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 20), "a title longer than ");
    EXPECT_EQ(std::string(f.begin() + 20, f.begin() + 25), "first");
    EXPECT_EQ(be16_at(f, 42), 5u);  // length in words
    EXPECT_EQ(f[44], 0x0F);         // finetune -1
    EXPECT_EQ(f[45], 40);
    EXPECT_EQ(be16_at(f, 46), 0u);
    EXPECT_EQ(be16_at(f, 48), 1u);  // no loop
    EXPECT_EQ(be16_at(f, 50 + 22), 3u);
    EXPECT_EQ(be16_at(f, 50 + 26), 1u);  // loop from word 1, 2 words long
    EXPECT_EQ(be16_at(f, 50 + 28), 2u);
    EXPECT_EQ(be16_at(f, 20 + 30 * 30 + 28), 1u);  // the last sample slot is empty
    EXPECT_EQ(f[950], 3);                          // positions
    EXPECT_EQ(f[951], 1);                          // restart
    EXPECT_EQ(Bytes(f.begin() + 952, f.begin() + 956), (Bytes{1, 0, 1, 0}));
    EXPECT_EQ(std::string(f.begin() + 1080, f.begin() + 1084), "M.K.");
    // Pattern 1, row 63, channel 4: sample 17 split over two nibbles, period, effect.
    const size_t cell = 1084 + 1024 + 63 * 16 + 3 * 4;
    EXPECT_EQ(Bytes(f.begin() + static_cast<long>(cell), f.begin() + static_cast<long>(cell) + 4),
              (Bytes{0x11, 0xAC, 0x1C, 0x20}));
    EXPECT_EQ(Bytes(f.end() - 6, f.end()), Bytes(6, 0x7F));
}

TEST(Mod, NotesFromTheSequencer) {
    ModSong song;
    const std::vector<Note> notes = {{0, 1, 60, 1},    {0.5, 1, 64, 0.5},
                                     {0.5, 1, 67, 1},  // the second note on row 2 is left out
                                     {16, 1, 72, 1},   {17, 1, 40, 1},  // out of range
                                     {40.25, 1, 83, 1}};
    EXPECT_EQ(mod_place_notes(song, notes, 2, 3, 4), 4);
    ASSERT_EQ(song.patterns.size(), 3u);
    EXPECT_EQ(song.order, (std::vector<uint8_t>{0, 1, 2}));
    const ModCell& first = song.patterns[0][0][2];
    EXPECT_EQ(first.sample, 3);
    EXPECT_EQ(first.period, 428);
    EXPECT_EQ(first.effect, 0);
    const ModCell& soft = song.patterns[0][2][2];
    EXPECT_EQ(soft.period, mod_period(64));
    EXPECT_EQ(soft.effect, 0xC);
    EXPECT_EQ(soft.param, 32);
    EXPECT_EQ(song.patterns[1][0][2].period, 214);
    EXPECT_EQ(song.patterns[2][33][2].period, 113);
    EXPECT_EQ(song.patterns[0][0][1].period, 0);
    EXPECT_EQ(mod_place_notes(song, notes, 4, 1, 4), 0);  // no such channel
}

TEST(Mod, LibopenmptReadsTheSong) {
    ModSong song;
    song.title = "reader check";
    Signal s(8287, 1, 0.3);
    add_note(s, 0, 0.2, midi_hz(60), 1, Instrument{});
    ModSample sample;
    sample.name = "sine";
    sample.data = mod_sample_data(s);
    song.samples = {sample, sample};
    // 32 beats at 4 rows a beat make two patterns; at ProTracker's default speed 6 and tempo
    // 125 a row lasts 0.12 s.
    mod_place_notes(song, melody("C4/1 E4/1 G4/1 C5/1 - /4", 0), 0, 1, 4);
    mod_place_notes(song, melody("C3/8 G3/8 C3/8 G3/8", 0), 1, 2, 4);
    const Bytes f = mod_file(song);
    openmpt_module* m = openmpt_module_create_from_memory2(
        f.data(), f.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(openmpt_module_get_num_channels(m), 4);
    EXPECT_EQ(openmpt_module_get_num_samples(m), 31);  // every slot of the format
    EXPECT_EQ(openmpt_module_get_num_patterns(m), 2);
    EXPECT_EQ(openmpt_module_get_num_orders(m), 2);
    EXPECT_NEAR(openmpt_module_get_duration_seconds(m), 2 * 7.68, 0.001);
    const char* title = openmpt_module_get_metadata(m, "title");
    EXPECT_STREQ(title, "reader check");
    openmpt_free_string(title);
    const char* type = openmpt_module_get_metadata(m, "type");
    EXPECT_STREQ(type, "mod");
    openmpt_free_string(type);
    openmpt_module_destroy(m);
}

}  // namespace
