/*
 * Starts audio cues of each kind through audio_cue_start and checks the message written to stderr,
 * which of the sound, music and CD mixer channels remain active, and the rate and repeat of any
 * segment started. The fixture resets the file index, name tables, mixer and CD state around every
 * test and builds one tree of sound files plus a music substitute table, so every case resolves
 * names against the same data. The two voice files differ only in rate, so the rate shows which
 * file a music cue found.
 */
#include "sound/cues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "sound/cd.h"
#include "sound/mixer.h"
#include "support/mixer.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Fills only kind, repeat and name; snprintf cuts a name longer than the buffer and always ends it
// with a terminator.
AudioCue make_cue(int32_t kind, const char* name, int32_t repeat = 1) {
    AudioCue c;
    c.kind = kind;
    c.repeat = repeat;
    std::snprintf(c.name, sizeof c.name, "%s", name);
    return c;
}

class AudioCues : public ::testing::Test {
  protected:
    // Resetting before mixer_open keeps channels or names from an earlier test out of this one;
    // the files are written before index_directory so that the index includes them.
    void SetUp() override {
        file_index_clear();
        name_tables_clear();
        mixer_shutdown();
        mixer_open(false);
        cd_audio = CdAudio{};
        // 11111 Hz and 20000 Hz: the rate tells which file played.
        const Bytes voc_a = VocWriter().sound(0xA6, 0, Bytes(100, 0x90)).bytes();
        const Bytes voc_b = VocWriter().sound(0xCE, 0, Bytes(50, 0x90)).bytes();
        ASSERT_TRUE(
            write_file(dir / "KESP/SFX/BOOM.SND", plain_sample_file(8000, 8, Bytes(8000, 0x10))));
        // Three bytes is under the seven a plain sample file needs, so the sound cue for it fails
        // to load.
        ASSERT_TRUE(write_file(dir / "kesp/sfx/short.snd", Bytes(3, 0)));
        ASSERT_TRUE(write_file(dir / "Kesp/Music/Theme.voc", voc_a));
        ASSERT_TRUE(write_file(dir / "music/theme.voc", voc_b));  // shadowed by kesp/
        ASSERT_TRUE(write_file(dir / "music/other.voc", voc_b));
        // Has the .voc extension but no Creative Voice File signature, so the BROKEN substitute
        // fails in the voice loader.
        ASSERT_TRUE(write_file(dir / "kesp/music/notvoc.voc", Bytes(64, 'x')));
        index_directory(dir.str().c_str(), "", 0);
        // Space-separated name and substitute pairs; the cases show that a leading '!' marks a
        // voice file path, whose message omits the '!', and that a substitute without it is
        // refused. GONE names a file that was never written.
        parse_name_table(name_tables.music_sub,
                         "THEME !music\\theme.voc\n"
                         "OTHER !music\\other.voc\n"
                         "PLAIN theme.voc\n"
                         "BROKEN !music\\notvoc.voc\n"
                         "GONE !music\\gone.voc\n",
                         ' ');
    }
    void TearDown() override {
        mixer_shutdown();
        file_index_clear();
        name_tables_clear();
        cd_audio = CdAudio{};
    }
    TempDir dir;
};

