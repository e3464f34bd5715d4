// CD tracks held in FLAC, Ogg Vorbis, Opus and MP3 files made by sox and ffmpeg from a WAVE
// file the authoring library wrote.
#include "sound/compressed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
#include "author/synth.h"
#include "sound/cd.h"
#include "sound/mixer.h"
#include "support/process.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Twelve seconds of music: plucked notes, a sawtooth bass and a little noise, so that every
// codec has transients and a full spectrum to code.
Signal music(int32_t rate, int32_t channels) {
    // The length is twelve seconds because the tests expect a whole decode to hold exactly 12 ×
    // rate × channels samples and choose range starts that fit inside it.
    Signal s(rate, channels, 12.0);
    Instrument pluck;
    pluck.timbre = Timbre::PLUCK;
    Instrument bass;
    bass.timbre = Timbre::SAW;
    bass.cutoff = 900;
    add_notes(s, melody("E4/0.5 G4/0.5 B4/1 A4/0.5 F#4/0.5 D5/1 C5/0.5 B4/0.5 G4/1 E4/2", 0, 0.8),
              150, pluck, 0.5, -0.4);
    add_notes(s, melody("E2/2 C2/2 G2/2 D2/2 E2/2 B1/2"), 150, bass, 0.3, 0.3);
    mix_into(s, white_noise(rate, 12.0, 7), 0, 0.02);
    // Normalizing to 0.8 keeps headroom, so the 16-bit conversion and the lossy codecs' overshoot
    // on transients do not clip.
    normalize(s, 0.8);
    return s;
}

struct Encoded {
    const char* name;
    std::string file;
    bool lossless;
};

// The WAVE file and its compressed copies, made once for the whole test executable.
class Fixtures {
  public:
    // Builds a 44.1 kHz stereo WAVE and a 22.05 kHz mono one from a separately rendered mono
    // signal, then has external tools encode them. A failing tool does not stop construction; its
    // name and stderr are appended to error and ok is cleared, and SetUp asserts on that before
    // any test runs.
    Fixtures() {
        const Signal s = music(44100, 2);
        write_file(dir / "music.wav", wave_file(2, 44100, 16, to_pcm16_bytes(s)));
        write_file(dir / "mono22.wav",
                   wave_file(1, 22050, 16, to_pcm16_bytes(resample(music(44100, 1), 22050))));
        // sox output is lossless, so the tests demand sample-for-sample equality with ffmpeg's
        // decode of this file.
        tool({"sox", dir / "music.wav", dir / "music.flac"});
        tool({"sox", dir / "music.wav", "-C", "5", dir / "music.ogg"});
        // The Opus copy decodes at 48000 Hz, which FORMATS and the CD cases expect instead of the
        // source's 44100.
        tool({"ffmpeg", "-v", "error", "-i", dir / "music.wav", "-c:a", "libopus", "-b:a", "128k",
              dir / "music.opus"});
        tool({"ffmpeg", "-v", "error", "-i", dir / "music.wav", "-c:a", "libmp3lame", "-b:a",
              "192k", dir / "music.mp3"});
        tool({"sox", dir / "mono22.wav", dir / "mono22.flac"});
    }
    // The comma expression both clears ok and appends to error, so several failing tools are all
    // reported in one message.
    void tool(std::vector<std::string> args) {
        ProcessSpec spec;
        spec.args = std::move(args);
        const ProcessResult r = run_process(spec);
        if (r.status != 0) ok = false, error += spec.args[0] + ": " + r.err;
    }
    // Lives as long as the static Fixtures, so the generated files remain for every test in the
    // executable.
    TempDir dir{"vornex-compressed"};
    bool ok = true;
    std::string error;
};

const Fixtures& fixtures() {
    // A function-local static is built on first use, so the encoding runs once, whichever test
    // comes first.
    static const Fixtures f;
    return f;
}

