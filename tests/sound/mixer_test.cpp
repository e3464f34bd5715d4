/*
 * Tests the mixer by calling its callback directly and checking the interleaved 16-bit stereo it
 * writes, then again through SDL's disk driver, where SDL's own audio thread calls the callback.
 * Helpers build segments from sample vectors, or from a CountingStream whose frames encode their
 * own index, so each output frame shows where it came from. MixerTest::SetUp shuts the mixer down
 * and reopens it without a device, and the table tests call SetUp again for every case so each
 * case starts with fresh channels and default volumes. Device tests set SDL's environment through
 * DriverScope before SDL_Init, and read channel state only under the device lock.
 */
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "author/files.h"

namespace {

SoundSegment segment(std::vector<int16_t> samples, int32_t rate, int32_t repeat = 1,
                     int32_t channels = 1) {
    SoundSegment s;
    // frames is taken before samples is moved out on the next line; integer division drops a stray
    // sample, so {7, 8} with channels 2 is one frame and {1, 2, 3} with channels 2 is also one.
    s.frames = static_cast<int32_t>(samples.size()) / channels;
    s.samples = std::move(samples);
    s.channels = channels;
    s.rate = rate;
    s.repeat = repeat;
    return s;
}

// Each segment is moved in rather than copied, so the vector passed in is left with moved-from
// segments.
Playlist playlist_of(std::vector<SoundSegment> segments) {
    Playlist p;
    for (SoundSegment& s : segments)
        p.push_back(std::move(s));
    return p;
}

// Frames numbered from 0: left n, right -n (modulo 30000), `length` frames in all (-1: no end).
class CountingStream : public SoundStream {
  public:
    explicit CountingStream(int64_t length) : length_(length) {}
    // Writes up to `frames` interleaved stereo frames and returns how many it wrote, fewer only
    // when length_ is reached; a negative length_ never ends. Values wrap at 30000 so they fit
    // int16 and pass a 1.0 volume unchanged: frame 30001 is left 1, right -1.
    int32_t render(float* out, int32_t frames) override {
        int32_t k = 0;
        for (; k < frames && (length_ < 0 || next_ < length_); ++k, ++next_) {
            out[2 * k] = static_cast<float>(next_ % 30000);
            out[2 * k + 1] = -static_cast<float>(next_ % 30000);
        }
        return k;
    }

  private:
    int64_t length_;
    // Index of the next frame to write; it persists across calls, so successive render calls
    // continue one count.
    int64_t next_ = 0;
};

SoundSegment counting_segment(int64_t length) {
    // The stream is handed to stream_segment, and the tests below read it back through the
    // segment's StreamBuffer to see how many frames its renderer has ready.
    return stream_segment(std::make_unique<CountingStream>(length));
}

// A fresh mixer without a device, volumes set.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Shutting down first drops channels and streams left by an earlier test or case; opening
        // with false keeps mixer.device at 0.
        mixer_shutdown();
        mixer_open(false);
    }
    void TearDown() override { mixer_shutdown(); }

    // Runs the callback for `frames` stereo frames and returns the interleaved output.
    static std::vector<int16_t> pull(int32_t frames) {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        // The length is in bytes: 4 per stereo frame of two int16 samples.
        mixer_callback(nullptr, reinterpret_cast<Uint8*>(out.data()), frames * 4);
        return out;
    }
};