TEST_F(AudioCues, KindsAndFailures) {
    struct Case {
        const char* name;
        AudioCue cue;
        bool cd_available;
        std::string log;
        bool sound, music, cd;  // channels active afterwards
        int32_t rate = 0;       // rate of the segment that started, when one did
    };
    // Read across the table: a sound cue stops music, a music cue stops sound, and either stops
    // the CD channel only when cd_available is set; a failed load leaves its own channel stopped
    // too. The music-file cue only stops music.
    const Case cases[] = {
        {"kind 0 changes nothing", make_cue(0, "sfx/boom.snd"), true, "", true, true, true},
        {"kind 6 changes nothing", make_cue(6, "sfx/boom.snd"), true, "", true, true, true},
        {"stop leaves CD audio", make_cue(AUDIO_STOP, ""), true, "", false, false, true},
        {"sound effect A", make_cue(AUDIO_SOUND_A, "sfx/boom.snd"), true, "", true, false, false,
         8000},
        {"sound effect B without CD audio", make_cue(AUDIO_SOUND_B, "sfx/boom.snd"), false, "",
         true, false, true, 8000},
        {"sound that does not resolve", make_cue(AUDIO_SOUND_A, "sfx/none.snd"), true,
         "sound: cannot play 'sfx/none.snd'\n", false, false, false},
        {"sound file refused", make_cue(AUDIO_SOUND_B, "sfx/short.snd"), false,
         "sound: cannot play 'sfx/short.snd'\n", false, false, true},
        {"music found under kesp/", make_cue(AUDIO_MUSIC, "tHeMe"), true, "", false, true, false,
         11111},
        {"music found at the root", make_cue(AUDIO_MUSIC, "other"), false, "", false, true, true,
         20000},
        {"no substitute", make_cue(AUDIO_MUSIC, "nosuch"), true,
         "music: no substitute for 'nosuch'\n", false, false, false},
        {"substitute without '!'", make_cue(AUDIO_MUSIC, "plain"), true,
         "music: unsupported substitute 'theme.voc'\n", false, false, false},
        {"substitute that is not a voice file", make_cue(AUDIO_MUSIC, "broken"), true,
         "music: cannot play 'music\\notvoc.voc'\n", false, false, false},
        {"substitute file missing", make_cue(AUDIO_MUSIC, "gone"), false,
         "music: cannot play 'music\\gone.voc'\n", false, false, true},
        {"music file cue", make_cue(AUDIO_MUSIC_FILE, "intro.mus"), true,
         "music: unsupported music file 'intro.mus'\n", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cd_audio.cd_available = c.cd_available;
        // Every channel is made busy first, so an inactive channel afterwards shows that the cue
        // stopped it.
        for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
            mixer_play(id, busy_playlist());
        CaptureStderr();
        audio_cue_start(&c.cue);
        EXPECT_EQ(GetCapturedStderr(), c.log);
        EXPECT_EQ(mixer.channels[MIXER_SOUND].active != 0, c.sound);
        EXPECT_EQ(mixer.channels[MIXER_MUSIC].active != 0, c.music);
        EXPECT_EQ(mixer.channels[MIXER_CD].active != 0, c.cd);
        if (c.rate) {
            // A started segment is on the sound channel for sound cues and on music otherwise;
            // only sound segments take the cue's repeat, music segments carry repeat 1.
            const MixerChannel& ch = mixer.channels[c.sound ? MIXER_SOUND : MIXER_MUSIC];
            ASSERT_EQ(ch.segment_count, 1);
            EXPECT_EQ(ch.segments[0].rate, c.rate);
            EXPECT_EQ(ch.segments[0].repeat, c.sound ? c.cue.repeat : 1);
        }
    }
    // No cue at all.
    audio_cue_start(nullptr);
    EXPECT_EQ(mixer.channels[MIXER_CD].active, 1);
}

TEST_F(AudioCues, SoundRepeatsThenFallsSilent) {
    // One second at 8000 Hz, twice: 2 × 44100 output frames.
    const AudioCue cue = make_cue(AUDIO_SOUND_A, "sfx/boom.snd", 2);
    audio_cue_start(&cue);
    // 88190 frames of two samples each stop 10 frames short of the 88200 the two plays need, so
    // the first play is done and the channel is still active; the 20 frames after that pass the
    // end. The byte count is twice the sample count.
    std::vector<int16_t> out(2 * 88190);
    mixer_callback(nullptr, reinterpret_cast<Uint8*>(out.data()), static_cast<int>(out.size() * 2));
    EXPECT_EQ(mixer.channels[MIXER_SOUND].active, 1);
    EXPECT_EQ(mixer.channels[MIXER_SOUND].plays_done, 1);
    out.assign(2 * 20, 0);
    mixer_callback(nullptr, reinterpret_cast<Uint8*>(out.data()), static_cast<int>(out.size() * 2));
    EXPECT_EQ(mixer.channels[MIXER_SOUND].active, 0);
}

TEST_F(AudioCues, SoundStopsTheCdTrackAndTheShotsCdCueStartsItAgain) {
    BinImage disc = cue_bin_image("disc.bin", {{true, 0, 20}});
    ASSERT_TRUE(write_text_file(dir / "disc.cue", disc.sheet));
    ASSERT_TRUE(write_file(dir / "disc.bin", disc.image));
    CaptureStderr();
    cue_sheet_load(dir / "disc.cue", dir.str().c_str());
    GetCapturedStderr();
    ASSERT_TRUE(cd_audio.cd_available);
    // After the sound cue stops the CD channel, starting the same CD cue again restarts it without
    // stopping the sound.
    CdCue cd;
    cd.track = 1;
    cd.mode = CD_MODE_TRACK_A;
    cd_cue_start(&cd);
    ASSERT_EQ(mixer.channels[MIXER_CD].active, 1);

    const AudioCue sound = make_cue(AUDIO_SOUND_A, "sfx/boom.snd");
    audio_cue_start(&sound);
    EXPECT_EQ(mixer.channels[MIXER_CD].active, 0);
    cd_cue_start(&cd);
    EXPECT_EQ(mixer.channels[MIXER_CD].active, 1);
    EXPECT_EQ(mixer.channels[MIXER_SOUND].active, 1);
}

}  // namespace