// ffmpeg's decode of a whole file as 16-bit samples, interleaved as stored (kept for the
// next caller).
const std::vector<int16_t>& ffmpeg_decode(const std::string& path) {
    // Cached per path because several tests decode the same file. The returned reference stays
    // valid, since std::map does not move its elements on insertion.
    static std::map<std::string, std::vector<int16_t>> decoded;
    if (auto it = decoded.find(path); it != decoded.end()) return it->second;
    ProcessSpec spec;
    spec.args = {"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"};
    const ProcessResult r = run_process(spec);
    // Two bytes per sample; an odd trailing byte would be dropped by the division.
    std::vector<int16_t> out(r.out.size() / 2);
    std::memcpy(out.data(), r.out.data(), out.size() * 2);
    // The assignment yields a reference to the vector now stored in the map, which is what the
    // caller gets.
    return decoded[path] = std::move(out);
}

// Converts a frame range to a sample range by multiplying by channels, clamping both ends to the
// vector. For mono22.flac (264600 frames) first 262000 and count 30000 give samples 262000 to
// 264600, and first 400000 gives an empty vector.
std::vector<int16_t> slice(const std::vector<int16_t>& v, int64_t first, int64_t count,
                           int32_t channels) {
    const size_t a = std::min(v.size(), static_cast<size_t>(first * channels));
    const size_t b = std::min(v.size(), static_cast<size_t>((first + count) * channels));
    return std::vector<int16_t>(v.begin() + static_cast<long>(a), v.begin() + static_cast<long>(b));
}

// Our decode of the whole file from its start.
std::vector<int16_t> straight_decode(const std::string& path) {
    // A file that does not open yields an empty vector. Asking for INT32_MAX frames from frame 0
    // reads to the end.
    CompressedPtr f = compressed_open(path.c_str());
    return f ? compressed_read(*f, 0, INT32_MAX).samples : std::vector<int16_t>{};
}

// Signal-to-error ratio of `ours` against `theirs` in dB (infinite when equal).
double snr_db(const std::vector<int16_t>& ours, const std::vector<int16_t>& theirs) {
    // Only the common length is compared. As an example, an error energy one millionth of the
    // signal energy gives 10·log10(10^6) = 60 dB, the lossy threshold used below.
    double err = 0, sig = 0;
    for (size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k) {
        const double d = double(ours[k]) - theirs[k];
        err += d * d;
        sig += double(theirs[k]) * theirs[k];
    }
    return err == 0 ? INFINITY : 10 * std::log10(sig / err);
}

// The lag (in frames, within +-range) at which the first channel of `theirs` best matches
// that of `ours`, over `window` frames from `from`.
int best_lag(const std::vector<int16_t>& ours, const std::vector<int16_t>& theirs, int32_t channels,
             int64_t from, int64_t window, int range) {
    // Cross-correlates channel 0 of both decodes for each of the 2·range+1 lags, skipping products
    // whose index falls outside either vector. The strict comparison keeps the most negative lag
    // among equal sums.
    int best = 0;
    double best_sum = -INFINITY;
    for (int lag = -range; lag <= range; ++lag) {
        double sum = 0;
        for (int64_t i = from; i < from + window; ++i) {
            const int64_t j = i + lag;
            if (j < 0 || static_cast<size_t>(j * channels) >= theirs.size() ||
                static_cast<size_t>(i * channels) >= ours.size())
                continue;
            sum += double(ours[static_cast<size_t>(i * channels)]) *
                   theirs[static_cast<size_t>(j * channels)];
        }
        if (sum > best_sum) best_sum = sum, best = lag;
    }
    return best;
}

struct Format {
    const char* file;
    int32_t rate;
    int32_t channels;
    // These thresholds sit well below the measured figures, so a change in library arithmetic does
    // not fail the test.
    double min_snr_db;  // against ffmpeg's decode; infinite: sample for sample
};

