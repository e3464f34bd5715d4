// The input as a CUE sheet beside a small disc image (a BIN file, two WAVE files and small
// FLAC, Ogg Vorbis and MP3 files), then every track played whole and in a range on the CD
// channel and measured. Bytes after the first NUL of the input (if any) become the file
// data.bin, which the sheet may name as well: a damaged compressed file of any kind.
#include <cstring>

#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
#include "compressed_seeds.h"
#include "sound/cd.h"
#include "sound/mixer.h"
#include "targets.h"

namespace {

const TempDir& disc() {
    static TempDir* dir = [] {
        auto* d = new TempDir("vornex-fuzz-cue");
        BinImage bin = cue_bin_image("disc.bin", {{false, 0, 30}, {true, 10, 40}, {true, 0, 20}});
        write_file(*d / "disc.bin", bin.image);
        write_file(*d / "a.wav", wave_file(2, 44100, 16, cd_audio_data(12)));
        write_file(*d / "b.wav",
                   wave_file(2, 44100, 16, cd_audio_data(5), riff_chunk("LIST", Bytes(9, 'x'))));
        write_file(*d / "c.flac", flac_seed());
        write_file(*d / "d.ogg", ogg_seed());
        write_file(*d / "e.mp3", mp3_seed());
        return d;
    }();
    return *dir;
}

}  // namespace

int fuzz_cue_sheet(const uint8_t* data, size_t size) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const uint8_t* sheet_end = nul ? nul : data + size;
    write_file(disc() / "data.bin", nul ? Bytes(nul + 1, data + size) : Bytes{});
    std::string sheet = disc() / "game.cue";
    write_file(sheet, Bytes(data, sheet_end));
    cue_sheet_load(sheet, disc().str().c_str());
    for (int32_t track = 0; track <= 100; ++track) {
        cd_track_play(track, 0, -1);
        cd_track_play(track, 30, 75);
        CdCue cue{};
        cue.track = track;
        cue.mode = CD_MODE_RANGE;
        cue.start_second = 1;
        cue.end_minute = 1;
        cd_cue_start(&cue);
        const int64_t length = cd_track_length(track);
        if (length < -1) __builtin_trap();
        const MixerChannel& cd = mixer.channels[MIXER_CD];
        for (const SoundSegment& s : cd.segments)
            if (s.frames < 0 || s.rate <= 0 || s.channels < 1 || s.channels > 2 ||
                static_cast<size_t>(s.frames) * s.channels > s.samples.size())
                __builtin_trap();
    }
    mixer_stop(MIXER_CD);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_cue_sheet)