TEST_F(MixerTest, StreamingSegmentPlaysItsStreamToTheEndThenTheNextSegment) {
    mixer_play(MIXER_CD, playlist_of({counting_segment(40000), segment({7, 8}, 44100, 2, 2)}));
    // Taken once after mixer_play, so the loop watches the ring of the playlist's first, streaming
    // segment.
    const StreamBuffer& stream = *mixer.channels[MIXER_CD].segments[0].stream;
    std::vector<int16_t> out;
    // More than the ring holds: the renderer keeps up while the callback takes.
    while (out.size() < 2 * 40100) {
        // Frames still owed by the stream, at most one chunk: at 39500 frames collected it is 500,
        // and past 40000 it is zero or less, so the wait below stops holding back once the stream
        // is used up.
        const int32_t due = std::min<int32_t>(1000, 40000 - static_cast<int32_t>(out.size() / 2));
        // Waits up to about 2 s per chunk for the renderer to have the frames ready before the
        // callback takes them.
        for (int k = 0; k < 2000 && stream.ready() < due; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<int16_t> chunk = pull(1000);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    for (int32_t k = 0; k < 40000; ++k) {
        ASSERT_EQ(out[2 * k], k % 30000) << k;
        ASSERT_EQ(out[2 * k + 1], -(k % 30000)) << k;
    }
    // The frame after the stream's last is the next segment's, played twice, then silence.
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 80000, out.begin() + 80006),
              (std::vector<int16_t>{7, 8, 7, 8, 0, 0}));
    // After the last segment's last play the channel reports itself inactive.
    EXPECT_EQ(mixer.channels[MIXER_CD].active, 0);
}

TEST_F(MixerTest, StreamingSegmentOnTheMusicChannelIsScaledAndStopped) {
    mixer_play(MIXER_MUSIC, playlist_of({counting_segment(-1)}));
    // The frames checked below sit at 1000 and 1001, so this relies on STREAM_PREFILL_FRAMES being
    // at least 1002.
    const std::vector<int16_t> out = pull(STREAM_PREFILL_FRAMES);
    // Music volume 0.8: frame 1000 gives 800, and the right sample of frame 1001 is 0.8 × -1001,
    // truncated toward zero by the cast.
    EXPECT_EQ(out[2 * 1000], static_cast<int16_t>(0.8f * 1000));
    EXPECT_EQ(out[2 * 1001 + 1], static_cast<int16_t>(0.8f * -1001));
    // Stopping frees the segment and joins its renderer.
    mixer_stop(MIXER_MUSIC);
    EXPECT_EQ(mixer.channels[MIXER_MUSIC].segment_count, 0);
    // Ten frames pulled after the stop are all zero.
    EXPECT_EQ(pull(10), std::vector<int16_t>(20, 0));
}

TEST_F(MixerTest, OpenSetsTheChannelVolumes) {
    EXPECT_FLOAT_EQ(mixer.channels[MIXER_SOUND].volume, 0.9f);
    EXPECT_FLOAT_EQ(mixer.channels[MIXER_MUSIC].volume, 0.8f);
    EXPECT_FLOAT_EQ(mixer.channels[MIXER_CD].volume, 1.0f);
    // mixer_open(false) leaves the device id at 0 while still setting the volumes.
    EXPECT_EQ(mixer.device, 0u);
}

