// The input as a CUE sheet beside a small disc image (a BIN file and two WAVE files), then
// every track played whole and in a range on the CD channel.
#include "author/cue.h"
#include "author/files.h"
#include "author/sound.h"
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
        return d;
    }();
    return *dir;
}

}  // namespace

int fuzz_cue_sheet(const uint8_t* data, size_t size) {
    std::string sheet = disc() / "game.cue";
    write_file(sheet, Bytes(data, data + size));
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
    }
    mixer_stop(MIXER_CD);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_cue_sheet)
