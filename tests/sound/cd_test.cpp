/*
 * Checks the CD audio emulation: cue_sheet_load reads a cue sheet into the global cd_audio track
 * table (file path, audio flag, first and end sector, WAVE data offset) and sets cd_available;
 * cd_cue_start and cd_track_play turn a cue or a sector range into one stereo 44.1 kHz segment on
 * the mixer's MIXER_CD channel; cd_track_length gives lengths in CD frames. Since cd_audio and the
 * mixer are globals, CdTest reopens the mixer and resets cd_audio around each test, and table
 * tests call SetUp again for each row. Log lines are read from captured stderr.
 */
#include "sound/cd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
#include "sound/mixer.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class CdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mixer_shutdown();
        mixer_open(false);
        // Resetting the global table keeps a sheet loaded by one test from reaching the next.
        cd_audio = CdAudio{};
    }
    void TearDown() override {
        mixer_shutdown();
        cd_audio = CdAudio{};
    }

    // Loads `sheet_path` and returns what was logged.
    static std::string load(const std::optional<std::string>& sheet, const std::string& data_dir) {
        CaptureStderr();
        cue_sheet_load(sheet, data_dir.c_str());
        return GetCapturedStderr();
    }

    static const MixerChannel& cd_channel() { return mixer.channels[MIXER_CD]; }
};

// The disc of the classic example: a data track, then two audio tracks in one BIN file, the
// second with a two-second pregap.
BinImage example_disc(int32_t last_track_sectors) {
    // The disc holds a 2250-sector data track, then audio tracks of 15600 and last_track_sectors
    // sectors, the first audio track behind a 150-sector pregap, so track 2's INDEX 01 is 2250 +
    // 150 = 2400 and track 3's is 2400 + 15600 = 18000.
    return cue_bin_image("disc.bin",
                         {{false, 0, 2250}, {true, 150, 15600}, {true, 0, last_track_sectors}});
}

TEST_F(CdTest, BinSheetWithDataTrackAndPregap) {
    TempDir dir;
    BinImage disc = example_disc(10);
    ASSERT_EQ(disc.index01, (std::vector<int32_t>{0, 2400, 18000}));
    ASSERT_TRUE(write_text_file(dir / "game.cue", disc.sheet));
    ASSERT_TRUE(write_file(dir / "disc.bin", disc.image));
    // A named sheet means the data directory is not consulted.
    EXPECT_EQ(load(dir / "game.cue", "unused"), "CD audio: using " + (dir / "game.cue") + "\n");
    EXPECT_TRUE(cd_audio.cd_available);

    struct Row {
        int32_t track;
        bool audio;
        int32_t first;
        int32_t end;
    };
    // A track ends where the next one's INDEX 01 begins, so track 1 ends at 2400 and takes in
    // track 2's pregap; the last track's end is -1, the end of its file.
    for (const Row& r :
         {Row{1, false, 0, 2400}, Row{2, true, 2400, 18000}, Row{3, true, 18000, -1}}) {
        SCOPED_TRACE(r.track);
        const CdTrack& t = cd_audio.tracks[r.track];
        EXPECT_EQ(t.is_audio, r.audio);
        EXPECT_EQ(t.first_sector, r.first);
        EXPECT_EQ(t.end_sector, r.end);
        EXPECT_EQ(t.data_offset, 0);
        EXPECT_EQ(std::string(t.path), dir / "disc.bin");
    }
    // A track the sheet never names stays empty.
    EXPECT_EQ(cd_audio.tracks[4].path[0], '\0');
    EXPECT_FALSE(cd_audio.tracks[4].is_audio);
}

