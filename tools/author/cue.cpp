/*
 * Builds CD image fixtures: CUE sheet text and BIN bytes in 2352-byte sectors, with audio sectors
 * carrying a recognisable sample pattern. cue_bin_image and cue_bin_image_from both walk the
 * tracks with one running sector count. They call add_track to write each track's lines and record
 * its INDEX 01. The WAVE sheet writers produce sheet text only.
 */
#include "author/cue.h"

#include <cstdio>
#include <cstring>

std::string cue_msf(int32_t frames) {
    char buf[32];
    // There are 75 frames a second and 4500 a minute: 4650 frames gives "01:02:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", frames / 4500, frames / 75 % 60, frames % 75);
    return buf;
}

int16_t cd_sector_left(int32_t sector) {
    // Masked to 15 bits, so the sample stays non-negative as an int16_t.
    return static_cast<int16_t>(sector & 0x7FFF);
}
int16_t cd_sector_right(int32_t k) {
    return static_cast<int16_t>(k);
}

void cd_audio_sector(uint8_t* out, int32_t sector) {
    // Each stereo frame is four bytes, left then right, as little-endian 16-bit values; 588 frames
    // fill 2352 bytes. Sector 3, frame 1 gives 03 00 01 00.
    for (int32_t k = 0; k < CD_FRAME_SAMPLES; ++k) {
        const uint16_t l = static_cast<uint16_t>(cd_sector_left(sector));
        const uint16_t r = static_cast<uint16_t>(cd_sector_right(k));
        out[4 * k] = static_cast<uint8_t>(l);
        out[4 * k + 1] = static_cast<uint8_t>(l >> 8);
        out[4 * k + 2] = static_cast<uint8_t>(r);
        out[4 * k + 3] = static_cast<uint8_t>(r >> 8);
    }
}

namespace {

// A track's lines in the sheet: TRACK, INDEX 00 at `sector` when it has a pregap, and INDEX 01
// after the pregap, which is also noted in `index01`.
void add_track(BinImage& img, size_t number, bool audio, int32_t sector, int32_t pregap) {
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02zu %s\r\n", number,
                  audio ? "AUDIO" : "MODE1/2352");
    img.sheet += line;
    // INDEX 00 is written only for a pregap. A track at sector 100 with a 150-frame pregap gets
    // INDEX 00 00:01:25 and INDEX 01 00:03:25, and index01 records 250.
    if (pregap > 0) img.sheet += "    INDEX 00 " + cue_msf(sector) + "\r\n";
    img.index01.push_back(sector + pregap);
    img.sheet += "    INDEX 01 " + cue_msf(sector + pregap) + "\r\n";
}

}  // namespace

BinImage cue_bin_image(std::string_view bin_name, const std::vector<BinTrack>& tracks) {
    BinImage img;
    // Summed in 64 bits, so the image is sized once for all sectors.
    int64_t total = 0;
    for (const BinTrack& t : tracks)
        total += t.pregap + t.sectors;
    img.image.resize(static_cast<size_t>(total) * CD_FRAME_BYTES);
    img.sheet = "FILE \"" + std::string(bin_name) + "\" BINARY\r\n";
    int32_t sector = 0;
    for (size_t n = 0; n < tracks.size(); ++n) {
        const BinTrack& t = tracks[n];
        add_track(img, n + 1, t.audio, sector, t.pregap);
        // Pregap sectors are filled like the track's other sectors. `sector` counts from the
        // image's start across all tracks.
        for (int32_t s = 0; s < t.pregap + t.sectors; ++s, ++sector) {
            uint8_t* out = img.image.data() + static_cast<size_t>(sector) * CD_FRAME_BYTES;
            if (t.audio)
                cd_audio_sector(out, sector);
            else
                std::memset(out, 0xEE, CD_FRAME_BYTES);
        }
    }
    return img;
}

BinImage cue_bin_image_from(std::string_view bin_name, const std::vector<BinTrackData>& tracks) {
    BinImage img;
    img.sheet = "FILE \"" + std::string(bin_name) + "\" BINARY\r\n";
    int32_t sector = 0;
    for (size_t n = 0; n < tracks.size(); ++n) {
        const BinTrackData& t = tracks[n];
        add_track(img, n + 1, t.audio, sector, t.pregap);
        sector += t.pregap;
        // Rounded up: 3000 bytes of data take two sectors, and the resize below zero-fills the
        // rest of the second.
        const int32_t sectors =
            static_cast<int32_t>((t.data.size() + CD_FRAME_BYTES - 1) / CD_FRAME_BYTES);
        // The pregap becomes zeroed sectors ahead of the data.
        img.image.resize(img.image.size() + static_cast<size_t>(t.pregap) * CD_FRAME_BYTES, 0);
        img.image.insert(img.image.end(), t.data.begin(), t.data.end());
        img.image.resize(static_cast<size_t>(sector + sectors) * CD_FRAME_BYTES, 0);
        sector += sectors;
    }
    return img;
}

std::string cue_wave_track(std::string_view file_name, int track) {
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\r\n", track);
    return "FILE \"" + std::string(file_name) + "\" WAVE\r\n" + line + "    INDEX 01 00:00:00\r\n";
}

std::string cue_wave_sheet(const std::vector<std::string>& file_names) {
    std::string sheet;
    for (size_t n = 0; n < file_names.size(); ++n) {
        char line[64];
        // Unlike cue_wave_track, these lines end in LF alone.
        std::snprintf(line, sizeof line, "  TRACK %02zu AUDIO\n", n + 1);
        sheet += "FILE \"" + file_names[n] + "\" WAVE\n" + line + "    INDEX 01 00:00:00\n";
    }
    return sheet;
}

Bytes cd_audio_data(int32_t sectors) {
    // Sector numbers start at 0 within this data.
    Bytes data(static_cast<size_t>(sectors) * CD_FRAME_BYTES);
    for (int32_t s = 0; s < sectors; ++s)
        cd_audio_sector(data.data() + static_cast<size_t>(s) * CD_FRAME_BYTES, s);
    return data;
}
