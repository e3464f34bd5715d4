// Music file cues playing tracker modules written by the authoring library.
#include "sound/module.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"
#include "author/mod.h"
#include "author/sound.h"
#include "author/synth.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "sound/cd.h"
#include "sound/cues.h"
#include "sound/mixer.h"
#include "support/mixer.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Each row takes speed × 2.5 / tempo seconds, 3 × 0.01 = 0.03 s, so a 64-row pattern lasts 1.92 s.
constexpr double ROW_SECONDS = 3 * 2.5 / 250;  // speed 3, tempo 250
constexpr double SONG_SECONDS = 64 * ROW_SECONDS;

// One pattern: `pitch` held from row 0 on channel 1 with a looped sine sample (made at the
// pitch of MIDI 60), silenced by a set-volume 0 at row 32.
Bytes tone_module(int pitch) {
    Signal sine(8287, 1, 0.5);
    add_note(sine, 0, 1, midi_hz(60), 1, Instrument{Timbre::SINE, 0, 0, 1, 0});
    ModSong song;
    song.title = "tone";
    ModSample sample;
    sample.name = "sine";
    sample.data = mod_sample_data(sine);
    // Whole periods of the sine (8287 / 261.63 = 31.7 bytes): 317 periods in 10041 bytes.
    sample.loop_start = 1000;
    sample.loop_length = 10042;
    song.samples.push_back(sample);
    // Exactly one note is expected to be placed.
    EXPECT_EQ(mod_place_notes(song, {Note{0, 1, pitch, 1}}, 0, 1, 4), 1);
    ModPattern& p = song.patterns[0];
    p[0][1] = ModCell{0, 0, 0xF, 3};    // speed 3
    p[0][2] = ModCell{0, 0, 0xF, 250};  // tempo 250
    p[32][0] = ModCell{0, 0, 0xC, 0};   // volume 0
    return mod_file(song);
}