TEST_F(CdTest, WaveFilesAndTheirDataOffsets) {
    TempDir dir;
    const Bytes audio = cd_audio_data(2);
    ASSERT_TRUE(write_file(dir / "t1.wav", wave_file(2, 44100, 16, audio)));
    ASSERT_TRUE(write_file(dir / "t2.wav",
                           wave_file(2, 44100, 16, audio, riff_chunk("LIST", Bytes(10, 'x')))));
    ASSERT_TRUE(write_file(dir / "t3.wav",
                           wave_file(2, 44100, 16, audio, riff_chunk("junk", Bytes(11, 'y')))));
    ASSERT_TRUE(write_file(dir / "t4.wav", Bytes(100, 0)));  // not RIFF
    Bytes no_data = wave_file(2, 44100, 16, {});
    no_data.resize(36);  // ends after "fmt "
    ASSERT_TRUE(write_file(dir / "t5.wav", no_data));
    ASSERT_TRUE(write_text_file(
        dir / "s.cue",
        cue_wave_sheet({"t1.wav", "t2.wav", "t3.wav", "t4.wav", "t5.wav", "missing.wav"})));
    EXPECT_EQ(load(dir / "s.cue", ""), "CD audio: using " + (dir / "s.cue") + "\n");

    struct Row {
        int32_t track;
        int32_t offset;
    };
    // A plain WAVE header puts the data at byte 44; an extra chunk adds its 8-byte head and its
    // size padded to even, 8 + 10 = 18 for LIST and 8 + 11 + 1 = 20 for junk. Files that are not
    // RIFF, lack a data chunk or are missing keep 44.
    const Row rows[] = {{1, 44}, {2, 44 + 18}, {3, 44 + 20}, {4, 44}, {5, 44}, {6, 44}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.track);
        const CdTrack& t = cd_audio.tracks[r.track];
        EXPECT_TRUE(t.is_audio);
        EXPECT_EQ(t.data_offset, r.offset);
        EXPECT_EQ(t.first_sector, 0);
        EXPECT_EQ(t.end_sector, -1);
    }

    // A track behind a header plays from the data chunk on.
    cd_track_play(2, 0, -1);
    ASSERT_EQ(cd_channel().segment_count, 1);
    const SoundSegment& s = cd_channel().segments[0];
    EXPECT_EQ(s.frames, 2 * CD_FRAME_SAMPLES);
    EXPECT_EQ(s.samples[0], cd_sector_left(0));
    EXPECT_EQ(s.samples[2 * CD_FRAME_SAMPLES], cd_sector_left(1));
    EXPECT_EQ(s.samples[2 * CD_FRAME_SAMPLES + 3], cd_sector_right(1));
}

