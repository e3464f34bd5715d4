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

// Finds and reads the CUE sheet (`sheet` when given, else beside `data_dir`) into the track
// table and decides whether CD audio is available.
void cue_sheet_load(const std::optional<std::string>& sheet, const char* data_dir);

// Plays track `track` from `start` to `end` CD frames after its INDEX 01 (end -1: to the end
// of the track) on the CD channel, after stopping it.
void cd_track_play(int32_t track, int64_t start, int64_t end);

// Starts a CD cue (nullptr: nothing); does nothing while CD audio is unavailable.
void cd_cue_start(const CdCue* cue);

// The length of track `track` in CD frames, from its INDEX 01 to where cd_track_play stops:
// the next track of its file or the end of the file, whichever comes first (0 when that lies
// before the INDEX 01). -1 when it is unknown: a track outside 1 to 99, one the sheet does
// not have, or one whose file cannot be opened or is 2 GiB or larger.
int64_t cd_track_length(int32_t track);