// The frequency in [lo, hi] Hz with the most energy in `x` (mono at 44100 Hz), to 0.1 Hz.
double dominant_hz(const std::vector<double>& x, double lo, double hi) {
    // The Goertzel recurrence gives the power at a single frequency without computing a full
    // spectrum.
    auto power = [&x](double hz) {
        const double w = 2 * std::numbers::pi * hz / 44100;
        const double c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (double v : x) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    double best = lo;
    // A coarse-to-fine search: 5 Hz steps across [lo, hi], then 0.5 Hz and 0.1 Hz steps within ten
    // steps on each side of the best so far. For example, a coarse best of 445 is followed by a
    // search from 440 to 450, then one within 1 Hz of the new best.
    for (double step : {5.0, 0.5, 0.1}) {
        double from = step == 5.0 ? lo : best - 10 * step;
        double to = step == 5.0 ? hi : best + 10 * step;
        double best_power = -1;
        for (double hz = from; hz <= to; hz += step)
            if (const double p = power(hz); p > best_power) best_power = p, best = hz;
    }
    return best;
}

double rms(const std::vector<double>& x, double from_s, double to_s) {
    double sum = 0;
    // Seconds are turned into sample indices at 44100 Hz; to_s must stay within x and above
    // from_s.
    const size_t a = static_cast<size_t>(from_s * 44100), b = static_cast<size_t>(to_s * 44100);
    for (size_t k = a; k < b; ++k)
        sum += x[k] * x[k];
    return std::sqrt(sum / static_cast<double>(b - a));
}

class ModuleCues : public ::testing::Test {
  protected:
    void SetUp() override {
        file_index_clear();
        name_tables_clear();
        mixer_shutdown();
        mixer_open(false);
        cd_audio = CdAudio{};
        cd_audio.cd_available = true;
        // The kesp/ copy is written in upper case, and the lookup test expects it to be found from
        // a mixed-case cue.
        ASSERT_TRUE(write_file(dir / "KESP/MUSIC/TONE.MOD", tone_module(69)));
        ASSERT_TRUE(write_file(dir / "music/tone.mod", tone_module(57)));  // shadowed by kesp/
        ASSERT_TRUE(write_file(dir / "root.mod", tone_module(64)));
        // A Creative Voice file with a .mod name, for the refusal case.
        ASSERT_TRUE(write_file(dir / "kesp/music/notmod.mod",
                               VocWriter().sound(0xA6, 0, Bytes(100, 0x90)).bytes()));
        // Reachable only through the FILES.MAP entry added below.
        ASSERT_TRUE(write_file(dir / "kesp/sfx/mapped.mod", tone_module(69)));
        index_directory(dir.str().c_str(), "", 0);
        parse_name_table(name_tables.file_map, "ONLYMAPPED.MOD = SFX\\MAPPED.MOD\n", '=');
    }
    void TearDown() override {
        mixer_shutdown();
        file_index_clear();
        name_tables_clear();
        cd_audio = CdAudio{};
    }

    // The music channel mixed alone for `seconds`, as mono (left + right); each request waits
    // until the renderer has the frames ready.
    static std::vector<double> music_alone(double seconds) {
        // The other channels are stopped, so the output is the music channel alone.
        mixer_stop(MIXER_SOUND);
        mixer_stop(MIXER_CD);
        std::vector<double> out;
        std::vector<int16_t> buf(2 * 1024);
        // This requires the music channel's first segment to be a streaming one.
        const StreamBuffer& stream = *mixer.channels[MIXER_MUSIC].segments[0].stream;
        while (out.size() < seconds * 44100) {
            for (int k = 0; k < 2000 && stream.ready() < 1024; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // 4096 bytes is 1024 stereo frames, the number waited for above.
            mixer_callback(nullptr, reinterpret_cast<Uint8*>(buf.data()), 4096);
            for (size_t i = 0; i < 1024; ++i)
                out.push_back(double(buf[2 * i]) + buf[2 * i + 1]);
        }
        return out;
    }

    TempDir dir;
};

TEST_F(ModuleCues, ModuleWrittenByTheAuthoringLibraryPlaysItsNoteAndRepeats) {
    // libopenmpt, on its own, reads the file as written.
    const Bytes mod = tone_module(69);
    // The module is first checked directly with libopenmpt, apart from the cue code.
    openmpt_module* m = openmpt_module_create_from_memory2(
        mod.data(), mod.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(openmpt_module_get_duration_seconds(m), SONG_SECONDS, 0.001);
    EXPECT_EQ(openmpt_module_get_num_channels(m), 4);
    openmpt_module_destroy(m);

    // Every channel is busy first, so the checks below show that only the music channel is
    // replaced.
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer_play(id, busy_playlist());
    const AudioCue cue{"music\\tone.mod", AUDIO_MUSIC_FILE, 1};
    CaptureStderr();
    audio_cue_start(&cue);
    EXPECT_EQ(GetCapturedStderr(), "");
    // The music channel only: the sound effect and the CD track play on.
    EXPECT_EQ(mixer.channels[MIXER_SOUND].active, 1);
    EXPECT_EQ(mixer.channels[MIXER_CD].active, 1);
    EXPECT_EQ(mixer.channels[MIXER_CD].segments[0].frames, 1);
    ASSERT_EQ(mixer.channels[MIXER_MUSIC].segment_count, 1);
    ASSERT_TRUE(mixer.channels[MIXER_MUSIC].segments[0].stream);

    // One and a half songs, so the restart from the top is captured.
    const std::vector<double> out = music_alone(SONG_SECONDS * 1.5);
    // Period 254 plays the sample 0.2 % sharp of A 440 Hz (ProTracker's table).
    const double expected_hz = 440.0 * (3546894.6 / 254) / (MOD_C2_RATE * std::pow(2, 0.75));
    const double half = SONG_SECONDS / 2;
    // The first 4410 samples (0.1 s) are skipped before the pitch is measured.
    std::vector<double> first(out.begin() + 4410, out.begin() + static_cast<long>(half * 44100));
    EXPECT_NEAR(dominant_hz(first, 100, 2000), expected_hz, expected_hz * 0.005);
    const double loud = rms(out, 0.1, half - 0.05);
    EXPECT_GT(loud, 1000);
    // The set-volume 0 at row 32 silences the second half of the pattern.
    EXPECT_LT(rms(out, half + 0.05, SONG_SECONDS - 0.02), loud / 100);
    // From the start again.
    EXPECT_GT(rms(out, SONG_SECONDS + 0.1, SONG_SECONDS * 1.5), loud / 2);
    EXPECT_EQ(mixer.channels[MIXER_MUSIC].active, 1);
}

TEST_F(ModuleCues, LookUpAndFailures) {
    struct Case {
        const char* name;
        const char* cue;
        bool plays;
        double hz;  // dominant pitch, when checked
    };
    const double a4 = 440.0 * (3546894.6 / 254) / (MOD_C2_RATE * std::pow(2, 0.75));
    const Case cases[] = {
        {"kesp/ first", "Music\\Tone.mod", true, a4},
        {"then at the root", "root.mod", true, 0},
        {"not a module", "music/notmod.mod", false, 0},
        {"missing", "intro.mus", false, 0},
        {"FILES.MAP does not apply", "onlymapped.mod", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
            mixer_play(id, busy_playlist());
        AudioCue cue{"", AUDIO_MUSIC_FILE, 1};
        // The cue name is a fixed buffer; snprintf truncates a longer name.
        std::snprintf(cue.name, sizeof cue.name, "%s", c.cue);
        CaptureStderr();
        audio_cue_start(&cue);
        const std::string log = GetCapturedStderr();
        EXPECT_EQ(mixer.channels[MIXER_SOUND].active, 1);
        EXPECT_EQ(mixer.channels[MIXER_CD].active, 1);
        if (!c.plays) {
            // Every failure logs the same one-line message naming the cue, and leaves the music
            // channel inactive.
            EXPECT_EQ(log, "music: unsupported music file '" + std::string(c.cue) + "'\n");
            EXPECT_EQ(mixer.channels[MIXER_MUSIC].active, 0);
            continue;
        }
        EXPECT_EQ(log, "");
        ASSERT_EQ(mixer.channels[MIXER_MUSIC].active, 1);
        if (c.hz > 0) {
            const std::vector<double> out = music_alone(0.5);
            EXPECT_NEAR(dominant_hz(std::vector<double>(out.begin() + 4410, out.end()), 100, 2000),
                        c.hz, c.hz * 0.005);
        }
    }
}

TEST(Module, RefusesWhatIsNotAModule) {
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes cut = tone_module(60);
    // Cutting to 600 bytes ends the file inside its sample headers, as the case name says.
    cut.resize(600);
    const Case cases[] = {
        {"nothing", {}},
        {"text", Bytes(2000, 'x')},
        {"a Creative Voice File", VocWriter().sound(0xA6, 0, Bytes(100, 0x90)).bytes()},
        {"a module cut inside its sample headers", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // A refusal returns null and explains why in the string.
        EXPECT_EQ(module_open(c.data.data(), c.data.size(), &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