// Positions are minutes:seconds:frames at 75 frames a second, so 00:02:05 is 2 × 75 + 5 = 155.
// Keywords are case-sensitive, REM lines and INDEX before any TRACK are ignored, only INDEX 01
// sets the start, a malformed INDEX leaves 0, a track in another file does not end the one before,
// tracks outside 1 to 99 are dropped, and a position too large for int32 saturates.
TEST_F(CdTest, SheetLines) {
    struct Case {
        const char* name;
        std::string sheet;
        std::vector<std::pair<int32_t, int32_t>> first_end;  // tracks 1, 2 ...
        std::vector<bool> audio;
    };
    const Case cases[] = {
        {"unquoted name, tabs, CR line breaks",
         "\tFILE disc.bin BINARY\r\tTRACK 01 AUDIO\r\t\tINDEX 01 00:02:05\r",
         {{155, -1}},
         {true}},
        {"lines in other cases and INDEX before TRACK are ignored",
         "FILE \"disc.bin\" BINARY\nINDEX 01 00:01:00\ntrack 01 AUDIO\nTRACK 01 AUDIO\n"
         "index 01 00:09:00\nREM INDEX 01 00:05:00\n",
         {{0, -1}},
         {true}},
        {"INDEX 00 and INDEX 02 do not move the start",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:02:00\n"
         "INDEX 02 00:03:00\n",
         {{150, -1}},
         {true}},
        {"a malformed INDEX is ignored",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:02\nINDEX 01 00 02 00\n",
         {{0, -1}},
         {true}},
        {"a track of another file does not end the previous one",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
         "FILE \"other.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
         {{0, -1}, {10, -1}},
         {true, true}},
        {"track 100 and track 0 are not stored and do not end track 99",
         "FILE \"disc.bin\" BINARY\nTRACK 0 AUDIO\nINDEX 01 00:00:01\nTRACK 1 MODE1/2048\n"
         "INDEX 01 00:00:02\nTRACK 100 AUDIO\nINDEX 01 00:00:07\n",
         {{2, -1}},
         {false}},
        {"a huge position saturates instead of overflowing",
         "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 99999999999:00:00\n",
         {{INT32_MAX, -1}},
         {true}},
    };
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "disc.bin", cd_audio_data(1)));
    ASSERT_TRUE(write_file(dir / "other.bin", cd_audio_data(1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp empties cd_audio so each sheet starts from a blank table.
        SetUp();
        ASSERT_TRUE(write_text_file(dir / "s.cue", c.sheet));
        load(dir / "s.cue", "");
        for (size_t k = 0; k < c.first_end.size(); ++k) {
            const CdTrack& t = cd_audio.tracks[k + 1];
            EXPECT_EQ(t.first_sector, c.first_end[k].first) << "track " << k + 1;
            EXPECT_EQ(t.end_sector, c.first_end[k].second) << "track " << k + 1;
            EXPECT_EQ(t.is_audio, c.audio[k]) << "track " << k + 1;
        }
        // Slot 0 of the table is never filled, even by TRACK 0.
        EXPECT_EQ(cd_audio.tracks[0].path[0], '\0');
    }
}

// A sheet makes CD audio available only with an audio track whose file opens; each load logs one
// line, "using" or "cannot use", and a missing sheet counts as unusable.
TEST_F(CdTest, AvailabilityAndItsLogLines) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir / "disc.bin", cd_audio_data(1)));
    struct Case {
        const char* name;
        std::string sheet;  // empty: no sheet file written
        bool available;
    };
    const Case cases[] = {
        {"audio track whose file opens", "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\n", true},
        {"only a data track", "FILE \"disc.bin\" BINARY\nTRACK 01 MODE1/2352\n", false},
        {"the audio file is missing", "FILE \"gone.bin\" BINARY\nTRACK 01 AUDIO\n", false},
        {"a WAVE file that cannot be opened", "FILE \"gone.wav\" WAVE\nTRACK 01 AUDIO\n", false},
        // A FILE line without a name names no file (not the sheet's directory).
        {"FILE without a name", "FILE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", false},
        {"FILE with empty quotes", "FILE \"\" BINARY\nTRACK 01 AUDIO\n", false},
        {"no TRACK line", "FILE \"disc.bin\" BINARY\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string sheet = dir / "s.cue";
        ASSERT_TRUE(write_text_file(sheet, c.sheet));
        const std::string log = load(sheet, "");
        EXPECT_EQ(cd_audio.cd_available, c.available);
        EXPECT_EQ(log, std::string(c.available ? "CD audio: using " : "CD audio: cannot use ") +
                           sheet + "\n");
    }
    SetUp();
    EXPECT_EQ(load(dir / "nothing.cue", ""),
              "CD audio: cannot use " + (dir / "nothing.cue") + "\n");
    EXPECT_FALSE(cd_audio.cd_available);
}