// Lossy decoders differ in their arithmetic: libsndfile's (libvorbis, libopus, mpg123) and
// ffmpeg's own. Measured: Vorbis and MP3 83 dB (at most 1 apart), Opus 77 dB.
const Format FORMATS[] = {
    {"music.flac", 44100, 2, INFINITY},  {"music.ogg", 44100, 2, 60},
    {"music.opus", 48000, 2, 60},        {"music.mp3", 44100, 2, 60},
    {"mono22.flac", 22050, 1, INFINITY},
};

class CompressedTest : public ::testing::Test {
  protected:
    // Asserting here stops every test when the fixtures failed, and shows the tools' errors. The
    // mixer is shut down and reopened, and cd_audio reset, so no channel state carries over from
    // an earlier test.
    void SetUp() override {
        ASSERT_TRUE(fixtures().ok) << fixtures().error;
        mixer_shutdown();
        mixer_open(false);
        cd_audio = CdAudio{};
    }
    void TearDown() override {
        mixer_shutdown();
        cd_audio = CdAudio{};
    }
    static std::string path(const char* name) { return fixtures().dir / name; }

    // Loads a sheet written into the fixture directory; returns what was logged.
    static std::string load_sheet(const std::string& text) {
        // The sheet is written beside the generated files, which the test sheets name with
        // relative paths.
        const std::string sheet = fixtures().dir / "test.cue";
        write_text_file(sheet, text);
        CaptureStderr();
        cue_sheet_load(sheet, "");
        return GetCapturedStderr();
    }

    // Plays a CD range cue (end -1: the whole track) and returns the trace.
    static std::string play(int32_t track, int32_t start, int32_t end) {
        CaptureStderr();
        // A negative end selects the whole-track path through a CdCue in CD_MODE_TRACK_A rather
        // than the start/end range call.
        if (end < 0) {
            CdCue cue{};
            cue.track = track;
            cue.mode = CD_MODE_TRACK_A;
            cd_cue_start(&cue);
        } else {
            cd_track_play(track, start, end);
        }
        return GetCapturedStderr();
    }

    static const MixerChannel& cd() { return mixer.channels[MIXER_CD]; }
};

TEST_F(CompressedTest, EveryRangeEqualsTheSameRangeOfAStraightDecode) {
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.file);
        const std::vector<int16_t> all = straight_decode(path(f.file));
        // For Opus this is 12 × 48000 × 2 = 1152000 samples.
        ASSERT_EQ(all.size(), static_cast<size_t>(12 * f.rate * f.channels));
        // Starts at the file's start, inside the first frames, at a CD frame, deep inside and
        // near the end (where the range is cut).
        for (int64_t first : {0L, 1L, 577L, 44100L, 100003L, 262000L, 400000L}) {
            SCOPED_TRACE(first);
            // A fresh handle per range means each read must reach its start from a newly opened
            // file, not continue from the previous read.
            CompressedPtr file = compressed_open(path(f.file).c_str());
            ASSERT_TRUE(file);
            const SoundSegment s = compressed_read(*file, first, 30000);
            EXPECT_EQ(s.rate, f.rate);
            EXPECT_EQ(s.channels, f.channels);
            const std::vector<int16_t> expected = slice(all, first, 30000, f.channels);
            // A range cut at the end of the file must report only the frames that exist.
            EXPECT_EQ(s.frames, static_cast<int32_t>(expected.size() / f.channels));
            EXPECT_TRUE(s.samples == expected);
        }
    }
}

TEST_F(CompressedTest, DecodeAgreesWithFfmpegAndIsAligned) {
    for (const Format& f : FORMATS) {
        SCOPED_TRACE(f.file);
        const std::vector<int16_t> ours = straight_decode(path(f.file));
        const std::vector<int16_t> theirs = ffmpeg_decode(path(f.file));
        // The frame counts must match exactly, so neither decoder may add or drop leading or
        // trailing samples.
        ASSERT_EQ(ours.size(), theirs.size());
        if (std::isinf(f.min_snr_db))
            EXPECT_TRUE(ours == theirs);
        else
            EXPECT_GE(snr_db(ours, theirs), f.min_snr_db);
        // Over a quarter second starting at 3 s, the best match within ±1024 frames must be at lag
        // 0. A decoder that skips or keeps the codec's start padding differently would show a
        // nonzero lag.
        EXPECT_EQ(best_lag(ours, theirs, f.channels, f.rate * 3, f.rate / 4, 1024), 0);
    }
}

