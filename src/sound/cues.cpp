/*
 * Starts the audio that a script cue asks for on the mixer's sound and music channels, and finds
 * music files in the file index. audio_cue_start dispatches on the cue's kind. Sound and music
 * cues stop the sound, music and, when CD audio is available, CD channels before loading, so a
 * failed load leaves silence. Music cues go through a substitute table whose entries must be '!'
 * followed by a file name.
 */
#include "sound/cues.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "base/file_index.h"
#include "base/name_map.h"
#include "base/resolve.h"
#include "base/runtime.h"
#include "sound/cd.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/module.h"

namespace {

void start_sound(const AudioCue& cue) {
    if (cd_audio.cd_available) mixer_stop(MIXER_CD);
    mixer_stop(MIXER_SOUND);
    mixer_stop(MIXER_MUSIC);
    const char* path = resolve_game_file(cue.name);
    std::optional<SoundSegment> seg;
    if (path) seg = sample_file_load(path, cue.repeat);
    if (!seg) {
        log_line("sound: cannot play '%s'", cue.name);
        return;
    }
    Playlist playlist;
    playlist.push_back(std::move(*seg));
    mixer_play(MIXER_SOUND, std::move(playlist));
}

void start_music(const AudioCue& cue) {
    if (cd_audio.cd_available) mixer_stop(MIXER_CD);
    mixer_stop(MIXER_MUSIC);
    mixer_stop(MIXER_SOUND);
    // The cue's name is only a key into the substitute table; the file actually played comes from
    // the substitute.
    const char* sub = name_map_find(name_tables.music_sub, cue.name);
    if (!sub) {
        log_line("music: no substitute for '%s'", cue.name);
        return;
    }
    if (sub[0] != '!') {
        log_line("music: unsupported substitute '%s'", sub);
        return;
    }
    const char* file = sub + 1;
    const char* path = music_file_find(file);
    Playlist playlist;
    if (path) playlist = voc_load(path);
    if (playlist.empty()) {
        log_line("music: cannot play '%s'", file);
        return;
    }
    mixer_play(MIXER_MUSIC, std::move(playlist));
}

// A music file cue: a tracker module, found as a music substitute is, plays on the music
// channel from its start and repeats until the channel is stopped.
void start_music_file(const AudioCue& cue) {
    // Only the music channel is stopped; sound and CD audio keep playing.
    mixer_stop(MIXER_MUSIC);
    std::unique_ptr<SoundStream> module;
    if (const char* path = music_file_find(cue.name)) {
        uint64_t size = 0;
        if (FileBuffer data = load_whole_file(path, &size))
            module = module_open(data.get(), static_cast<size_t>(size));
    }
    if (!module) {
        log_line("music: unsupported music file '%s'", cue.name);
        return;
    }
    Playlist playlist;
    playlist.push_back(stream_segment(std::move(module)));
    mixer_play(MIXER_MUSIC, std::move(playlist));
}

}  // namespace

// Looks the name up under kesp/ first, then as given, each normalized by normalize_rel_path; null
// when neither path is in the index.
const char* music_file_find(const char* name) {
    char candidate[600];
    std::snprintf(candidate, sizeof candidate, "kesp/%s", name);
    char normalized[512];
    normalize_rel_path(candidate, normalized);
    if (const char* path = name_map_find(file_index.by_path, normalized)) return path;
    normalize_rel_path(name, normalized);
    return name_map_find(file_index.by_path, normalized);
}

void audio_cue_start(const AudioCue* cue) {
    if (!cue) return;
    switch (cue->kind) {
        // A stop cue leaves the CD channel playing.
        case AUDIO_STOP:
            mixer_stop(MIXER_SOUND);
            mixer_stop(MIXER_MUSIC);
            break;
        case AUDIO_SOUND_A:
        case AUDIO_SOUND_B:
            start_sound(*cue);
            break;
        case AUDIO_MUSIC:
            start_music(*cue);
            break;
        case AUDIO_MUSIC_FILE:
            start_music_file(*cue);
            break;
        default:
            break;
    }
}
