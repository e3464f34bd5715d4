// Writers for CD images: CUE sheets over a raw BIN image (data and audio tracks, pregaps) or
// over one WAVE file per track.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "author/bytes.h"

constexpr int32_t CD_FRAME_BYTES = 2352;
constexpr int32_t CD_FRAME_SAMPLES = 588;  // stereo frames per CD frame

// "mm:ss:ff" for a position in CD frames.
std::string cue_msf(int32_t frames);

// Fills one 2352-byte audio sector whose position in its file is `sector`: stereo frame k
// holds left = sector & 0x7FFF and right = k, so a test can tell which sector it hears.
void cd_audio_sector(uint8_t* out, int32_t sector);
// The left and right sample of stereo frame `k` of the audio sector at `sector`.
int16_t cd_sector_left(int32_t sector);
int16_t cd_sector_right(int32_t k);

struct BinTrack {
    bool audio = true;
    int32_t pregap = 0;   // CD frames before INDEX 01 (written as INDEX 00)
    int32_t sectors = 0;  // CD frames from INDEX 01 on
};

struct BinImage {
    std::string sheet;             // FILE "name" BINARY, one TRACK per track
    Bytes image;                   // the tracks one after another, pregaps included
    std::vector<int32_t> index01;  // INDEX 01 of each track, in CD frames
};

// A BIN image with its CUE sheet. Data sectors are filled with 0xEE; audio sectors as
// cd_audio_sector says. Track numbers start at 1.
BinImage cue_bin_image(std::string_view bin_name, const std::vector<BinTrack>& tracks);

struct BinTrackData {
    bool audio = true;
    int32_t pregap = 0;  // CD frames of zeros before INDEX 01 (written as INDEX 00)
    Bytes data;          // the track from INDEX 01 on, padded with zeros to whole sectors
};

// A BIN image of the given tracks with its CUE sheet. Track numbers start at 1.
BinImage cue_bin_image_from(std::string_view bin_name, const std::vector<BinTrackData>& tracks);

// The lines (CR LF) of one more audio track held in its own WAVE file: FILE "name" WAVE,
// TRACK nn AUDIO, INDEX 01 00:00:00.
std::string cue_wave_track(std::string_view file_name, int track);

// A sheet with one FILE "name" WAVE line and one audio TRACK (INDEX 01 00:00:00) per file.
std::string cue_wave_sheet(const std::vector<std::string>& file_names);

// The audio data of a WAVE track of `sectors` CD frames (same pattern as a BIN image).
Bytes cd_audio_data(int32_t sectors);