// With no sheet named, the loader tries the data directory before its parent, reached as "cd/..",
// and only certain names with a lower-case .cue: cdkesp.cue wins over game.cue and CDKESP.cue, and
// KESP.cue over CDKESP.cue. Finding none logs nothing, unlike a named sheet that fails.
TEST_F(CdTest, CandidateSheets) {
    struct Case {
        const char* name;
        std::vector<std::string> present;  // relative to the parent of the data directory
        std::string chosen;                // empty: none, nothing logged
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"beside the data", {"cd/game.cue"}, "cd/game.cue"},
        {"above the data", {"game.cue"}, "cd/../game.cue"},
        {"the data directory first", {"kesp.cue", "cd/game.cue"}, "cd/game.cue"},
        {"names in order", {"cd/game.cue", "cd/CDKESP.cue", "cd/cdkesp.cue"}, "cd/cdkesp.cue"},
        {"upper-case names", {"cd/KESP.cue", "cd/CDKESP.cue"}, "cd/KESP.cue"},
        {"other names are not tried", {"cd/kesp.CUE", "cd/disc.cue"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TempDir root;
        // disc.bin sits in both places so a sheet found in either directory has its file.
        ASSERT_TRUE(write_file(root / "cd/disc.bin", cd_audio_data(1)));
        ASSERT_TRUE(write_file(root / "disc.bin", cd_audio_data(1)));
        for (const std::string& p : c.present)
            ASSERT_TRUE(write_text_file(root / p, "FILE \"disc.bin\" BINARY\nTRACK 01 AUDIO\n"));
        const std::string log = load(std::nullopt, root / "cd");
        EXPECT_EQ(log, c.chosen.empty() ? "" : "CD audio: using " + (root / c.chosen) + "\n");
        EXPECT_EQ(cd_audio.cd_available, !c.chosen.empty());
    }
}

// Mode 1 plays a whole track, from its INDEX 01 to the next: 18000 − 2400 = 15600 sectors; mode 2
// plays the last track to its file's end, 300 sectors. Mode 3 takes minutes, seconds, frames from
// the track start: 1:2:3 is 60 × 75 + 2 × 75 + 3 = 4653 and 1:2:13 is 4663, so 10 sectors; 3:20:0
// is 15000 and 9:0:0 is clamped to 15600, giving 600. Empty ranges, starts past the track, tracks
// 0 and 100, data tracks, mode 0 and unknown modes play nothing.
TEST_F(CdTest, CuesAndRanges) {
    TempDir dir;
    const int32_t last_sectors = 300;
    BinImage disc = example_disc(last_sectors);
    ASSERT_TRUE(write_text_file(dir / "kesp.cue", disc.sheet));
    ASSERT_TRUE(write_file(dir / "disc.bin", disc.image));
    disc.image = {};

    auto cue = [](int32_t track, int32_t mode, int32_t s_min, int32_t s_sec, int32_t s_frame,
                  int32_t e_min, int32_t e_sec, int32_t e_frame) {
        CdCue c;
        c.track = track;
        c.mode = mode;
        c.start_minute = s_min;
        c.start_second = s_sec;
        c.start_frame = s_frame;
        c.end_minute = e_min;
        c.end_second = e_sec;
        c.end_frame = e_frame;
        return c;
    };
    struct Case {
        const char* name;
        CdCue cue;
        int32_t cd_frames;     // -1: nothing plays
        int32_t first_sector;  // position in the file of the first sector played
        std::string trace;
    };
    const Case cases[] = {
        {"mode 1, a whole track", cue(2, 1, 0, 0, 0, 0, 0, 0), 15600, 2400,
         "CD: track 2, 15600 frames from 0\n"},
        {"mode 2, the last track runs to the end of the file", cue(3, 2, 0, 0, 0, 0, 0, 0),
         last_sectors, 18000, "CD: track 3, 300 frames from 0\n"},
        {"mode 3, one second", cue(2, 3, 0, 0, 0, 0, 1, 0), 75, 2400,
         "CD: track 2, 75 frames from 0\n"},
        {"mode 3, a range inside the track", cue(2, 3, 1, 2, 3, 1, 2, 13), 10, 2400 + 4653,
         "CD: track 2, 10 frames from 4653\n"},
        {"mode 3, the end is clamped to the track", cue(2, 3, 3, 20, 0, 9, 0, 0), 600, 2400 + 15000,
         "CD: track 2, 600 frames from 15000\n"},
        {"mode 3, end before start", cue(2, 3, 0, 10, 0, 0, 5, 0), -1, 0, ""},
        {"mode 3, start past the track", cue(2, 3, 4, 0, 0, 5, 0, 0), -1, 0, ""},
        {"track 100", cue(100, 1, 0, 0, 0, 0, 0, 0), -1, 0, ""},
        {"track 0", cue(0, 1, 0, 0, 0, 0, 0, 0), -1, 0, ""},
        {"a data track", cue(1, 1, 0, 0, 0, 0, 0, 0), -1, 0, ""},
        {"mode 0 stops", cue(2, 0, 0, 0, 0, 0, 0, 0), -1, 0, ""},
        {"an unknown mode stops", cue(2, 7, 0, 0, 0, 0, 0, 0), -1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load(dir / "kesp.cue", "");
        ASSERT_TRUE(cd_audio.cd_available);
        // Makes each started cue log one "CD: track" line with its CD frame count and start
        // offset.
        cd_audio.cd_trace = true;
        // Something plays on the CD channel before: every cue stops it first.
        Playlist before(1);
        before[0].samples = {1, 1};
        before[0].frames = 1;
        before[0].channels = 2;
        before[0].rate = 44100;
        mixer_play(MIXER_CD, std::move(before));
        CaptureStderr();
        cd_cue_start(&c.cue);
        EXPECT_EQ(GetCapturedStderr(), c.trace);
        const MixerChannel& ch = cd_channel();
        if (c.cd_frames < 0) {
            // The stopped channel is inactive with no segment, so the earlier playlist is gone.
            EXPECT_EQ(ch.active, 0);
            EXPECT_EQ(ch.segment_count, 0);
            continue;
        }
        ASSERT_EQ(ch.segment_count, 1);
        EXPECT_EQ(ch.active, 1);
        const SoundSegment& s = ch.segments[0];
        EXPECT_EQ(s.channels, 2);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(s.repeat, 1);
        // frames counts stereo sample frames, that is CD frames times CD_FRAME_SAMPLES.
        EXPECT_EQ(s.frames, c.cd_frames * CD_FRAME_SAMPLES);
        EXPECT_EQ(s.samples[0], cd_sector_left(c.first_sector));
        EXPECT_EQ(s.samples[1], cd_sector_right(0));
        const size_t last = s.samples.size() - 2;
        // The last pair must come from the last frame of the last sector, so the range is neither
        // a sector short nor a sector long.
        EXPECT_EQ(s.samples[last], cd_sector_left(c.first_sector + c.cd_frames - 1));
        EXPECT_EQ(s.samples[last + 1], cd_sector_right(CD_FRAME_SAMPLES - 1));
    }
}

// With no sheet loaded cd_available stays false, so a cue, or a null cue, neither logs nor touches
// the channel.
TEST_F(CdTest, NoCdAudioLeavesTheChannelAlone) {
    CdCue c;
    c.track = 2;
    c.mode = 1;
    Playlist p(1);
    p[0].samples = {5, 5};
    p[0].frames = 1;
    p[0].channels = 2;
    p[0].rate = 44100;
    p[0].repeat = 0;
    mixer_play(MIXER_CD, std::move(p));
    CaptureStderr();
    cd_cue_start(&c);
    cd_cue_start(nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(cd_channel().active, 1);
    // A direct track start always stops the channel first.
    cd_track_play(2, 0, -1);
    EXPECT_EQ(cd_channel().active, 0);
}

// The file holds 10.5 sectors. Track 1 starts at sector 2, leaving 8.5 sectors: 8 ×
// CD_FRAME_SAMPLES + CD_FRAME_SAMPLES / 2 frames, the half sector included. Track 2 starts past
// the file and queues nothing; track 3 starts 4500 sectors before the file, and a range reaching 5
// sectors into it still reads nothing. A range past the file's end queues an empty segment.
TEST_F(CdTest, ShortFilesAndDamagedPositions) {
    TempDir dir;
    // Ten sectors and a half of audio; track 2's INDEX claims a place 999 minutes in.
    Bytes image = cd_audio_data(10);
    image.resize(image.size() + CD_FRAME_BYTES / 2);
    ASSERT_TRUE(write_file(dir / "short.bin", image));
    ASSERT_TRUE(write_text_file(dir / "s.cue",
                                "FILE \"short.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:02\n"
                                "TRACK 02 AUDIO\nINDEX 01 999:00:00\n"
                                "TRACK 03 AUDIO\nINDEX 01 -1:00:00\n"));
    load(dir / "s.cue", "");
    ASSERT_TRUE(cd_audio.cd_available);
    struct Case {
        const char* name;
        int32_t track;
        int64_t start;
        int64_t end;
        int32_t frames;
    };
    const Case cases[] = {
        // Track 1 claims 4495498 sectors (10 GB): only what the file holds is read.
        {"the file ends before the track", 1, 0, -1, (8 * CD_FRAME_SAMPLES) + CD_FRAME_SAMPLES / 2},
        {"a range past the end of the file", 1, 100, 200, 0},
        {"a track that starts past the end of the file", 2, 0, -1, -1},
        {"a track that starts before the file reads nothing", 3, 0, 4500 + 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cd_track_play(c.track, c.start, c.end);
        const MixerChannel& ch = cd_channel();
        if (c.frames < 0) {
            EXPECT_EQ(ch.segment_count, 0);
            continue;
        }
        ASSERT_EQ(ch.segment_count, 1);
        const SoundSegment& s = ch.segments[0];
        EXPECT_EQ(s.frames, c.frames);
        // At two bytes a sample, the buffer never outgrows the file, so it is sized by the data
        // present and not by the track's claimed length.
        EXPECT_LE(s.samples.capacity() * 2, image.size());
    }
}

// cd_track_length counts whole sectors, so track 4 in short.bin gets 8, without the half sector
// that cd_track_play reads. Data tracks, tracks of missing files, tracks not in the sheet and
// numbers outside 1 to 99 give -1; a track starting past its file's end gives 0.
TEST_F(CdTest, TrackLengthsInCdFrames) {
    TempDir dir;
    BinImage disc = example_disc(10);
    ASSERT_TRUE(write_file(dir / "disc.bin", disc.image));
    Bytes short_image = cd_audio_data(10);
    short_image.resize(short_image.size() + CD_FRAME_BYTES / 2);
    ASSERT_TRUE(write_file(dir / "short.bin", short_image));
    ASSERT_TRUE(write_file(dir / "t.wav", wave_file(2, 44100, 16, cd_audio_data(3))));
    // Tracks 1 (data) to 3 of the example disc, 4 and 5 in the short file (5 starts past its end),
    // 6 in a WAVE file, 7 in a file that is not there.
    ASSERT_TRUE(write_text_file(dir / "all.cue", disc.sheet +
                                                     "FILE \"short.bin\" BINARY\n"
                                                     "TRACK 04 AUDIO\nINDEX 01 00:00:02\n"
                                                     "TRACK 05 AUDIO\nINDEX 01 10:00:00\n"
                                                     "FILE \"t.wav\" WAVE\n"
                                                     "TRACK 06 AUDIO\nINDEX 01 00:00:00\n"
                                                     "FILE \"gone.bin\" BINARY\n"
                                                     "TRACK 07 AUDIO\nINDEX 01 00:00:00\n"));
    load(dir / "all.cue", "");
    // Track 3 is 10 because it runs to the end of disc.bin whatever follows in other files; track
    // 6 counts the WAVE's 3 sectors.
    const int64_t expected[] = {-1, -1, 15600, 10, 8, 0, 3, -1, -1};  // track 1 holds data
    for (int32_t track = 0; track <= 8; ++track)
        EXPECT_EQ(cd_track_length(track), expected[track]) << "track " << track;
    EXPECT_EQ(cd_track_length(100), -1);
    EXPECT_EQ(cd_track_length(-1), -1);
}

}  // namespace
