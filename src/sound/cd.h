// CD audio: the track table read from a CUE sheet, and playing tracks or ranges of them from
// the disc image on the CD channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shot/shot.h"

constexpr int32_t CD_TRACK_COUNT = 100;  // row 0 is never filled
constexpr int32_t CD_SECTOR_BYTES = 2352;
constexpr int32_t CD_SECTOR_FRAMES = 588;

struct CdTrack {
    char path[1024];  // the sheet's directory followed by the FILE name
    bool is_audio;
    int32_t data_offset;   // byte offset of sector 0 in the file
    int32_t first_sector;  // INDEX 01 in CD frames
    int32_t end_sector;    // exclusive; -1: at the end of the file
};

struct CdAudio {
    CdTrack tracks[CD_TRACK_COUNT];
    bool cd_available;  // an audio track's file opens
    bool cd_trace;      // log every track start
};

extern CdAudio cd_audio;

// The names a CUE sheet is looked for under, beside the data directory and one above it.
constexpr int CD_SHEET_NAME_COUNT = 5;
extern const char* const CD_SHEET_NAMES[CD_SHEET_NAME_COUNT];

// The first CUE sheet that opens among the names above, in `data_dir` and then in its parent
// ("%s/%s" and "%s/../%s"); none when there is none.
std::optional<std::string> cue_sheet_find(const char* data_dir);

// Finds and reads the CUE sheet (`sheet` when given, else beside `data_dir`) into the track
// table and decides whether CD audio is available.
void cue_sheet_load(const std::optional<std::string>& sheet, const char* data_dir);

// Plays track `track` from `start` to `end` CD frames after its INDEX 01 (end -1: to the end
// of the track) on the CD channel, after stopping it.
void cd_track_play(int32_t track, int64_t start, int64_t end);

// The length of track `track` in CD frames: from its INDEX 01 to its end (the next track's
// INDEX 01 in the same file, else the end of the file), no more than its file holds. BIN and
// WAVE files hold whole sectors after the data offset; a FLAC, Ogg or MP3 file holds its
// decoded length, converted through time. -1 when the track is not 1 to 99 or not audio,
// its file cannot be opened or decoded, or a compressed file does not declare its length.
int64_t cd_track_length(int32_t track);

// Starts a CD cue (nullptr: nothing); does nothing while CD audio is unavailable.
void cd_cue_start(const CdCue* cue);