TEST_F(MixerTest, RequestSizes) {
    struct Case {
        const char* name;
        int len;
        int written_bytes;
    };
    // Byte counts that are not whole frames are cut down to whole frames: 2 bytes write nothing,
    // 4098 write 1024 frames, and 5000 frames are 4 × 1024 + 904.
    const Case cases[] = {
        {"below one frame", 2, 0},
        {"one frame", 4, 4},
        {"one chunk and two stray bytes", 4098, 4096},
        {"five chunks, the last of 904 frames", 5000 * 4, 5000 * 4},
        {"odd byte count", 4 * 1500 + 3, 4 * 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A ramp on the CD channel (volume 1.0, 44100 Hz) comes out unchanged, so every
        // written frame shows which source frame it carries.
        std::vector<int16_t> ramp(6000);
        // Values start at 1, so a written frame is never confused with silence, and 6000 source
        // frames cover the largest request of 5000 frames; mono is sent to both sides.
        for (size_t k = 0; k < ramp.size(); ++k)
            ramp[k] = static_cast<int16_t>(k + 1);
        mixer_play(MIXER_CD, playlist_of({segment(ramp, 44100)}));
        // Eight bytes beyond len, all 0xAB, catch any write past the last whole frame or past len
        // itself.
        std::vector<uint8_t> stream(static_cast<size_t>(c.len) + 8, 0xAB);
        mixer_callback(nullptr, stream.data(), c.len);
        for (int k = 0; k < c.written_bytes / 4; ++k) {
            int16_t lr[2];
            // Copied out of the byte buffer instead of read through a cast, since the bytes need
            // not be aligned for int16_t.
            std::memcpy(lr, stream.data() + 4 * k, 4);
            ASSERT_EQ(lr[0], k + 1) << "frame " << k;
            ASSERT_EQ(lr[1], k + 1) << "frame " << k;
        }
        for (size_t k = static_cast<size_t>(c.written_bytes); k < stream.size(); ++k)
            ASSERT_EQ(stream[k], 0xAB) << "byte " << k;
    }
}

TEST_F(MixerTest, OutputValues) {
    struct Case {
        const char* name;
        int32_t channel;
        int32_t rate;
        int32_t channels;
        std::vector<int16_t> samples;
        std::vector<int16_t> expected;  // interleaved left, right
    };
    // Sound at 0.9: 32767 gives 29490.3 → 29490 and -32768 gives -29491.2 → -29491. At 22050 Hz
    // the step is 0.5, so positions 0, 0.5, 1, 1.5 read 0, 500, 1000, 1000. At 11025 Hz the step
    // is 0.25, so the left side climbs 0, 100, 200, 300 to 400 and holds it for positions 1.25 to
    // 1.75, then the segment ends in silence.
    const Case cases[] = {
        {"CD channel, full scale unchanged",
         MIXER_CD,
         44100,
         1,
         {32767, -32768, 1234, -1},
         {32767, 32767, -32768, -32768, 1234, 1234, -1, -1, 0, 0}},
        {"sound channel scaled by 0.9 and truncated toward zero",
         MIXER_SOUND,
         44100,
         1,
         {32767, -32768, 1001, -1001},
         {29490, 29490, -29491, -29491, 900, 900, -900, -900, 0, 0}},
        {"music channel scaled by 0.8, stereo kept apart",
         MIXER_MUSIC,
         44100,
         2,
         {100, -100, 32767, 5},
         {80, -80, 26213, 4, 0, 0}},
        {"22050 Hz: interpolated, the last frame held",
         MIXER_CD,
         22050,
         1,
         {0, 1000},
         {0, 0, 500, 500, 1000, 1000, 1000, 1000, 0, 0}},
        {"11025 Hz stereo interpolation",
         MIXER_CD,
         11025,
         2,
         {0, 400, 400, 0},
         {0, 400, 100, 300, 200, 200, 300, 100, 400, 0, 400, 0, 400, 0, 400, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        mixer_play(c.channel, playlist_of({segment(c.samples, c.rate, 1, c.channels)}));
        // Asks for exactly as many frames as the expected pairs, the last of which is the silence
        // after the segment ends.
        std::vector<int16_t> out = pull(static_cast<int32_t>(c.expected.size() / 2));
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(mixer.channels[c.channel].active, 0);
    }
}

// The player's levels at 100 % and without mute give the game's own mix, byte for byte.
TEST_F(MixerTest, DefaultLevelsReproduceTheGamesMix) {
    // A linear congruential generator; each sample is the upper 16 bits of the state. The rate
    // comes from the final state, so it is 44100, 22050 or 14700 Hz, and it is the same on every
    // call with the same seed.
    auto noise = [](uint32_t seed, int32_t channels) {
        std::vector<int16_t> v(static_cast<size_t>(30000 * channels));
        for (int16_t& x : v) {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<int16_t>(seed >> 16);
        }
        return segment(v, 44100 / (1 + seed % 3), 1, channels);
    };
    // With levels false, only SetUp runs; with true, every level is set to 100 and mute is off.
    // Both runs must produce the same output.
    auto mix = [&](bool levels) {
        SetUp();
        if (levels) mixer_set_levels(100, {100, 100, 100}, false);
        mixer_play(MIXER_SOUND, playlist_of({noise(1, 1)}));
        mixer_play(MIXER_MUSIC, playlist_of({noise(2, 2)}));
        mixer_play(MIXER_CD, playlist_of({noise(3, 2)}));
        return pull(20000);
    };
    std::vector<int16_t> game = mix(false);
    EXPECT_EQ(mix(true), game);
    // Setting levels at 100 leaves the per-channel volume fields at their defaults.
    EXPECT_EQ(mixer.channels[MIXER_SOUND].volume, 0.9f);
    EXPECT_EQ(mixer.channels[MIXER_MUSIC].volume, 0.8f);
    EXPECT_EQ(mixer.channels[MIXER_CD].volume, 1.0f);
}

TEST_F(MixerTest, LevelsScaleEachChannelAndMuteSilences) {
    struct Case {
        const char* name;
        int32_t master;
        int32_t levels[MIXER_CHANNEL_COUNT];
        bool mute;
        int16_t sound, cd;  // output of a 1000 sample on each channel alone, give or take 1
    };
    // A lone 1000 sample gives 900 on the sound channel (0.9) and 1000 on CD: master 50 halves
    // both to 450 and 500, CD at 20 with master 50 gives 1000 × 0.2 × 0.5 = 100, master 250 must
    // act as 100 since CD stays 1000, and level -5 silences sound.
    const Case cases[] = {
        {"master halves both", 50, {100, 100, 100}, false, 450, 500},
        {"effects level on the sound channel only", 100, {50, 100, 100}, false, 450, 1000},
        {"CD level and master multiply", 50, {100, 100, 20}, false, 450, 100},
        {"out of range levels are clamped", 250, {-5, 100, 100}, false, 0, 1000},
        {"mute", 100, {100, 100, 100}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t channel : {MIXER_SOUND, MIXER_CD}) {
            SetUp();
            mixer_set_levels(c.master, c.levels, c.mute);
            mixer_play(channel, playlist_of({segment({1000, 1000}, 44100)}));
            // Only the left sample of the single frame is checked; the margin of 1 allows for
            // float rounding.
            EXPECT_NEAR(pull(1)[0], channel == MIXER_SOUND ? c.sound : c.cd, 1);
        }
    }
}

TEST_F(MixerTest, SumsClampToSixteenBits) {
    struct Case {
        int16_t value;
        int16_t expected;
    };
    // Each value plays on CD (1.0) and sound (0.9) at once: 32767 + 29490 clamps to 32767, -32768
    // - 29491 clamps to -32768, and 20000 + 18000 = 38000 clamps to 32767.
    for (const Case& c : {Case{32767, 32767}, Case{-32768, -32768}, Case{20000, 32767}}) {
        SetUp();
        mixer_play(MIXER_CD, playlist_of({segment({c.value}, 44100)}));
        mixer_play(MIXER_SOUND, playlist_of({segment({c.value}, 44100)}));
        EXPECT_EQ(pull(1), (std::vector<int16_t>{c.expected, c.expected})) << c.value;
    }
}

TEST_F(MixerTest, PlaylistOrderRepeatsAndEnd) {
    struct Case {
        const char* name;
        // A factory rather than a stored vector, because the case table is const and playlist_of
        // moves the segments out of the vector it is given.
        std::vector<SoundSegment> (*make)();
        int32_t frames;
        std::vector<int16_t> left;  // expected left output, frame by frame
        int32_t active_after;
    };
    const Case cases[] = {
        {"repeat 3 carries the fraction, then the next segment starts at 0",
         [] {
             // step 0.8 over 2 frames: three plays take 8 output frames (6 / 0.8 rounded up),
             // not 3 × 3 as they would if each play started again at 0.
             return std::vector<SoundSegment>{segment({100, 200}, 35280, 3),
                                              segment({5000, 6000}, 44100, 1)};
         },
         11,
         {100, 180, 200, 140, 200, 100, 180, 200, 5000, 6000, 0},
         0},
        {"repeat 0 never reaches the next segment",
         [] {
             return std::vector<SoundSegment>{segment({7, 8, 9}, 44100, 0),
                                              segment({5000}, 44100, 1)};
         },
         8,
         {7, 8, 9, 7, 8, 9, 7, 8},
         1},
        {"zero frames: silent, left after one output frame per play",
         [] {
             // A zero-frame segment with repeat 2 takes one silent output frame per play, so the
             // next segment's 3000 lands at frame 2.
             return std::vector<SoundSegment>{segment({}, 44100, 2), segment({3000}, 44100, 1)};
         },
         4,
         {0, 0, 3000, 0},
         0},
        {"zero frames with repeat 0: silent for ever",
         [] {
             return std::vector<SoundSegment>{segment({}, 44100, 0), segment({3000}, 44100, 1)};
         },
         5,
         {0, 0, 0, 0, 0},
         1},
        {"a step longer than the segment counts every length it passes",
         [] {
             // step 5 over 2 frames, repeat 4: frame 0 reads s[0] and passes 2 lengths,
             // frame 1 reads s[1] and passes 3 more, so the next segment starts at frame 2.
             return std::vector<SoundSegment>{segment({11, 22}, 220500, 4),
                                              segment({3000}, 44100, 1)};
         },
         4,
         {11, 22, 3000, 0},
         0},
        {"a step longer than an endless segment stays inside it",
         [] {
             // 176400 / 44100 gives step 4 over 3 frames: positions 0, 4, 8, 12, 16, 20 wrap to 0,
             // 1, 2, 0, 1, 2.
             return std::vector<SoundSegment>{segment({11, 22, 33}, 176400, 0)};
         },
         6,
         {11, 22, 33, 11, 22, 33},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<SoundSegment> segs = c.make();
        const int32_t count = static_cast<int32_t>(segs.size());
        mixer_play(MIXER_CD, playlist_of(std::move(segs)));
        std::vector<int16_t> out = pull(c.frames);
        std::vector<int16_t> left;
        // Only the left side is kept, since every segment here is mono.
        for (int32_t f = 0; f < c.frames; ++f)
            left.push_back(out[2 * static_cast<size_t>(f)]);
        EXPECT_EQ(left, c.left);
        const MixerChannel& ch = mixer.channels[MIXER_CD];
        EXPECT_EQ(ch.active, c.active_after);
        // Once the playlist has ended, index equals the segment count and the segments are still
        // allocated.
        if (!c.active_after) {
            // The ended playlist stays allocated until the next change.
            EXPECT_EQ(ch.index, count);
            EXPECT_EQ(ch.segment_count, count);
            EXPECT_EQ(static_cast<int32_t>(ch.segments.size()), count);
        } else {
            // Positions of a channel that is still playing stay non-negative after wrapping.
            EXPECT_GE(ch.position, 0.0);
        }
    }
}

TEST_F(MixerTest, PlayStopAndShutdownWithoutDevice) {
    mixer_play(MIXER_MUSIC, playlist_of({segment({1, 2, 3}, 22050, 0)}));
    const MixerChannel& ch = mixer.channels[MIXER_MUSIC];
    EXPECT_EQ(ch.active, 1);
    EXPECT_EQ(ch.segment_count, 1);
    // At 22050 Hz each output frame advances the position by 0.5, so three frames move it off 0.
    pull(3);
    EXPECT_GT(ch.position, 0.0);

    // A new playlist starts from its beginning.
    mixer_play(MIXER_MUSIC, playlist_of({segment({4}, 44100), segment({5}, 44100)}));
    EXPECT_EQ(ch.segment_count, 2);
    EXPECT_EQ(ch.index, 0);
    EXPECT_EQ(ch.plays_done, 0);
    EXPECT_EQ(ch.position, 0.0);

    // An empty playlist leaves the channel inactive.
    mixer_play(MIXER_MUSIC, Playlist{});
    EXPECT_EQ(ch.active, 0);
    EXPECT_EQ(ch.segment_count, 0);

    mixer_play(MIXER_MUSIC, playlist_of({segment({4}, 44100)}));
    mixer_stop(MIXER_MUSIC);
    EXPECT_EQ(ch.active, 0);
    EXPECT_TRUE(ch.segments.empty());
    EXPECT_EQ(ch.segment_count, 0);
    // Stopping clears the playlist but keeps the channel volume.
    EXPECT_FLOAT_EQ(ch.volume, 0.8f);
    EXPECT_EQ(pull(1), (std::vector<int16_t>{0, 0}));

    // Ids outside the three channels are ignored.
    mixer_play(7, playlist_of({segment({4}, 44100)}));
    mixer_stop(-1);

    mixer_play(MIXER_SOUND, playlist_of({segment({4}, 44100, 0)}));
    // Shutdown clears every channel and, unlike stop, zeroes the volumes, so a mixer_open is
    // needed before sound is heard again.
    mixer_shutdown();
    for (const MixerChannel& c : mixer.channels) {
        EXPECT_EQ(c.active, 0);
        EXPECT_TRUE(c.segments.empty());
        EXPECT_EQ(c.volume, 0.0f);
    }
}

// Sets environment variables for SDL (the test runner chooses the "dummy" audio driver),
// restoring them afterwards.
class DriverScope {
  public:
    // Each variable's old value, and whether it existed at all, is recorded before being
    // overwritten, so the destructor can restore it or unset it. The name pointers are stored as
    // given and must outlive the scope; the tests pass literals.
    explicit DriverScope(const std::vector<std::pair<const char*, std::string>>& vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
            setenv(name, value.c_str(), 1);
        }
    }
    ~DriverScope() {
        for (const Saved& s : saved_) {
            if (s.had)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }

  private:
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    };
    std::vector<Saved> saved_;
};

bool channel_active(int32_t id) {
    // Locked so that the read does not race the callback running on SDL's audio thread.
    SDL_LockAudioDevice(mixer.device);
    const bool active = mixer.channels[id].active != 0;
    SDL_UnlockAudioDevice(mixer.device);
    return active;
}

// Polls every 5 ms; returns false if the channel is still active after `seconds`.
bool wait_until_silent(int32_t id, double seconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (channel_active(id)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(MixerDevice, CallbackOutputReachesTheDiskDriverFile) {
    TempDir dir;
    const std::string file = dir / "out.raw";
    // The disk driver writes the callback's output to `file`.
    DriverScope env({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}});
    ASSERT_EQ(SDL_Init(0), 0);
    mixer_shutdown();
    // Opening with true opens an SDL audio device whose callback runs on its own.
    mixer_open(true);
    ASSERT_NE(mixer.device, 0u) << SDL_GetError();

    // 3000 stereo frames of a recognisable pattern on the CD channel (volume 1.0).
    std::vector<int16_t> samples;
    for (int k = 0; k < 3000; ++k) {
        samples.push_back(static_cast<int16_t>(k + 1));
        samples.push_back(static_cast<int16_t>(-k - 1));
    }
    mixer_play(MIXER_CD, playlist_of({segment(samples, 44100, 1, 2)}));
    EXPECT_TRUE(wait_until_silent(MIXER_CD, 10));
    // The mixer and audio are shut down before the file is read, so no more output is appended to
    // it during the check.
    mixer_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();

    Bytes raw = read_file(file);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    // Silence until the playlist arrived, then the pattern, then silence again.
    size_t first = 0;
    // The pattern's first sample is 1, so the first non-zero sample marks where the playlist
    // started.
    while (first < out.size() && out[first] == 0)
        ++first;
    ASSERT_LE(first + samples.size(), out.size());
    // An even offset means the pattern starts on a left sample, aligned to a frame.
    EXPECT_EQ(first % 2, 0u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin() + first));
    for (size_t k = first + samples.size(); k < out.size(); ++k)
        ASSERT_EQ(out[k], 0);
}

TEST(MixerDevice, FailureToOpenIsLoggedAndPlayGoesOnSilently) {
    // An unknown driver name makes opening the device fail.
    DriverScope env({{"SDL_AUDIODRIVER", std::string("no-such-driver")}});
    ASSERT_EQ(SDL_Init(0), 0);
    mixer_shutdown();
    ::testing::internal::CaptureStderr();
    mixer_open(true);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The failure is logged to stderr as exactly one line starting with "audio: ", and afterwards
    // the device id is 0 but the volumes are still set.
    EXPECT_EQ(log.rfind("audio: ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(mixer.device, 0u);
    EXPECT_FLOAT_EQ(mixer.channels[MIXER_CD].volume, 1.0f);
    mixer_shutdown();
    SDL_Quit();
}

// Plays and stops playlists from this thread while SDL's audio thread runs the callback
// without pause (built with ThreadSanitizer, this checks the locking).
TEST(MixerDevice, ThreadedPlayAndStop) {
    // Output goes to /dev/null, and a delay of 0 has the driver call the callback again at once.
    DriverScope env({{"SDL_AUDIODRIVER", "disk"},
                     {"SDL_DISKAUDIOFILE", "/dev/null"},
                     {"SDL_DISKAUDIODELAY", "0"}});
    ASSERT_EQ(SDL_Init(0), 0);
    mixer_shutdown();
    mixer_open(true);
    ASSERT_NE(mixer.device, 0u) << SDL_GetError();

    std::vector<int16_t> tone(2048);
    for (size_t k = 0; k < tone.size(); ++k)
        tone[k] = static_cast<int16_t>((k * 37) % 2000);
    // Channels rotate each round; rates of 8000 + 100 × round vary the step, and repeat round % 3
    // includes 0, which makes the first segment endless. Every fourth round also stops the next
    // channel.
    for (int round = 0; round < 400; ++round) {
        const int32_t id = round % MIXER_CHANNEL_COUNT;
        Playlist p;
        p.push_back(segment(tone, 8000 + round * 100, round % 3));
        p.push_back(segment(std::vector<int16_t>(tone.begin(), tone.begin() + 512), 44100, 1, 2));
        mixer_play(id, std::move(p));
        if (round % 4 == 3) mixer_stop((id + 1) % MIXER_CHANNEL_COUNT);
        if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer_stop(id);

    // The audio thread is really mixing: a short playlist runs to its end by itself.
    mixer_play(MIXER_SOUND, playlist_of({segment(tone, 44100, 2)}));
    EXPECT_TRUE(wait_until_silent(MIXER_SOUND, 10));
    mixer_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

// Streaming segments started and stopped while the audio thread takes their frames and their
// renderers fill them (with ThreadSanitizer, this checks the ring and the hand-over).
TEST(MixerDevice, ThreadedStreams) {
    DriverScope env({{"SDL_AUDIODRIVER", "disk"},
                     {"SDL_DISKAUDIOFILE", "/dev/null"},
                     {"SDL_DISKAUDIODELAY", "0"}});
    ASSERT_EQ(SDL_Init(0), 0);
    mixer_shutdown();
    mixer_open(true);
    ASSERT_NE(mixer.device, 0u) << SDL_GetError();
    // Odd rounds play an endless stream, and even rounds play one of 5000 + 300 × round frames;
    // the sleeps of 0 to 4 ms vary where the stops land.
    for (int round = 0; round < 60; ++round) {
        const int32_t id = round % MIXER_CHANNEL_COUNT;
        mixer_play(id, playlist_of({counting_segment(round % 2 ? -1 : 5000 + round * 300),
                                    segment({1, 2, 3, 4}, 44100, 1, 2)}));
        if (round % 4 == 3) mixer_stop((id + 1) % MIXER_CHANNEL_COUNT);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
    }
    for (int32_t id = 0; id < MIXER_CHANNEL_COUNT; ++id)
        mixer_stop(id);
    // A stream longer than its ring plays to its end by itself.
    mixer_play(MIXER_MUSIC, playlist_of({counting_segment(3 * STREAM_RING_FRAMES)}));
    EXPECT_TRUE(wait_until_silent(MIXER_MUSIC, 20));
    mixer_shutdown();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_Quit();
}

}  // namespace