TEST_F(CompressedTest, MagicBytes) {
    const Bytes flac = read_file(path("music.flac"));
    const Bytes ogg = read_file(path("music.ogg"));
    const Bytes mp3 = read_file(path("music.mp3"));
    const Bytes wav = read_file(path("music.wav"));
    // A bare MPEG stream: the ID3 tag ffmpeg writes cut off.
    ASSERT_EQ(std::string(mp3.begin(), mp3.begin() + 3), "ID3");
    // ID3v2 stores the tag size in four bytes of seven bits each, after a 10-byte header. For size
    // bytes 00 00 02 01 this gives 10 + (2<<7 | 1) = 267 bytes to skip.
    const size_t tag = 10 + ((mp3[6] << 21) | (mp3[7] << 14) | (mp3[8] << 7) | mp3[9]);
    const Bytes frames(mp3.begin() + static_cast<long>(tag), mp3.end());
    Bytes one_frame = frames;
    // Keeps one four-byte MPEG frame header and overwrites the rest, so no second frame header
    // follows the first.
    std::fill(one_frame.begin() + 4, one_frame.end(), 0x11);
    Bytes tag_then_flac = Bytes(mp3.begin(), mp3.begin() + static_cast<long>(tag));
    tag_then_flac.insert(tag_then_flac.end(), flac.begin(), flac.end());
    struct Case {
        const char* name;
        Bytes head;
        bool compressed;
    };
    const Case cases[] = {
        {"FLAC", flac, true},
        {"Ogg", ogg, true},
        {"MP3 behind an ID3v2 tag", mp3, true},
        {"bare MPEG frames", frames, true},
        {"FLAC behind an ID3v2 tag", tag_then_flac, true},
        {"one frame header, then no second", one_frame, false},
        {"RIFF WAVE", wav, false},
        {"CD audio sectors", cd_audio_data(2), false},
        {"silence", Bytes(4096, 0), false},
        {"a frame sync of 0xFF bytes", Bytes(4096, 0xFF), false},
        {"three bytes", Bytes{'f', 'L', 'a'}, false},
        {"nothing", Bytes{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At most COMPRESSED_MAGIC_BYTES are passed, as a caller reading only a file's head would.
        // Shorter inputs, down to none, are passed whole.
        const size_t n = std::min(c.head.size(), COMPRESSED_MAGIC_BYTES);
        EXPECT_EQ(compressed_magic(c.head.data(), n), c.compressed);
    }
}

// Files declared with any type keyword; positions as BIN and WAVE tracks have them.
TEST_F(CompressedTest, CdTracksAndRangesAgreeWithFfmpeg) {
    // INDEX times are minutes:seconds:frames at 75 frames per second. Track 2's INDEX 01 at
    // 00:04:00 is frame 300, and track 6's at 00:01:00 is frame 75 of its file.
    const std::string sheet =
        "FILE \"music.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 00:03:70\n    INDEX 01 00:04:00\n"
        "FILE \"music.ogg\" MP3\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE \"music.mp3\" BINARY\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE \"music.opus\" WAVE\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE mono22.flac MP3\n  TRACK 06 AUDIO\n    INDEX 01 00:01:00\n";
    EXPECT_EQ(load_sheet(sheet), "CD audio: using " + path("test.cue") + "\n");
    cd_audio.cd_trace = true;
    struct Case {
        int32_t track;
        int32_t start, end;  // CD frames after INDEX 01; end -1: the whole track
        const char* file;
        int32_t rate, channels;
        int64_t first_cd_frame, cd_frames;  // in the file
        double min_snr_db;
    };
    // Track 1 plays 300 frames, up to track 2's INDEX 01 rather than its INDEX 00 at 3×75+70 =
    // 295. Track 2's range 500 to 9000 starts at file frame 800 and is cut at the file's end,
    // frame 900, leaving 100.
    const Case cases[] = {
        {1, 0, -1, "music.flac", 44100, 2, 0, 300, INFINITY},
        {2, 0, -1, "music.flac", 44100, 2, 300, 600, INFINITY},
        {2, 75, 180, "music.flac", 44100, 2, 375, 105, INFINITY},
        {2, 500, 9000, "music.flac", 44100, 2, 800, 100, INFINITY},
        {3, 0, -1, "music.ogg", 44100, 2, 0, 900, 60},
        {3, 301, 377, "music.ogg", 44100, 2, 301, 76, 60},
        {4, 37, 450, "music.mp3", 44100, 2, 37, 413, 60},
        {5, 150, 225, "music.opus", 48000, 2, 150, 75, 60},
        {6, 0, -1, "mono22.flac", 22050, 1, 75, 825, INFINITY},
        {6, 1, 2, "mono22.flac", 22050, 1, 76, 1, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "track " << c.track << " from " << c.start);
        EXPECT_EQ(play(c.track, c.start, c.end), "CD: track " + std::to_string(c.track) + ", " +
                                                     std::to_string(c.cd_frames) + " frames from " +
                                                     std::to_string(c.start) + "\n");
        ASSERT_EQ(cd().segment_count, 1);
        const SoundSegment& s = cd().segments[0];
        EXPECT_EQ(s.rate, c.rate);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(s.repeat, 1);
        // Audio frames per CD frame: 588 at 44100 Hz, 640 at 48000 Hz and 294 at 22050 Hz.
        const int64_t per_cd_frame = c.rate / 75;
        EXPECT_EQ(s.frames, c.cd_frames * per_cd_frame);
        const std::vector<int16_t> theirs =
            slice(ffmpeg_decode(path(c.file)), c.first_cd_frame * per_cd_frame,
                  c.cd_frames * per_cd_frame, c.channels);
        if (std::isinf(c.min_snr_db)) {
            EXPECT_TRUE(s.samples == theirs);
        } else {
            EXPECT_GE(snr_db(s.samples, theirs), c.min_snr_db);
            // Only the first ten CD frames are searched, since a range starting mid-file must be
            // aligned from its first sample.
            EXPECT_EQ(best_lag(s.samples, theirs, c.channels, 0, per_cd_frame * 10, 1024), 0);
        }
    }
}

TEST_F(CompressedTest, WaveAndFlacCopiesOfADiscTraceTheSame) {
    auto sheet = [](const char* file) {
        // Track 2 starts at 2×75+10 = 160 and track 3 at 7×75 = 525, so the whole tracks last 160,
        // 365 and 900−525 = 375 CD frames.
        return std::string("FILE \"") + file + "\" WAVE\n  TRACK 01 AUDIO\n" +
               "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:02:10\n" +
               "  TRACK 03 AUDIO\n    INDEX 01 00:07:00\n";
    };
    std::string traces[2];
    std::vector<std::vector<int16_t>> played[2];
    const char* files[2] = {"music.wav", "music.flac"};
    for (int k = 0; k < 2; ++k) {
        load_sheet(sheet(files[k]));
        cd_audio.cd_trace = true;
        // Tracks 0 and 4 do not exist and add nothing to the trace, as the expected text shows.
        for (int32_t track = 0; track <= 4; ++track) {
            traces[k] += play(track, 0, -1);
            // An empty vector is pushed when nothing plays, so both runs keep the same number of
            // entries and compare index by index.
            played[k].push_back(cd().segment_count ? cd().segments[0].samples
                                                   : std::vector<int16_t>{});
            traces[k] += play(track, 20, 160);
            played[k].push_back(cd().segment_count ? cd().segments[0].samples
                                                   : std::vector<int16_t>{});
        }
        // Track 3 has only 375 frames, so a range from 400 adds no trace line.
        traces[k] += play(3, 400, 500);  // past the end: nothing
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[1],
              "CD: track 1, 160 frames from 0\nCD: track 1, 140 frames from 20\n"
              "CD: track 2, 365 frames from 0\nCD: track 2, 140 frames from 20\n"
              "CD: track 3, 375 frames from 0\nCD: track 3, 140 frames from 20\n");
    EXPECT_TRUE(played[0] == played[1]);
}

// A file that ends early plays what decodes, exactly as the intact file has it there; a file
// of which nothing decodes names itself once. Nothing is ever played as raw bytes.
TEST_F(CompressedTest, DamagedAndTruncatedFiles) {
    struct Case {
        const char* name;
        const char* source;
        // A zero keep together with a zero garbage_from means the file is cut to half its size.
        size_t keep;          // bytes of the source kept (0: all)
        // The value 1 is a marker for 3000 bytes overwritten at the middle of the file, not a
        // start position.
        size_t garbage_from;  // overwritten with 0x5A from here (0: none)
        bool plays;
    };
    const Case cases[] = {
        {"FLAC cut in half", "music.flac", 0, 0, true},
        {"Ogg Vorbis cut in half", "music.ogg", 0, 0, true},
        {"Opus cut in half", "music.opus", 0, 0, true},
        {"MP3 cut in half", "music.mp3", 0, 0, true},
        {"FLAC cut inside its header", "music.flac", 30, 0, false},
        {"Ogg cut inside its first page", "music.ogg", 40, 0, false},
        {"Opus cut inside its first page", "music.opus", 40, 0, false},
        {"MP3 of an ID3 tag alone", "music.mp3", 0, 10, false},
        {"FLAC magic, then garbage", "music.flac", 0, 4, false},
        {"Ogg magic, then garbage", "music.ogg", 0, 4, false},
        {"FLAC damaged in the middle", "music.flac", 0, 1, true},
        {"Ogg Vorbis damaged in the middle", "music.ogg", 0, 1, true},
        {"MP3 damaged in the middle", "music.mp3", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> intact = straight_decode(path(c.source));
        Bytes data = read_file(path(c.source));
        const size_t size = data.size();
        if (c.keep) data.resize(c.keep);
        const bool cut_in_half = !c.keep && !c.garbage_from;
        const bool middle = c.garbage_from == 1;
        if (cut_in_half) data.resize(size / 2);
        // The intact size is used, so the damaged bytes sit exactly at the file's midpoint.
        if (middle) std::fill(data.begin() + size / 2, data.begin() + size / 2 + 3000, 0x5A);
        // For the ID3 case this overwrites everything after the 10-byte tag header, so no frame
        // remains.
        if (c.garbage_from > 1) std::fill(data.begin() + c.garbage_from, data.end(), 0x5A);
        const std::string damaged = fixtures().dir / "damaged.bin";
        ASSERT_TRUE(write_file(damaged, data));
        load_sheet("FILE \"damaged.bin\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
        cd_audio.cd_trace = true;
        const std::string log = play(1, 0, -1);
        if (!c.plays) {
            // An unreadable file gives exactly one line naming it, and the CD channel stays
            // inactive.
            EXPECT_EQ(log, "CD: cannot read " + damaged + "\n");
            EXPECT_EQ(cd().active, 0);
            continue;
        }
        ASSERT_EQ(cd().segment_count, 1) << log;
        const SoundSegment& s = cd().segments[0];
        EXPECT_EQ(log,
                  "CD: track 1, " + std::to_string(s.frames * 75 / s.rate) + " frames from 0\n");
        EXPECT_GT(s.frames, 0);
        EXPECT_LE(s.samples.size(), intact.size());
        // Up to the damage the samples are the intact file's. An MP3 file whose length no
        // longer matches its info frame loses its gapless start: the encoder's delay of 1105
        // frames (576 of LAME's and 529 of the decoder's) is played, and then the same music.
        const size_t shift = std::string(c.source) == "music.mp3" ? 2 * 1105 : 0;
        // Only the first quarter is compared, which ends well before the damage at the file's
        // midpoint.
        const size_t same = s.samples.size() / 4;
        EXPECT_TRUE(std::equal(s.samples.begin() + static_cast<long>(shift),
                               s.samples.begin() + static_cast<long>(same), intact.begin()));
        if (cut_in_half) {
            // A half-length file must not play noticeably more than half of the intact music.
            EXPECT_LT(s.samples.size(), intact.size() * 3 / 4);
        }
    }
}

TEST_F(CompressedTest, TrackLengthsInCdFrames) {
    TempDir dir;
    // The three entries give tracks 1 to 3 of the sheet. Track 1, the one built with false, has no
    // audio length.
    BinImage bin = cue_bin_image("disc.bin", {{false, 0, 30}, {true, 10, 40}, {true, 0, 20}});
    ASSERT_TRUE(write_file(dir / "disc.bin", bin.image));
    ASSERT_TRUE(write_file(dir / "a.wav", wave_file(2, 44100, 16, cd_audio_data(12))));
    Bytes short_bin = cd_audio_data(5);
    short_bin.resize(short_bin.size() - 100);  // four whole sectors and a part
    ASSERT_TRUE(write_file(dir / "short.bin", short_bin));
    for (const char* f : {"music.flac", "mono22.flac", "music.opus"})
        ASSERT_TRUE(write_file(dir / f, read_file(path(f))));
    ASSERT_TRUE(write_file(dir / "broken.flac", Bytes{'f', 'L', 'a', 'C', 0, 0}));
    ASSERT_TRUE(write_text_file(
        dir / "s.cue", bin.sheet + cue_wave_track("a.wav", 4) +
                           "FILE \"music.flac\" WAVE\nTRACK 05 AUDIO\nINDEX 01 00:00:00\n"
                           "TRACK 06 AUDIO\nINDEX 01 00:10:00\n"
                           "FILE \"mono22.flac\" BINARY\nTRACK 07 AUDIO\nINDEX 01 00:00:30\n"
                           "FILE \"music.opus\" BINARY\nTRACK 08 AUDIO\nINDEX 01 00:00:00\n"
                           "FILE \"short.bin\" BINARY\nTRACK 09 AUDIO\nINDEX 01 00:00:01\n"
                           "FILE \"broken.flac\" WAVE\nTRACK 10 AUDIO\n"
                           "FILE \"gone.flac\" WAVE\nTRACK 11 AUDIO\n"
                           "FILE \"music.flac\" WAVE\nTRACK 12 AUDIO\nINDEX 01 00:20:00\n"));
    CaptureStderr();
    // The log is discarded because this test checks only the lengths.
    cue_sheet_load(dir / "s.cue", "");
    GetCapturedStderr();
    // Indices are track numbers 0 to 13. Track 5 runs to track 6's 10 s = 750 CD frames, and track
    // 6 runs from there to 900, giving 150. Track 7 starts at frame 30 and gets 870. Track 9 keeps
    // three of its four whole sectors after starting at frame 1. Tracks 10 and 11 do not open.
    // Track 12 starts at 20×75 = 1500, past the file's 900, and gets 0.
    const int64_t expected[] = {-1, -1, 40, 20, 12, 750, 150, 870, 900, 3, -1, -1, 0, -1};
    for (int32_t track = 0; track <= 13; ++track)
        EXPECT_EQ(cd_track_length(track), expected[track]) << "track " << track;
    // A track number far above any on the sheet also reports -1.
    EXPECT_EQ(cd_track_length(100), -1);
}

}  // namespace
