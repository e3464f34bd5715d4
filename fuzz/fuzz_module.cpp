// The input as the tracker module a music file cue names: the cue looks it up, opens it and
// starts it on the music channel, and the mixer takes the frames its renderer made first.
#include "author/files.h"
#include "base/file_index.h"
#include "base/resolve.h"
#include "sound/cues.h"
#include "sound/mixer.h"
#include "targets.h"

namespace {

const TempDir& game_directory() {
    static TempDir* dir = [] {
        auto* d = new TempDir("vornex-fuzz-module");
        write_file(*d / "KESP/MUSIC/SONG.MOD", {});
        return d;
    }();
    return *dir;
}

}  // namespace

int fuzz_module(const uint8_t* data, size_t size) {
    const TempDir& dir = game_directory();
    write_file(dir / "KESP/MUSIC/SONG.MOD", Bytes(data, data + size));
    if (!name_map_find(file_index.by_path, "kesp/music/song.mod")) {
        file_index_clear();
        index_directory(dir.str().c_str(), "", 0);
    }
    const AudioCue cue{"music\\song.mod", AUDIO_MUSIC_FILE, 1};
    audio_cue_start(&cue);
    const MixerChannel& music = mixer.channels[MIXER_MUSIC];
    if (music.active && (music.segment_count != 1 || !music.segments[0].stream)) __builtin_trap();
    int16_t out[2 * 1024];
    for (int k = 0; k < 3; ++k)
        mixer_callback(nullptr, reinterpret_cast<Uint8*>(out), sizeof out);
    mixer_stop(MIXER_MUSIC);
    return 0;
}

VORNEX_FUZZ_ENTRY(fuzz_module)
